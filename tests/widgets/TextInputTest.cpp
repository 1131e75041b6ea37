// The counted inputs and their length states, the hint line edit and the
// error line.
#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QTextCursor>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <algorithm>

#include "widgets/ErrorSink.h"
#include "widgets/SignalCounter.h"
#include "widgets/CustomLineEdit.h"
#include "widgets/UiErrorLabel.h"
#include "widgets/UiExtendLineEdit.h"
#include "widgets/UiExtendTextEdit.h"

namespace {

// Frame colours the tests expect: kRed for a text over its limit or a shown error, kGrey while
// editing within the limit, and kIdle after focus leaves an input without an error.
const QColor kRed(0xe5, 0x0c, 0x0c);
const QColor kGrey(0x99, 0xa2, 0xaa);
const QColor kIdle(0xcc, 0xd0, 0xd7);

// Sends the focus event straight to the widget, so no real window focus is needed.
void SendFocus(QWidget* widget, QEvent::Type type) {
  QFocusEvent event(type, Qt::OtherFocusReason);
  QApplication::sendEvent(widget, &event);
}

// Sends only a key press, with no release, which is enough for the editors to act on the key.
void SendKey(QWidget* widget, int key, const QString& text = QString(),
             Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(widget, &press);
}

// Length is counted in characters: 80 of 80 is still accepted with code 0, while 81 and more send
// code 2 to the page's title slot, turn the frame red and colour the counter #e50c0c.
TEST(ExtendLineEditTest, LimitOf80WithCodesAndColours) {
  struct Case {
    int length;
    const char* counter;
    int code;
    QColor frame;
    const char* counter_color;
  } const cases[] = {
      {0, "0/80", 0, kGrey, "#99a2aa"},
      {79, "79/80", 0, kGrey, "#99a2aa"},
      {80, "80/80", 0, kGrey, "#99a2aa"},
      {81, "81/80", 2, kRed, "#e50c0c"},
      {200, "200/80", 2, kRed, "#e50c0c"},
  };
  for (const Case& c : cases) {
    ErrorSink page;
    auto* edit = new UiExtendLineEdit(&page);
    edit->InitCounter(80);
    // Seeding with "x" makes the next SetText a real change even for the empty case, and clearing
    // the codes leaves only that change's report.
    edit->SetText(QStringLiteral("x"));  // start from a different text
    page.title_codes.clear();
    edit->SetText(QString(c.length, QChar(0x5b57)));
    EXPECT_EQ(edit->Counter()->text(), QLatin1String(c.counter)) << c.length;
    // Each SetText must report exactly one code to the page.
    ASSERT_EQ(page.title_codes.size(), 1u) << c.length;
    EXPECT_EQ(page.title_codes.back(), c.code) << c.length;
    EXPECT_EQ(edit->FrameColor(), c.frame) << c.length;
    EXPECT_TRUE(edit->Counter()->styleSheet().contains(QLatin1String(c.counter_color))) << c.length;
    EXPECT_EQ(edit->IsTooLong(), c.code == 2) << c.length;
  }
}

TEST(ExtendLineEditTest, ErrorFlagSurvivesEmptyingAndSilencesFocus) {
  ErrorSink page;
  auto* edit = new UiExtendLineEdit(&page);
  SignalCounter events;
  events.Watch(edit, &UiExtendLineEdit::sigEditEvent);

  // Focus in on an error-free input emits sigEditEvent, reports code 0 to the page and turns the
  // frame grey; focus out turns it back to the idle colour and emits again.
  SendFocus(edit->Edit(), QEvent::FocusIn);
  EXPECT_EQ(events.count, 1);
  EXPECT_EQ(page.title_codes, std::vector<int>{0});
  EXPECT_EQ(edit->FrameColor(), kGrey);
  SendFocus(edit->Edit(), QEvent::FocusOut);
  EXPECT_EQ(edit->FrameColor(), kIdle);
  EXPECT_EQ(events.count, 2);

  edit->ShowError();
  EXPECT_TRUE(edit->HasError());
  EXPECT_EQ(edit->FrameColor(), kRed);
  page.title_codes.clear();
  // While the error is shown, focus changes emit nothing, report nothing and keep the frame red.
  SendFocus(edit->Edit(), QEvent::FocusIn);
  SendFocus(edit->Edit(), QEvent::FocusOut);
  EXPECT_EQ(events.count, 2);
  EXPECT_TRUE(page.title_codes.empty());
  EXPECT_EQ(edit->FrameColor(), kRed);

  // Emptying the text keeps the flag; typing one character clears it.
  edit->SetText(QString());
  EXPECT_TRUE(edit->HasError());
  edit->SetText(QStringLiteral("a"));
  EXPECT_FALSE(edit->HasError());

  // A fresh input without a parent is empty, and text made only of spaces and tabs counts as empty
  // too.
  EXPECT_TRUE(UiExtendLineEdit(nullptr).IsEmpty());
  edit->SetText(QStringLiteral("  \t "));
  EXPECT_TRUE(edit->IsEmpty());
}

TEST(ExtendLineEditTest, SizesEditAndCounter) {
  ErrorSink page;
  UiExtendLineEdit edit(&page);
  // Of 548x40 the editor gets 487 and the counter 59 pixels across, 546 in all, and both are 38
  // pixels tall, 2 less than the height given.
  edit.SetSize(548, 40);
  EXPECT_EQ(edit.Edit()->size(), QSize(487, 38));
  EXPECT_EQ(edit.Counter()->size(), QSize(59, 38));
}

// The description box follows the same rule with a limit of 250: 250 is accepted, and 251 gives
// code 2 through the page's description slot, a red frame and the error flag.
TEST(ExtendTextEditTest, LimitOf250WithCodesAndColours) {
  struct Case {
    int length;
    const char* counter;
    int code;
    QColor frame;
    bool error;
  } const cases[] = {
      {0, "0/250", 0, kGrey, false},
      {250, "250/250", 0, kGrey, false},
      {251, "251/250", 2, kRed, true},
  };
  for (const Case& c : cases) {
    ErrorSink page;
    auto* edit = new UiExtendTextEdit(&page);
    edit->SetMaxLength(250);
    // Seeding with "seed" makes the next setPlainText a real change, and clearing the codes leaves
    // only its reports; only the last reported code is checked.
    edit->Edit()->setPlainText(QStringLiteral("seed"));
    page.desc_codes.clear();
    edit->Edit()->setPlainText(QString(c.length, QLatin1Char('d')));
    EXPECT_EQ(edit->Counter()->text(), QLatin1String(c.counter)) << c.length;
    ASSERT_FALSE(page.desc_codes.empty()) << c.length;
    EXPECT_EQ(page.desc_codes.back(), c.code) << c.length;
    EXPECT_EQ(edit->FrameColor(), c.frame) << c.length;
    EXPECT_EQ(edit->HasError(), c.error) << c.length;
    EXPECT_EQ(edit->IsTooLong(), c.code == 2) << c.length;
    // Shortening again clears the error at once.
    edit->Edit()->setPlainText(QStringLiteral("ok"));
    EXPECT_FALSE(edit->HasError()) << c.length;
  }
}

// The darkest channel value over a picture of the widget.
int Darkest(QWidget* widget) {
  // Takes the lowest of the red, green and blue values over every pixel, so any dark stroke in the
  // picture pulls the result down.
  const QImage picture = widget->grab().toImage();
  int darkest = 255;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb p = picture.pixel(x, y);
      darkest = std::min({darkest, qRed(p), qGreen(p), qBlue(p)});
    }
  return darkest;
}

