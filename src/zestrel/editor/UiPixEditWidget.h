// The cover cutter: checks a chosen picture file, fits the picture into a
// 370 x 231 box and lets the user cut a 16:10 cover out of it.
#pragma once

#include <QPixmap>
#include <QWidget>

class CoverShotWidget;
class QLabel;

class UiPixEditWidget : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kBoxWidth = 370;
  static constexpr int kBoxHeight = 231;
  // Largest picture file accepted (5 MiB).
  static constexpr qint64 kMaxFileBytes = 0x500000;
  // The most pixels a chosen picture may declare (a large camera picture
  // has fewer); beyond it the picture is refused as too big.
  static constexpr qint64 kMaxPixels = 40LL * 1000 * 1000;

  explicit UiPixEditWidget(QWidget* parent = nullptr);
  ~UiPixEditWidget() override;

  // Checks the file (type, size, loadable, proportions, fitted size); a
  // refused file is explained in a message dialog and leaves the previous
  // picture and frame as they were.
  bool LoadPicture(const QString& path);
  // The part of the displayed picture under the crop frame; null before a
  // picture was loaded.
  QPixmap GetResult() const;
  void Clear();

  // For the cover page's checks and pictures.
  CoverShotWidget* Mask() const { return mask_; }
  QLabel* PictureLabel() const { return picture_label_; }
  const QPixmap& DisplayedPicture() const { return displayed_; }

 signals:
  void sigUpdateResult();

 private:
  void Refuse(QWidget* parent, const QString& text);

  CoverShotWidget* mask_ = nullptr;
  QLabel* picture_label_ = nullptr;
  QPixmap displayed_;
};
