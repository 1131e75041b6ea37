// Notice cards: stacking, self-closing, hover and the edit link; the toast.
#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

#include "widgets/SignalCounter.h"
#include "support/TestUtil.h"
#include "widgets/UiNoticeDialog.h"
#include "widgets/UiTransparentInformDialog.h"

namespace {

void DeletePending() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Where a card at a given place should stand: x = width - 1 - 365 and y = height - 1 - 88 - 99 *
// place; with a 1920x1040 area place 0 is (1554, 951) and place 1 is (1554, 852), each card 99
// pixels above the last.
QPoint PlaceOrigin(int place) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  return QPoint(area.width() - 1 - 365, area.height() - 1 - 88 - 99 * place);
}

class NoticeTest : public ::testing::Test {
 protected:
  // Every card still alive is removed with sltDisappear and deletions are flushed; both close
  // delays are reset with -1 and the places mask must then be 0, so a test that leaks a place
  // fails here.
  void TearDown() override {
    for (auto& card : cards_) {
      if (card) card->sltDisappear();
    }
    DeletePending();
    UiNoticeDialog::SetCloseDelayForTesting(-1);
    UiTransparentInformDialog::SetCloseDelayForTesting(-1);
    EXPECT_EQ(UiNoticeDialog::PlacesMask(), 0);
  }
  // A card made and shown the way the main window's results do it: the
  // four-text constructor shows it, then the caller shows it once more.
  UiNoticeDialog* ResultCard() {
    // Kind 3 with three texts, made and shown the way the main window's results do it.
    auto* card = new UiNoticeDialog(3, QStringLiteral("title"), QStringLiteral("commit success"),
                                    QString());
    card->show();
    cards_.emplace_back(card);
    return card;
  }
  UiNoticeDialog* UploadCard() {
    // The one-kind constructor leaves the card hidden and without a place; ShowStacked gives it a
    // place and shows it.
    auto* card = new UiNoticeDialog(1);
    card->SetTexts(QStringLiteral("part"), QStringLiteral("upload success"), QStringLiteral("edit"));
    card->ShowStacked();
    cards_.emplace_back(card);
    return card;
  }
  // QPointers turn null when a card deletes itself, so TearDown skips cards that are already gone.
  std::vector<QPointer<UiNoticeDialog>> cards_;
};

// Titles of archives and files are the users' own: the cards show them as
// they are, never taken as markup, whichever way the card was filled.
TEST_F(NoticeTest, TitlesShowMarkupAsPlainText) {
  const QString title = QStringLiteral("<b>my</b> <i>clip</i>");
  auto* result_card = new UiNoticeDialog(3, title, QStringLiteral("commit success"), QString());
  cards_.emplace_back(result_card);
  auto* upload_card = new UiNoticeDialog(1);
  upload_card->SetTexts(title, QStringLiteral("upload success"), QStringLiteral("edit"));
  cards_.emplace_back(upload_card);
  for (UiNoticeDialog* card : {result_card, upload_card}) {
    QLabel* label = card->TitleLabel();
    // Polishing applies the style sheet's font first, so the width check measures with the font
    // the label really draws in.
    label->ensurePolished();
    EXPECT_EQ(label->text(), title);
    EXPECT_GE(label->sizeHint().width(), QFontMetrics(label->font()).horizontalAdvance(title));
  }
}

// A title longer than the card's line ends in an ellipsis on it (the tool
// tip has it whole) instead of being cut off.
TEST_F(NoticeTest, ALongTitleIsShortenedToTheCard) {
  // Thirty copies of one character plus " tail" are wider than the card's title line; the label
  // must end in an ellipsis, fit its own width and keep the whole title in the tool tip.
  const QString title = QString(30, QChar(0x957f)) + QStringLiteral(" tail");
  auto* card = new UiNoticeDialog(3, title, QStringLiteral("commit success"), QString());
  cards_.emplace_back(card);
  QLabel* label = card->TitleLabel();
  label->ensurePolished();
  EXPECT_TRUE(label->text().endsWith(QChar(0x2026)));
  EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width());
  EXPECT_TRUE(label->toolTip().contains(QStringLiteral("tail")));
}