// The style sheet's text colour must not make the placeholder look typed:
// it stays grey, also after the style sheet is set again.
TEST(ExtendTextEditTest, PlaceholderIsGreyWhateverTheTextColour) {
  ErrorSink page;
  page.resize(600, 200);
  auto* edit = new UiExtendTextEdit(&page);
  edit->SetMaxLength(250);
  edit->SetSize(548, 120);
  edit->SetStyleSheets(
      QStringLiteral("QTextEdit{border:none;color:#222222;background:white;font:12px;padding:6 6px;}"),
      QString());
  edit->SetPlaceholder(QStringLiteral("the desc can't be empty"));
  page.show();
  QTextEdit* text = edit->Edit();
  // The text colour follows the style sheet, while the placeholder colour stays kGrey, and nothing
  // darker than 0x80 is drawn.
  EXPECT_EQ(text->palette().color(QPalette::Text), QColor(0x22, 0x22, 0x22));
  EXPECT_EQ(text->palette().color(QPalette::PlaceholderText), kGrey);
  EXPECT_GT(Darkest(text), 0x80);  // no dark stroke: the hint is drawn grey

  // Setting the style sheet again with black text must not drag the placeholder colour along with
  // it.
  edit->SetStyleSheets(
      QStringLiteral("QTextEdit{border:none;color:#000000;background:white;font:14px;padding:0 8px;}"),
      QString());
  EXPECT_EQ(text->palette().color(QPalette::Text), QColor(Qt::black));
  EXPECT_EQ(text->palette().color(QPalette::PlaceholderText), kGrey);
  EXPECT_GT(Darkest(text), 0x80);

  // Typed text is drawn in the text colour.
  text->setPlainText(QStringLiteral("typed"));
  EXPECT_LT(Darkest(text), 0x40);
}

