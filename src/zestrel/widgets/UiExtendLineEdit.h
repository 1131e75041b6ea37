// A one-line input with a character counter ("n/80") and a rounded frame
// whose colour shows focus and errors. Reports its length state to the page
// that holds it through sigGetError(int), connected to the parent's
// sltTitErr(int): 0 = within the limit, 2 = too long.
#pragma once

#include "widgets/UiCountedInput.h"

class CustomLineEdit;
class QHBoxLayout;
class QLabel;

class UiExtendLineEdit : public UiCountedInput {
  Q_OBJECT
 public:
  static constexpr int kMaxLength = 80;

  explicit UiExtendLineEdit(QWidget* parent = nullptr);
  ~UiExtendLineEdit() override;

  void SetSize(int width, int height);
  void InitCounter(int limit);
  void SetStyleSheets(const QString& edit_style, const QString& counter_style);
  void SetText(const QString& text);
  QString Text() const;
  bool IsEmpty() const;
  bool IsTooLong() const;
  void ShowError();
  void ClearError();
  void Clear();
  void SetFrameColor(const QColor& color);
  void SetPlaceholder(const QString& text);

  CustomLineEdit* Edit() const { return edit_; }
  QLabel* Counter() const { return counter_; }

 public slots:
  void sltTextChanged(const QString& text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* counter_ = nullptr;
  CustomLineEdit* edit_ = nullptr;
  QHBoxLayout* layout_ = nullptr;
};
