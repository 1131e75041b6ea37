// The function bar's three button groups and its search box.
#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include "support/SignalRecorder.h"

#include <gtest/gtest.h>

#include "lists/UiFunctionWidget.h"
#include "lists/UiSearchLineEdit.h"

namespace {

// Mode 0 shows the task group, mode 1 the add, search and refresh group, and mode 2 the back and
// breadcrumb group. Mode 5 after mode 2, and -1 after mode 0, leave the shown group unchanged.
TEST(FunctionWidgetTest, EachModeShowsItsGroup) {
  UiFunctionWidget bar;
  bar.setFixedSize(850, 50);
  // Shown, so that isVisible reflects each child's own hidden state.
  bar.show();
  auto shown = [&] {
    std::string s;
    const std::pair<const char*, QWidget*> widgets[] = {
        {"add ", bar.AddButton()},        {"start ", bar.StartAllButton()},
        {"pause ", bar.PauseAllButton()}, {"box ", bar.AutoShutdownBox()},
        {"search ", bar.SearchBox()},     {"refresh ", bar.RefreshButton()},
        {"back ", bar.BackButton()},      {"crumb ", bar.BreadcrumbButton()},
        {"label ", bar.BreadcrumbLabel()}};
    // Builds a list of the visible widgets in a fixed order, to compare with each case.
    for (const auto& w : widgets)
      if (w.second->isVisible()) s += w.first;
    return s;
  };
  EXPECT_EQ(shown(), "add start pause box ");
  struct Case {
    int mode;
    const char* shown;
  } const cases[] = {
      {1, "add search refresh "},
      {2, "back crumb label "},
      {5, "back crumb label "},  // other modes change nothing
      {0, "add start pause box "},
      {-1, "add start pause box "},
  };
  for (const Case& c : cases) {
    bar.SetFunctionMode(c.mode);
    EXPECT_EQ(shown(), c.shown) << c.mode;
  }
  bar.AutoShutdownBox()->setChecked(true);
  bar.SetFunctionMode(1);
  bar.SetFunctionMode(0);
  EXPECT_TRUE(bar.IsAutoShutdown());  // kept while hidden

  // One call disables both start and pause.
  bar.SetStartPauseDisabled(true);
  EXPECT_FALSE(bar.StartAllButton()->isEnabled());
  EXPECT_FALSE(bar.PauseAllButton()->isEnabled());
}

TEST(FunctionWidgetTest, SearchSendsTheTextAsTypedAndBlanksAskForAll) {
  UiFunctionWidget bar;
  SignalRecorder search(&bar, &UiFunctionWidget::sigSearch);
  SignalRecorder all(&bar, &UiFunctionWidget::sigShowAll);
  UiSearchLineEdit* box = bar.SearchBox();
  // Fixed widths of the search field and its button.
  EXPECT_EQ(box->LineEdit()->width(), 134);
  EXPECT_EQ(box->SearchButton()->width(), 39);

  // With only spaces typed, the button asks for all items instead of searching.
  box->SetText(QStringLiteral("   "));
  box->SearchButton()->click();
  EXPECT_EQ(all.count(), 1);
  EXPECT_EQ(search.count(), 0);

  box->SetText(QStringLiteral(" cat "));
  box->SearchButton()->click();
  ASSERT_EQ(search.count(), 1);
  // The text is sent untrimmed, with its spaces.
  EXPECT_EQ(search.at(0).at(0).toString(), QStringLiteral(" cat "));

  // Enter searches and the key still reaches the line edit.
  box->SetText(QStringLiteral("dog"));
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  int edit_got_enter = 0;
  QObject::connect(box->LineEdit(), &QLineEdit::returnPressed, [&] { ++edit_got_enter; });
  // Enter, sent straight to the line edit, must both search and still make the edit emit
  // returnPressed once.
  QCoreApplication::sendEvent(box->LineEdit(), &enter);
  ASSERT_EQ(search.count(), 2);
  EXPECT_EQ(search.at(1).at(0).toString(), QStringLiteral("dog"));
  EXPECT_EQ(edit_got_enter, 1);
}

TEST(FunctionWidgetTest, ButtonsSendTheirSignals) {
  UiFunctionWidget bar;
  SignalRecorder add(&bar, &UiFunctionWidget::sigAddWidget);
  SignalRecorder start(&bar, &UiFunctionWidget::sigStartAll);
  SignalRecorder pause(&bar, &UiFunctionWidget::sigPauseAll);
  SignalRecorder refresh(&bar, &UiFunctionWidget::sigRefresh);
  SignalRecorder back(&bar, &UiFunctionWidget::sigReturn);
  bar.AddButton()->click();
  bar.StartAllButton()->click();
  bar.PauseAllButton()->click();
  bar.RefreshButton()->click();
  bar.BackButton()->click();
  bar.BreadcrumbButton()->click();  // a flat text: nothing
  // Five signals in total from the five buttons; the breadcrumb adds none.
  EXPECT_EQ(add.count() + start.count() + pause.count() + refresh.count() + back.count(), 5);
}

}  // namespace
