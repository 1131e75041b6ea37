// The account button of the title bar: face, name and a menu arrow.
#pragma once

#include <QPushButton>

#include <string>

class QLabel;
class UiPhotoButton;

class UiUserLoginInfo : public QPushButton {
  Q_OBJECT
 public:
  explicit UiUserLoginInfo(QWidget* parent = nullptr);
  ~UiUserLoginInfo() override;

  // name: UTF-8; an empty name shows "get info error". An empty path shows
  // the default face.
  void SetInfo(const std::string& name, const std::wstring& face_path);

  UiPhotoButton* Face() const { return face_; }
  QLabel* NameLabel() const { return name_label_; }
  QLabel* ArrowLabel() const { return arrow_label_; }

 protected:
  void enterEvent(QEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void SetLook(const char* color, const char* arrow);

  UiPhotoButton* face_ = nullptr;
  QLabel* name_label_ = nullptr;
  QLabel* arrow_label_ = nullptr;
};
