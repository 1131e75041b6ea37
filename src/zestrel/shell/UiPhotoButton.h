// The user's face in the title bar: a 24 x 24 label that shows a picture
// cut to the round mask.
#pragma once

#include <QLabel>

#include <string>

class UiPhotoButton : public QLabel {
  Q_OBJECT
 public:
  explicit UiPhotoButton(QWidget* parent = nullptr);
  ~UiPhotoButton() override;

  void SetPhoto(const std::wstring& path);
  void ResetPhoto();
  void UpdatePhoto();

  const std::wstring& PhotoPath() const { return path_; }

 private:
  std::wstring path_;
};
