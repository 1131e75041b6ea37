// The mask over the displayed cover picture: darkens everything outside the
// crop frame (CutDialog), which it holds as its child.
#pragma once

#include <QRect>
#include <QWidget>

class CutDialog;

class CoverShotWidget : public QWidget {
  Q_OBJECT
 public:
  // Covers the whole parent (the picture label).
  explicit CoverShotWidget(QWidget* parent);
  ~CoverShotWidget() override;

  QRect GetCutRect() const;
  void SetImageRect(const QRect& image_rect);
  CutDialog* Frame() const { return cut_dialog_; }

 signals:
  void sigUpdateResult();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  CutDialog* cut_dialog_ = nullptr;
};