TEST(ExtendTextEditTest, WithoutMaximumEveryTextIsTooLong) {
  ErrorSink page;
  UiExtendTextEdit edit(&page);
  edit.Edit()->setPlainText(QStringLiteral("a"));
  // Without SetMaxLength the maximum is 0, as the counter "1/0" shows, so a single character
  // already reports code 2.
  EXPECT_EQ(page.desc_codes.back(), 2);
  EXPECT_EQ(edit.Counter()->text(), QStringLiteral("1/0"));
  EXPECT_FALSE(edit.IsTooLong());  // the fixed 250 disagrees with the counter
}

// How an edit is made in a counted input: a key, a paste or an input
// method's commit.
struct EditAction {
  enum Kind { kKey, kPaste, kCommit } kind;
  int key;
  QString text;  // the key's text, the clipboard's text or the commit
  Qt::KeyboardModifiers mods;
};

EditAction Key(int key, const QString& text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier) {
  return {EditAction::kKey, key, text, mods};
}
// A paste is Ctrl+V; Apply first puts the text on the clipboard.
EditAction Paste(const QString& text) { return {EditAction::kPaste, Qt::Key_V, text, Qt::ControlModifier}; }
EditAction Commit(const QString& text) { return {EditAction::kCommit, 0, text, Qt::NoModifier}; }

// Turns an action into events: a key becomes a single key press, a paste sets the clipboard and
// sends Ctrl+V, and a commit becomes an input-method event carrying only a commit string.
void Apply(QWidget* edit, const EditAction& action) {
  switch (action.kind) {
    case EditAction::kKey:
      SendKey(edit, action.key, action.text, action.mods);
      break;
    case EditAction::kPaste:
      QApplication::clipboard()->setText(action.text);
      SendKey(edit, Qt::Key_V, QString(), Qt::ControlModifier);
      break;
    case EditAction::kCommit: {
      QInputMethodEvent commit;
      commit.setCommitString(action.text);
      QApplication::sendEvent(edit, &commit);
      break;
    }
  }
}

// The edit holds `text` with [from, to) selected, the cursor at `to`.
void SetTextAndSelect(QTextEdit* edit, const QString& text, int from, int to) {
  edit->setPlainText(text);
  // The anchor goes to from and the position to to, so equal values leave only a cursor and no
  // selection.
  QTextCursor cursor = edit->textCursor();
  cursor.setPosition(from);
  cursor.setPosition(to, QTextCursor::KeepAnchor);
  edit->setTextCursor(cursor);
}

// `text` with [from, to) replaced by `by`.
QString Replaced(QString text, int from, int to, const QString& by) { return text.replace(from, to - from, by); }

// 250 characters that tell their places apart.
QString FullDescription() {
  // Twenty-five rounds of "abcdefghij" give exactly 250 characters in which neighbouring places
  // differ, so an edit at the wrong place cannot go unnoticed.
  QString text;
  while (text.size() < 250) text += QStringLiteral("abcdefghij");
  return text;
}

