// The row of page buttons under the grid of submitted archives: "previous",
// up to seven numbered buttons with an ellipsis on either side, and "next".
// Sizes itself to exactly the width of its visible buttons.
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

class UiButtonList : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSlots = 7;

  explicit UiButtonList(int page_count, QWidget* parent = nullptr);
  ~UiButtonList() override;

  void SetPageCount(int count);

  int PageCount() const { return page_count_; }
  int CurrentPage() const { return current_page_; }
  QPushButton* PrevButton() const { return prev_; }
  QPushButton* NextButton() const { return next_; }
  QPushButton* PageButton(int slot) const { return pages_[slot]; }
  QLabel* LeftEllipsis() const { return left_ellipsis_; }
  QLabel* RightEllipsis() const { return right_ellipsis_; }

 signals:
  void sigBtnPressed(int btnNum);

 public slots:
  void sltToFirstBtn();
  void sltPrePage();
  void sltNextPage();
  void sltBtnClicked();

 private:
  void LayOut(int page);
  // Puts `number` on slot `slot` unless the slot is taken; returns the width
  // the row gains (35, or 45 for three-digit numbers), 0 when nothing was put.
  int PutNumber(int slot, int number);

  int page_count_ = 0;
  int current_page_ = 1;
  QLabel* left_ellipsis_ = nullptr;
  QLabel* right_ellipsis_ = nullptr;
  QPushButton* prev_ = nullptr;
  QPushButton* next_ = nullptr;
  QPushButton* pages_[kSlots] = {};
  bool used_[kSlots] = {};
};
