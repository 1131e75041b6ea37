// The page pager: which buttons show for a page count and a page, and the
// width the row takes.
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>

#include "widgets/SignalCounter.h"
#include "widgets/UiButtonList.h"

namespace {

// The visible row as text: "<" and ">" for the arrows, "." for an ellipsis,
// numbers in brackets, the current page with a star.
std::string Row(const UiButtonList& list) {
  std::string row;
  if (!list.PrevButton()->isHidden()) row += "<";
  auto page = [&](int slot) {
    QPushButton* button = list.PageButton(slot);
    if (button->isHidden()) return;
    const bool current = button->styleSheet().startsWith(QStringLiteral("QPushButton{border:1px solid #ff709f"));
    row += "[" + button->text().toStdString() + (current ? "*" : "") + "]";
  };
  page(0);
  if (!list.LeftEllipsis()->isHidden()) row += ".";
  for (int slot = 1; slot <= 5; ++slot) page(slot);
  if (!list.RightEllipsis()->isHidden()) row += ".";
  page(6);
  if (!list.NextButton()->isHidden()) row += ">";
  return row;
}

// Lays the row out for page p by clicking through from page 1.
void GoTo(UiButtonList& list, int page) {
  while (list.CurrentPage() < page) list.NextButton()->click();
}

TEST(ButtonListTest, LayoutsAndWidths) {
  struct Case {
    int count;
    int page;
    const char* row;
    int width;
  } const cases[] = {
      {1, 1, "[1*]", 35},
      {7, 7, "<[1][2][3][4][5][6][7*]", 300},
      {8, 4, "<[1][2][3][4*][5][6].[8]>", 385},
      {8, 5, "<[1].[3][4][5*][6][7][8]>", 385},
      {12, 1, "[1*][2][3][4][5].[12]>", 295},
      {12, 6, "<[1].[4][5][6*][7][8].[12]>", 415},
      {12, 11, "<[1].[8][9][10][11*][12]>", 350},
      {12, 12, "<[1].[8][9][10][11][12*]", 295},
      {150, 150, "<[1].[146][147][148][149][150*]", 335},
  };
  for (const Case& c : cases) {
    UiButtonList list(c.count);
    GoTo(list, c.page);
    EXPECT_EQ(list.CurrentPage(), c.page);
    EXPECT_EQ(Row(list), c.row) << c.count << "/" << c.page;
    EXPECT_EQ(list.width(), c.width) << c.count << "/" << c.page;
    EXPECT_EQ(list.height(), 30);
  }
}

TEST(ButtonListTest, ThreeDigitPagesAreWider) {
  UiButtonList list(150);
  GoTo(list, 150);
  EXPECT_EQ(list.PageButton(0)->width(), 30);
  for (int slot = 2; slot <= 6; ++slot) EXPECT_EQ(list.PageButton(slot)->width(), 40) << slot;
}

TEST(ButtonListTest, ClicksReportThePageChosen) {
  UiButtonList list(12);
  SignalCounter pressed;
  pressed.Watch(&list, &UiButtonList::sigBtnPressed);

  list.NextButton()->click();
  EXPECT_EQ(pressed.last, 2);
  list.PageButton(6)->click();  // "12"
  EXPECT_EQ(pressed.last, 12);
  EXPECT_EQ(Row(list), "<[1].[8][9][10][11][12*]");
  list.PrevButton()->click();
  EXPECT_EQ(pressed.last, 11);
  list.PageButton(5)->click();  // the current page again
  EXPECT_EQ(pressed.last, 11);
  EXPECT_EQ(pressed.count, 4);

  list.sltToFirstBtn();
  EXPECT_EQ(list.CurrentPage(), 1);
  EXPECT_EQ(pressed.count, 4);
}

TEST(ButtonListTest, FewerPagesMoveTheHighlightWithoutSignal) {
  UiButtonList list(12);
  GoTo(list, 10);
  SignalCounter pressed;
  pressed.Watch(&list, &UiButtonList::sigBtnPressed);
  list.SetPageCount(6);
  EXPECT_EQ(list.CurrentPage(), 6);
  EXPECT_EQ(Row(list), "<[1][2][3][4][5][6*]");
  EXPECT_EQ(pressed.count, 0);

  list.SetPageCount(0);
  EXPECT_EQ(Row(list), "<");  // the grid hides the row in this case
}

}  // namespace