// A full description box (250/250): whatever deletes or replaces a selection
// acts on it, keys without a selection act where the cursor is, and only an
// insertion without a selection is refused.
TEST(ExtendTextEditTest, FullBoxEditsSelectionsAndRefusesOnlyInsertions) {
  const QString full = FullDescription();
  // A hundred-character paste over a two-character selection gives 250 - 2 + 100 = 348 characters,
  // past the limit, so that case also expects the counter "348/250" and code 2.
  const QString long_text(100, QChar(0x957f));
  struct Case {
    const char* name;
    int from, to;  // the selection; the cursor is at `to`
    EditAction action;
    QString expected;
  } const cases[] = {
      {"Delete over a selection", 10, 20, Key(Qt::Key_Delete), Replaced(full, 10, 20, {})},
      {"Backspace over a selection", 10, 20, Key(Qt::Key_Backspace), Replaced(full, 10, 20, {})},
      {"a letter over a selection", 10, 20, Key(Qt::Key_X, QStringLiteral("x")),
       Replaced(full, 10, 20, QStringLiteral("x"))},
      {"a capital over a selection", 10, 20, Key(Qt::Key_X, QStringLiteral("X"), Qt::ShiftModifier),
       Replaced(full, 10, 20, QStringLiteral("X"))},
      {"a paste over a selection", 10, 20, Paste(QStringLiteral("pasted")),
       Replaced(full, 10, 20, QStringLiteral("pasted"))},
      {"a commit over a selection", 10, 20, Commit(QStringLiteral("\u5b57")),
       Replaced(full, 10, 20, QStringLiteral("\u5b57"))},
      {"a long paste over a selection", 10, 12, Paste(long_text), Replaced(full, 10, 12, long_text)},
      {"Delete without a selection", 10, 10, Key(Qt::Key_Delete), Replaced(full, 10, 11, {})},
      {"Backspace without a selection", 10, 10, Key(Qt::Key_Backspace), Replaced(full, 9, 10, {})},
      {"a letter without a selection", 10, 10, Key(Qt::Key_X, QStringLiteral("x")), full},
      {"a capital without a selection", 10, 10,
       Key(Qt::Key_X, QStringLiteral("X"), Qt::ShiftModifier), full},
      {"a letter at the end", 250, 250, Key(Qt::Key_X, QStringLiteral("x")), full},
      {"Enter without a selection", 10, 10, Key(Qt::Key_Return, QStringLiteral("\r")), full},
      {"Tab without a selection", 10, 10, Key(Qt::Key_Tab, QStringLiteral("\t")), full},
      {"a paste without a selection", 10, 10, Paste(QStringLiteral("pasted")), full},
      {"a commit without a selection", 10, 10, Commit(QStringLiteral("\u5b57")), full},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ErrorSink page;
    UiExtendTextEdit edit(&page);
    edit.SetMaxLength(250);
    SetTextAndSelect(edit.Edit(), full, c.from, c.to);
    // Clearing the codes leaves only those reported for the action itself.
    page.desc_codes.clear();

    Apply(edit.Edit(), c.action);
    EXPECT_EQ(edit.Text().toStdString(), c.expected.toStdString());
    const int length = c.expected.size();
    EXPECT_EQ(edit.Counter()->text().toStdString(), QStringLiteral("%1/250").arg(length).toStdString());
    // Code 2 is demanded only when the result passes 250; for results within the limit no code is
    // checked.
    if (length > 250) {
      ASSERT_FALSE(page.desc_codes.empty());
      EXPECT_EQ(page.desc_codes.back(), 2);
    }
  }
}

