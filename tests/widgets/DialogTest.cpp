// The dialog frame, the confirmation and the text shortening.
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

#include "widgets/ElideText.h"
#include "widgets/MaskedDialog.h"
#include "widgets/UiBaseDialog.h"
#include "widgets/UiConfirmDialog.h"
#include "widgets/SignalCounter.h"

namespace {

// Delivers every queued deferred-delete event at once, so a widget that called deleteLater (for
// example a dialog closed with WA_DeleteOnClose) is really gone before the next check; the tests
// pair it with a QPointer to see the deletion happen.
void DeletePending() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Checks ElideText against Qt's own eliding around the text's full width: a width above that width
// must leave the text untouched, and any width at or below it must give exactly what
// QFontMetrics::elidedText gives and fit inside the width.
TEST(ElideTextTest, ShortensAtAndAboveTheWidthOnly) {
  QFont font = QApplication::font();
  // A fixed pixel size keeps the measured widths the same whatever default font size the platform
  // uses.
  font.setPixelSize(12);
  const QFontMetrics metrics(font);
  const QString text = QString::fromUtf8("稿件并未生成，其他用户无法看到 and some more words");
  // Every case width is placed relative to this full advance; for example the "above" cases ask
  // for 20 pixels less than the text needs.
  const int exact = metrics.horizontalAdvance(text);
  struct Case {
    const char* name;
    int width;
    Qt::TextElideMode mode;
  } const cases[] = {
      {"below", exact + 1, Qt::ElideRight},
      {"at", exact, Qt::ElideRight},
      {"above right", exact - 20, Qt::ElideRight},
      {"above left", exact - 20, Qt::ElideLeft},
      {"far above", 40, Qt::ElideMiddle},
  };
  for (const Case& c : cases) {
    const QString result = ElideText(font, text, c.width, c.mode);
    // Only a width strictly greater than exact must keep the text whole; the "at" case, where
    // width equals exact, goes to the other branch and must match elidedText instead.
    if (c.width > exact) {
      EXPECT_EQ(result, text) << c.name;
    } else {
      EXPECT_EQ(result, metrics.elidedText(text, c.mode, c.width)) << c.name;
      // Whatever the elided result is, its own advance may not exceed the requested width.
      EXPECT_LE(metrics.horizontalAdvance(result), c.width) << c.name;
    }
    // The ellipsis (U+2026) is demanded only when the width is strictly below the text's width, so
    // the "at" case is not checked for one.
    if (c.width < exact) { EXPECT_TRUE(result.contains(QChar(0x2026))) << c.name; }
  }
}

// Gives each dialog test an owner widget of 800x600 at (100, 100) that is already shown; TearDown
// deletes it and then flushes deferred deletions, so closed dialogs do not outlive the test.
class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner_ = new QWidget;
    owner_->setGeometry(100, 100, 800, 600);
    owner_->show();
  }
  void TearDown() override {
    // Deleting the owner also deletes any child dialog that is still open.
    delete owner_;
    DeletePending();
  }
  QWidget* owner_ = nullptr;
};

// The default frame is 366x207 with a 47-pixel title row across the top that reads "info", deletes
// itself on close and blocks only its own window.
TEST_F(DialogTest, FrameGeometryAndGrowth) {
  auto* dialog = new UiBaseDialog(owner_);
  dialog->ShowDialog();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->width(), 366);
  EXPECT_EQ(dialog->height(), 207);
  EXPECT_EQ(dialog->TitleRow()->geometry(), QRect(0, 0, 366, 47));
  EXPECT_EQ(dialog->TitleLabel()->text(), QStringLiteral("info"));
  EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
  EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);

  // Content taller than the frame makes the dialog grow downwards only.
  auto* tall = new UiBaseDialog(owner_);
  auto* content = new QWidget;
  // 300 pixels of content cannot fit the default frame: the height must reach at least 47 + 1 +
  // 300 = 348 while the width stays 366.
  content->setFixedHeight(300);
  tall->AddContent(content);
  tall->ShowDialog();
  EXPECT_EQ(tall->width(), 366);
  EXPECT_GE(tall->height(), 47 + 1 + 300);
}