TEST_F(NoticeTest, CardsStackUpwardsAndReuseTheLowestFreePlace) {
  UiNoticeDialog* first = ResultCard();
  UiNoticeDialog* second = UploadCard();
  struct Expect {
    UiNoticeDialog* card;
    int place;
  };
  for (const Expect& e : {Expect{first, 0}, Expect{second, 1}}) {
    EXPECT_EQ(e.card->Place(), e.place);
    EXPECT_TRUE(e.card->isVisible());
    EXPECT_EQ(e.card->pos(), PlaceOrigin(e.place));
  }
  // Places are bits of one mask: place 0 is bit 0 and place 1 is bit 1, so two cards give 0b11.
  EXPECT_EQ(UiNoticeDialog::PlacesMask(), 0b11);

  // Freeing place 0 clears bit 0, 0b11 to 0b10, and the next card takes that lowest free place.
  first->sltDisappear();
  EXPECT_EQ(UiNoticeDialog::PlacesMask(), 0b10);
  UiNoticeDialog* third = ResultCard();
  EXPECT_EQ(third->Place(), 0);
  EXPECT_EQ(third->pos(), PlaceOrigin(0));
  EXPECT_EQ(second->pos(), PlaceOrigin(1));  // cards above do not move down
  DeletePending();
  // sltDisappear also schedules the card's deletion, so after the flush the first entry is null.
  EXPECT_TRUE(cards_[0].isNull());
}

TEST_F(NoticeTest, TwelfthCardStaysHiddenEvenWhenShownAgain) {
  for (int i = 0; i < 11; ++i) {
    UiNoticeDialog* card = ResultCard();
    EXPECT_EQ(card->Place(), i);
    EXPECT_TRUE(card->isVisible());
  }
  // Eleven places, bits 0 to 10, fill the mask to 0x7ff = 2047, and no place is left for a twelfth
  // card.
  EXPECT_EQ(UiNoticeDialog::PlacesMask(), 0x7ff);
  // The twelfth card's timer runs out at once; the others keep their 5000 ms.
  UiNoticeDialog::SetCloseDelayForTesting(0);
  UiNoticeDialog* twelfth = ResultCard();  // shown twice, as its caller does
  // Without a free place the card gets -1 and stays hidden, even after ShowStacked is called a
  // second time, but its close timer still runs.
  EXPECT_EQ(twelfth->Place(), -1);
  EXPECT_FALSE(twelfth->isVisible());
  twelfth->ShowStacked();
  EXPECT_FALSE(twelfth->isVisible());
  EXPECT_TRUE(twelfth->CloseTimer()->isActive());

  // Its timer still ends it; the other cards keep their places.
  QPointer<UiNoticeDialog> alive(twelfth);
  // Keeps flushing deferred deletes until the card's QPointer is null, so the test waits for the
  // timer to end the card.
  ASSERT_TRUE(testutil::WaitUntil([&] {
    DeletePending();
    return alive.isNull();
  }));
  // The twelfth card held no place, so ending it frees nothing and the mask stays full.
  EXPECT_EQ(UiNoticeDialog::PlacesMask(), 0x7ff);
}

TEST_F(NoticeTest, TimerClosesTheCardAndFreesItsPlace) {
  // A zero delay makes the card close itself almost at once, so the test can see its place 0
  // freed.
  UiNoticeDialog::SetCloseDelayForTesting(0);
  UiNoticeDialog* card = ResultCard();
  ASSERT_EQ(card->Place(), 0);
  QPointer<UiNoticeDialog> alive(card);
  ASSERT_TRUE(testutil::WaitUntil([&] {
    DeletePending();
    return alive.isNull();
  }));
  EXPECT_EQ(UiNoticeDialog::PlacesMask(), 0);
}

