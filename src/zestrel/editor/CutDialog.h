// The crop frame of the cover cutter: a 16:10 rectangle over the displayed
// picture that the user moves with the mouse and resizes by its corners.
// It never leaves the picture, and a corner drag never makes it 120 pixels
// wide or narrower. Coordinates are those of the parent (CoverShotWidget).
#pragma once

#include <QFrame>
#include <QRect>

class QLabel;

class CutDialog : public QFrame {
  Q_OBJECT
 public:
  // Width over height of the frame.
  static constexpr double kRatio = 1.6;
  // A corner drag must leave the frame wider than this.
  static constexpr int kMinCornerWidth = 120;
  // The cursor counts as near a side within this distance.
  static constexpr int kNearSide = 6;

  explicit CutDialog(QWidget* parent = nullptr);
  ~CutDialog() override;

  // Places the picture and the initial frame: as large as the picture
  // allows, centred along the longer direction.
  void SetImageRect(const QRect& image_rect);
  QRect ImageRect() const { return image_rect_; }
  // The frame relative to the picture.
  QRect GetCutRect() const;
  // The geometry a drag to the cursor (x, y) gives the frame at `geometry`
  // when it holds a corner; `geometry` itself otherwise or when the corner
  // would make the frame too small.
  QRect ResizeByCorner(const QRect& geometry, int x, int y);

 signals:
  void sigUpdateResult();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void TrackHover(int x, int y);
  void Drag(int x, int y);

  int last_x_ = 0;
  int last_y_ = 0;
  bool pressed_ = false;
  bool near_left_ = false;
  bool near_right_ = false;
  bool near_bottom_ = false;
  bool near_top_ = false;
  QLabel* frame_label_ = nullptr;
  QRect image_rect_;
  // The resize usage event goes out once per corner drag, not per move.
  bool resize_reported_ = false;
};