// Below the limit a key goes in where the cursor is, and a paste or commit
// of a long text goes in whole: the counter and the page show it is too long.
TEST(ExtendTextEditTest, BelowTheLimitEditsGoInWhereTheCursorIs) {
  // Two hundred characters with the cursor at 5: one letter gives 201 and code 0, while a
  // hundred-character paste or commit goes in whole, gives 300, code 2 and the error flag.
  const QString start(200, QLatin1Char('d'));
  const QString long_text(100, QChar(0x957f));
  struct Case {
    const char* name;
    EditAction action;
    QString expected;
    int code;
  } const cases[] = {
      {"a letter", Key(Qt::Key_Y, QStringLiteral("y")), Replaced(start, 5, 5, QStringLiteral("y")), 0},
      {"a long paste", Paste(long_text), Replaced(start, 5, 5, long_text), 2},
      {"a long commit", Commit(long_text), Replaced(start, 5, 5, long_text), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ErrorSink page;
    UiExtendTextEdit edit(&page);
    edit.SetMaxLength(250);
    SetTextAndSelect(edit.Edit(), start, 5, 5);

    Apply(edit.Edit(), c.action);
    EXPECT_EQ(edit.Text().toStdString(), c.expected.toStdString());
    ASSERT_FALSE(page.desc_codes.empty());
    EXPECT_EQ(page.desc_codes.back(), c.code);
    EXPECT_EQ(edit.HasError(), c.code == 2);
  }
}

// The title box at 80/80 acts on a selection as well.
TEST(ExtendLineEditTest, FullBoxEditsSelections) {
  // The first 80 characters of the description fill the title box to its limit.
  const QString full = FullDescription().left(80);
  struct Case {
    const char* name;
    EditAction action;
    QString expected;
  } const cases[] = {
      {"Delete", Key(Qt::Key_Delete), Replaced(full, 10, 20, {})},
      {"Backspace", Key(Qt::Key_Backspace), Replaced(full, 10, 20, {})},
      {"a letter", Key(Qt::Key_X, QStringLiteral("x")), Replaced(full, 10, 20, QStringLiteral("x"))},
      {"a paste", Paste(QStringLiteral("pasted")), Replaced(full, 10, 20, QStringLiteral("pasted"))},
      {"a commit", Commit(QStringLiteral("\u5b57")), Replaced(full, 10, 20, QStringLiteral("\u5b57"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ErrorSink page;
    UiExtendLineEdit edit(&page);
    edit.SetText(full);
    // setSelection takes a start and a length, so (10, 10) selects [10, 20), the range every
    // expected text replaces.
    edit.Edit()->setSelection(10, 10);
    Apply(edit.Edit(), c.action);
    EXPECT_EQ(edit.Text().toStdString(), c.expected.toStdString());
    EXPECT_EQ(edit.Counter()->text().toStdString(), QStringLiteral("%1/80").arg(c.expected.size()).toStdString());
  }
}

// The hint shows only while the input is empty and has no focus, elided to the width left after
// any negative left bearing and 10 more pixels: with a bearing of -1 that is 120 - 1 - 10 = 109.
TEST(CustomLineEditTest, HintShowsOnlyWhenEmptyAndUnfocusedAndElides) {
  QWidget window;
  auto* edit = new CustomLineEdit(&window);
  edit->setFixedWidth(120);
  edit->show();
  EXPECT_TRUE(edit->VisibleHint().isEmpty());  // no hint set

  const QString hint = QStringLiteral("pls enter your phone or email, a rather long hint");
  edit->SetPlaceholder(hint);
  const QFontMetrics metrics(edit->font());
  const int space = 120 - std::max(0, -metrics.minLeftBearing()) - 10;
  EXPECT_EQ(edit->VisibleHint(), metrics.elidedText(hint, Qt::ElideRight, space));
  EXPECT_TRUE(edit->VisibleHint().endsWith(QChar(0x2026)));

  // Any typed text hides the hint.
  edit->setText(QStringLiteral("typed"));
  EXPECT_TRUE(edit->VisibleHint().isEmpty());
  edit->clear();
  window.show();
  // The window must be active for setFocus to give focus, and processEvents delivers the focus
  // events before the check.
  QApplication::setActiveWindow(&window);
  edit->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(edit->hasFocus());
  EXPECT_TRUE(edit->VisibleHint().isEmpty());
}

TEST(ErrorLabelTest, TopPaddingGrowsTheLine) {
  UiErrorLabel label;
  // The error line is 15 pixels high with an icon; a top padding of 8 adds to it, 15 + 8 = 23, and
  // is written into the style sheet.
  EXPECT_EQ(label.height(), 15);
  EXPECT_FALSE(label.icon().isNull());
  label.SetTopPadding(8);
  EXPECT_EQ(label.height(), 23);
  EXPECT_TRUE(label.styleSheet().contains(QStringLiteral("padding-top:8px")));
}

}  // namespace