// Nothing places the client's dialogs on a bare X server: a dialog opens over
// the middle of the window it belongs to, wherever that window stands, and
// stays on the owner's screen. A dialog its user moved keeps its place.
TEST_F(DialogTest, OpensOverItsOwnerWindow) {
  // The owner rectangles of the cases below are laid out assuming an available screen area of at
  // least 700x500.
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_GE(screen.width(), 700);
  ASSERT_GE(screen.height(), 500);
  struct Case {
    const char* name;
    QRect owner;
    QPoint expected;
  } const cases[] = {
      {"near the origin", QRect(0, 0, 500, 400), QPoint((500 - 366) / 2, (400 - 207) / 2)},
      {"away from the origin", QRect(250, 180, 420, 300),
       QPoint(250 + (420 - 366) / 2, 180 + (300 - 207) / 2)},
      {"over the right and bottom edges", QRect(screen.right() - 200, screen.bottom() - 100, 500, 400),
       QPoint(screen.right() + 1 - 366, screen.bottom() + 1 - 207)},
      {"over the left and top edges", QRect(screen.left() - 400, screen.top() - 300, 500, 400),
       QPoint(screen.left(), screen.top())},
  };
  // Each case expects the dialog centred on its owner with integer division: an owner of 500x400
  // at (0, 0) gives ((500 - 366) / 2, (400 - 207) / 2) = (67, 96); owners that hang over a screen
  // edge expect the 366x207 rectangle pushed back inside the available area.
  for (const Case& c : cases) {
    // The owner is moved and resized before the dialog is made, so each dialog reads that case's
    // geometry.
    owner_->move(c.owner.topLeft());
    owner_->resize(c.owner.size());
    auto* confirm = new UiConfirmDialog(owner_);
    confirm->SetText(QStringLiteral("message"));
    confirm->ShowDialog();
    EXPECT_EQ(confirm->geometry(), QRect(c.expected, QSize(366, 207))) << c.name;
    // Closing schedules the dialog's deletion, so each case works with a fresh dialog.
    confirm->close();
  }

  // The owner may be any widget of a window: the dialog goes over the window.
  owner_->move(250, 180);
  owner_->resize(420, 300);
  // The inner widget lies well inside the owner, but the dialog must still centre on the whole
  // window: 250 + 54 / 2 = 277 and 180 + 93 / 2 = 226.
  auto* inner = new QWidget(owner_);
  inner->setGeometry(300, 200, 100, 80);
  auto* picker = new UiBaseDialog(inner);
  picker->ShowDialog();
  EXPECT_EQ(picker->pos(), QPoint(250 + (420 - 366) / 2, 180 + (300 - 207) / 2));
  picker->close();

  // A dialog moved before ShowDialog keeps that position instead of being centred.
  auto* placed = new UiBaseDialog(owner_);
  placed->move(12, 34);
  placed->ShowDialog();
  EXPECT_EQ(placed->pos(), QPoint(12, 34));
  placed->close();
  // Flushes the deletion of the dialogs closed above before TearDown runs.
  DeletePending();
}

TEST_F(DialogTest, ConfirmationStartsWithOneButton) {
  auto* dialog = new UiConfirmDialog(owner_);
  dialog->SetText(QStringLiteral("message"));
  dialog->ShowDialog();
  EXPECT_TRUE(dialog->SeeButton()->isVisible());
  EXPECT_FALSE(dialog->OkButton()->isVisible());
  EXPECT_FALSE(dialog->CancelButton()->isVisible());
  EXPECT_FALSE(dialog->DetailLabel()->isVisible());
  EXPECT_EQ(dialog->SeeButton()->text(), QStringLiteral("I see"));

  // The QPointer turns null once the dialog is deleted, which is how the deletion after the click
  // is seen.
  QPointer<UiConfirmDialog> alive(dialog);
  SignalCounter closed;
  closed.Watch(dialog, &UiBaseDialog::sigClose);
  dialog->SeeButton()->click();
  DeletePending();
  EXPECT_TRUE(alive.isNull());
  EXPECT_EQ(closed.count, 0);  // only the title row's close button reports
}