TEST_F(NoticeTest, HoverPausesTheTimerAndLeavingRestartsIt) {
  UiNoticeDialog* card = UploadCard();
  // The card closes itself after 5000 ms unless the pointer rests on it.
  EXPECT_EQ(card->CloseTimer()->interval(), 5000);
  EXPECT_TRUE(card->CloseTimer()->isActive());
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(card, &enter);
  // Entering stops the timer; leaving starts it again, and more than 4000 ms remaining shows it
  // restarted near its full interval.
  EXPECT_FALSE(card->CloseTimer()->isActive());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(card, &leave);
  EXPECT_TRUE(card->CloseTimer()->isActive());
  EXPECT_GT(card->CloseTimer()->remainingTime(), 4000);
}

TEST_F(NoticeTest, EditLinkEmitsTheArchiveIdAndKeepsTheCard) {
  UiNoticeDialog* card = UploadCard();
  SignalCounter clicked;
  clicked.Watch(card, &UiNoticeDialog::sigEditButtonClicked);
  card->EditButton()->click();
  EXPECT_EQ(clicked.count, 1);
  // Before SetArchiveId the edit link emits 0.
  EXPECT_EQ(clicked.last, 0);
  // The id is beyond the range of a 32-bit int, so the check shows the signal carries it whole;
  // SignalCounter keeps it as a long long.
  card->SetArchiveId(1234567890123LL);
  card->EditButton()->click();
  EXPECT_EQ(clicked.last, 1234567890123LL);
  // The edit link leaves the card open.
  EXPECT_TRUE(card->isVisible());
}

// Kinds 1, 2 and 4 put the title at y 11 and show the edit link; kind 3 moves it down to y 22 and
// hides the link; the message always sits 24 pixels below the title, and kinds 3 and 4 have an
// empty message.
TEST_F(NoticeTest, KindsChooseTextsAndLayout) {
  struct Case {
    int kind;
    const char* message;
    int text_y;
    bool edit_button;
  } const cases[] = {
      {1, "upload success", 11, true},
      {2, "upload failed", 11, true},
      {3, "", 22, false},
      {4, "", 11, true},
  };
  for (const Case& c : cases) {
    auto* card = new UiNoticeDialog(c.kind);
    cards_.emplace_back(card);
    EXPECT_EQ(card->size(), QSize(365, 88));
    EXPECT_EQ(card->MessageLabel()->text(), QLatin1String(c.message)) << c.kind;
    EXPECT_EQ(card->TitleLabel()->y(), c.text_y) << c.kind;
    EXPECT_EQ(card->MessageLabel()->y(), c.text_y + 24) << c.kind;
    EXPECT_EQ(!card->EditButton()->isHidden(), c.edit_button) << c.kind;
    EXPECT_FALSE(card->isVisible());  // the one-kind form waits for ShowStacked
    EXPECT_EQ(card->Place(), -1);
  }
}

TEST_F(NoticeTest, ToastIsCentredOnItsParentAndClosesItself) {
  // A zero delay lets the toast end itself soon after Popup.
  UiTransparentInformDialog::SetCloseDelayForTesting(0);
  QWidget owner;
  owner.setGeometry(50, 40, 1030, 706);
  owner.show();
  auto* toast = new UiTransparentInformDialog(&owner);
  toast->SetText(QStringLiteral("has logged in"));
  toast->setFixedWidth(140);
  QPointer<UiTransparentInformDialog> alive(toast);
  toast->Popup();
  EXPECT_EQ(toast->height(), 50);
  // With the owner at (50, 40) and 1030x706, the 140x50 toast goes to (50 + 890 / 2, 40 + 656 / 2)
  // = (495, 368).
  EXPECT_EQ(toast->pos(), QPoint(owner.x() + (owner.width() - 140) / 2,
                                 owner.y() + (owner.height() - 50) / 2));
  EXPECT_TRUE(toast->isVisible());
  ASSERT_TRUE(testutil::WaitUntil([&] {
    DeletePending();
    return alive.isNull();
  }));
}

}  // namespace
