// A plain-text input with a character counter ("n/250") under it and a
// rounded frame whose colour shows focus and errors. Reports its length state
// through sigGetError(int), connected to the parent's sltDescErr(int):
// 0 = within the limit, 2 = too long. A full box takes no more text where
// nothing is selected; deleting and replacing a selection act as usual.
#pragma once

#include "widgets/UiCountedInput.h"

class QLabel;
class QTextEdit;
class QVBoxLayout;

class UiExtendTextEdit : public UiCountedInput {
  Q_OBJECT
 public:
  static constexpr int kMaxLength = 250;

  explicit UiExtendTextEdit(QWidget* parent = nullptr);
  ~UiExtendTextEdit() override;

  void SetMaxLength(int length);
  void SetSize(int width, int height);
  void SetStyleSheets(const QString& edit_style, const QString& counter_style);
  QString Text() const;
  bool IsEmpty() const;
  bool IsTooLong() const;
  void ShowError();
  void SetPlaceholder(const QString& text);

  QTextEdit* Edit() const { return edit_; }
  QLabel* Counter() const { return counter_; }

 public slots:
  void sltTextChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Whether text put in now would be refused: the box is full and nothing
  // is selected that it would replace.
  bool RefusesInsertion() const;

  QTextEdit* edit_ = nullptr;
  QVBoxLayout* layout_ = nullptr;
  QLabel* counter_ = nullptr;
  int max_length_ = 0;
};
