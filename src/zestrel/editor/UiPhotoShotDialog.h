// The picture area of the cover page: the empty-state button or the cover
// cutter on the left, and on the right the rounded preview of the cover
// with two hints.
#pragma once

#include <QPixmap>
#include <QWidget>

#include <string>

class QHBoxLayout;
class QLabel;
class QStackedWidget;
class UiAddPixWidget;
class UiPixEditWidget;

class UiPhotoShotDialog : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kPreviewWidth = 160;
  static constexpr int kPreviewHeight = 100;

  explicit UiPhotoShotDialog(QWidget* parent = nullptr);
  ~UiPhotoShotDialog() override;

  // Shows the stored cover file (UTF-8 path) as the preview, or the default
  // cover when there is none or it cannot be read.
  void SetCover(const std::string& cover_path);
  // The cut cover; null until a picture was loaded.
  QPixmap GetResult() const;
  // Shows `picture` in `label`, stretched to the label's size with corners
  // rounded by 5 pixels. A null picture leaves the label as it was.
  static void SetPreview(QLabel* label, const QPixmap& picture);
  // Back to the empty state.
  void Reset();

  QStackedWidget* PictureStack() const { return picture_stack_; }
  UiPixEditWidget* PixEditWidget() const { return pix_edit_widget_; }
  UiAddPixWidget* AddPixWidget() const { return add_pix_widget_; }
  QLabel* PreviewLabel() const { return preview_label_; }
  QWidget* HintArea() const { return hint_area_; }

 signals:
  void sigShowReselect();
  void sigHideReselect();
  void sigCloseTemplateDlg();

 public slots:
  // Asks for a picture file and hands it to the cutter.
  void sltLoadPixmap();
  void sltUpdateCover();

 private:
  QHBoxLayout* main_layout_ = nullptr;
  QStackedWidget* picture_stack_ = nullptr;
  UiPixEditWidget* pix_edit_widget_ = nullptr;
  UiAddPixWidget* add_pix_widget_ = nullptr;
  QLabel* caption_label_ = nullptr;
  QLabel* preview_label_ = nullptr;
  QLabel* first_hint_label_ = nullptr;
  QLabel* second_hint_label_ = nullptr;
  QWidget* hint_area_ = nullptr;
};