TEST_F(DialogTest, TwoChoiceFormElidesTheDetailAndEmitsTheChoice) {
  auto* dialog = new UiConfirmDialog(owner_);
  dialog->SetText(QStringLiteral("Uncompleted upload work?"));
  // Two hundred copies of one character, to be elided on the right to 300 pixels in the detail
  // label's 12-pixel font.
  const QString detail = QString(200, QChar(0x957f));  // far wider than 300 px
  dialog->SetChoiceText(detail);
  dialog->SetButtonTexts(QStringLiteral("wait"), QStringLiteral("leave"));
  dialog->ShowDialog();

  EXPECT_FALSE(dialog->SeeButton()->isVisible());
  EXPECT_TRUE(dialog->OkButton()->isVisible());
  EXPECT_TRUE(dialog->CancelButton()->isVisible());
  EXPECT_TRUE(dialog->DetailLabel()->isVisible());
  EXPECT_EQ(dialog->OkButton()->text(), QStringLiteral("wait"));
  EXPECT_EQ(dialog->CancelButton()->text(), QStringLiteral("leave"));
  // The expected text is computed with the label's own font, so the comparison follows the font
  // the label really uses.
  const QFontMetrics metrics(dialog->DetailLabel()->font());
  EXPECT_EQ(dialog->DetailLabel()->font().pixelSize(), 12);
  EXPECT_EQ(dialog->DetailLabel()->text(), metrics.elidedText(detail, Qt::ElideRight, 300));
  EXPECT_TRUE(dialog->DetailLabel()->text().endsWith(QChar(0x2026)));

  SignalCounter ok;
  ok.Watch(dialog, &UiConfirmDialog::sigOk);
  SignalCounter cancel;
  cancel.Watch(dialog, &UiConfirmDialog::sigCancel);
  // One click on each button must give exactly one emission of its own signal.
  dialog->OkButton()->click();
  dialog->CancelButton()->click();
  EXPECT_EQ(ok.count, 1);
  EXPECT_EQ(cancel.count, 1);
  EXPECT_TRUE(dialog->isVisible());  // the choices leave closing to the user
}

// Titles of archives and files and the site's messages are shown as they
// are, never taken as markup.
TEST_F(DialogTest, MessageAndDetailShowMarkupAsPlainText) {
  auto* dialog = new UiConfirmDialog(owner_);
  const QString message = QStringLiteral("<b>refused</b> <i>by</i> the site");
  const QString title = QStringLiteral("<b>my</b> <i>clip</i> &amp; more");
  dialog->SetText(message);
  dialog->SetChoiceText(title);
  dialog->ShowDialog();
  // For each label its expected source string is picked by comparing the label pointer, then the
  // raw text is compared unchanged.
  for (QLabel* label : {dialog->MessageLabel(), dialog->DetailLabel()}) {
    const QString& text = label == dialog->MessageLabel() ? message : title;
    SCOPED_TRACE(text.toStdString());
    // If the text were read as markup the tags would vanish and the label would ask for less width
    // than the full text needs.
    EXPECT_EQ(label->text(), text);
    // As markup it would show only the words, far narrower.
    EXPECT_GE(label->sizeHint().width(), QFontMetrics(label->font()).horizontalAdvance(text));
  }
}

// The title row's close button emits sigClose once and neither choice signal, and the dialog is
// deleted afterwards.
TEST_F(DialogTest, CloseButtonEmitsSigCloseOnlyAndDeletes) {
  auto* dialog = new UiConfirmDialog(owner_);
  dialog->SetChoiceText(QStringLiteral("detail"));
  dialog->ShowDialog();
  QPointer<UiConfirmDialog> alive(dialog);
  SignalCounter closed;
  closed.Watch(dialog, &UiBaseDialog::sigClose);
  SignalCounter ok;
  ok.Watch(dialog, &UiConfirmDialog::sigOk);
  SignalCounter cancel;
  cancel.Watch(dialog, &UiConfirmDialog::sigCancel);

  dialog->CloseButton()->click();
  EXPECT_EQ(closed.count, 1);
  EXPECT_EQ(ok.count, 0);
  EXPECT_EQ(cancel.count, 0);
  DeletePending();
  EXPECT_TRUE(alive.isNull());
}

// Only a left-button press inside the 47-pixel title row starts a drag: y = 46 is the row's last
// line and still drags, y = 100 lies below it, and a right-button press never drags.
TEST_F(DialogTest, DragsOnlyByTheTitleRowWithTheLeftButton) {
  struct Case {
    const char* name;
    Qt::MouseButton button;
    QPoint press;  // in dialog coordinates
    bool moves;
  } const cases[] = {
      {"left in title row", Qt::LeftButton, QPoint(100, 20), true},
      {"right in title row", Qt::RightButton, QPoint(100, 20), false},
      {"left below title row", Qt::LeftButton, QPoint(100, 100), false},
      {"left on the row's last line", Qt::LeftButton, QPoint(100, 46), true},
  };
  for (const Case& c : cases) {
    auto* dialog = new UiBaseDialog(owner_);
    // Moved before ShowDialog so it keeps this place, away from the screen edges, as the start of
    // the drag.
    dialog->move(300, 200);
    dialog->ShowDialog();
    const QPoint start = dialog->pos();
    // The events carry the local position c.press and the global position start + c.press; the
    // move keeps the local position and shifts only the global one, so a drag must follow the
    // global position.
    const QPoint global_press = start + c.press;
    QMouseEvent press(QEvent::MouseButtonPress, c.press, global_press, c.button, c.button,
                      Qt::NoModifier);
    QApplication::sendEvent(dialog, &press);
    // Moving by (30, 0) keeps the cursor inside the row it was pressed in.
    const QPoint delta(30, 0);
    // A move event names no button as its cause but lists c.button as held, as during a real drag.
    QMouseEvent move(QEvent::MouseMove, c.press, global_press + delta, Qt::NoButton, c.button,
                     Qt::NoModifier);
    QApplication::sendEvent(dialog, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, c.press, global_press + delta, c.button,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(dialog, &release);
    // A drag moves the dialog by exactly the cursor's global shift, here (30, 0).
    EXPECT_EQ(dialog->pos(), c.moves ? start + delta : start) << c.name;

    // After the release nothing moves it any more.
    const QPoint after = dialog->pos();
    // A move with no button held, after the release, must leave the dialog where it is, which
    // shows the drag ended on release.
    QMouseEvent stray(QEvent::MouseMove, c.press, global_press + QPoint(50, 5), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(dialog, &stray);
    EXPECT_EQ(dialog->pos(), after) << c.name;
    dialog->close();
  }
}

TEST_F(DialogTest, MaskCoversTheMainWindowArea) {
  auto* mask = new MaskedDialog(owner_);
  // The mask is 1020x701 and sits 5 pixels right of the owner's x at the owner's y.
  EXPECT_EQ(mask->size(), QSize(1020, 701));
  EXPECT_EQ(mask->pos(), QPoint(owner_->x() + 5, owner_->y()));
  QPointer<MaskedDialog> alive(mask);
  mask->show();
  // A translucent darkening: black at alpha 40, nothing opaque under it.
  const QImage picture = mask->grab().toImage();
  // The pixel at (510, 350) lies in the middle of the 1020x701 picture; alpha 40 and red 0 show a
  // faint black layer.
  const QRgb middle = picture.pixel(510, 350);
  EXPECT_EQ(qAlpha(middle), 40);
  EXPECT_EQ(qRed(middle), 0);
  mask->close();
  DeletePending();
  // Closing deletes the mask once deferred deletes are delivered.
  EXPECT_TRUE(alive.isNull());
}

}  // namespace
