// Translucent windows on an X display without a compositor: each is shaped
// to what it paints opaque, and the dimming pane stays hidden. With a
// compositor nothing changes.
#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include "widgets/MaskedDialog.h"
#include "widgets/TranslucencyFallback.h"
#include "widgets/UiBaseDialog.h"
#include "widgets/UiConfirmDialog.h"
#include "support/TestUtil.h"

namespace {

void DeletePending() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

class TranslucencyFallbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qApp->installEventFilter(&fallback_);
    owner_ = new QWidget;
    owner_->setWindowFlags(Qt::FramelessWindowHint);
    owner_->setGeometry(0, 0, 700, 500);
    owner_->show();
  }
  void TearDown() override {
    TranslucencyFallback::SetCompositingForTesting(-1);
    delete owner_;
    DeletePending();
    qApp->removeEventFilter(&fallback_);
  }

  TranslucencyFallback fallback_;
  QWidget* owner_ = nullptr;
};

TEST_F(TranslucencyFallbackTest, WithoutACompositorADialogTakesTheShapeOfItsFrame) {
  TranslucencyFallback::SetCompositingForTesting(0);
  auto* dialog = new UiConfirmDialog(owner_);
  dialog->SetText(QStringLiteral("message"));
  dialog->ShowDialog();
  ASSERT_EQ(dialog->size(), QSize(366, 207));
  const QRegion shape = dialog->mask();
  const int middle = dialog->height() / 2;
  struct Case {
    const char* name;
    QPoint point;
    bool inside;
  } const cases[] = {
      {"the middle", QPoint(183, middle), true},
      {"the outline, left", QPoint(5, middle), true},
      {"the outline, right", QPoint(360, middle), true},
      {"the outline, bottom", QPoint(183, 201), true},
      {"half a pixel outside the outline", QPoint(4, middle), false},
      {"the shadow", QPoint(2, middle), false},
      {"the window's corner", QPoint(0, 0), false},
      {"the frame's rounded corner", QPoint(5, 5), false},
  };
  for (const Case& c : cases) EXPECT_EQ(shape.contains(c.point), c.inside) << c.name;

  // A dialog that grows while shown keeps its whole frame.
  dialog->resize(366, 400);
  ASSERT_EQ(dialog->height(), 400);
  EXPECT_TRUE(testutil::WaitUntil([&] { return dialog->mask().contains(QPoint(183, 392)); }));
  EXPECT_FALSE(dialog->mask().contains(QPoint(183, dialog->height() - 2)));

  // Once a compositor runs, the next showing blends again.
  dialog->hide();
  TranslucencyFallback::SetCompositingForTesting(1);
  dialog->show();
  EXPECT_TRUE(dialog->mask().isEmpty());
  dialog->close();
}

TEST_F(TranslucencyFallbackTest, WithACompositorNothingChanges) {
  TranslucencyFallback::SetCompositingForTesting(1);
  auto* dialog = new UiConfirmDialog(owner_);
  dialog->ShowDialog();
  EXPECT_TRUE(dialog->mask().isEmpty());
  dialog->close();

  // An opaque window is never shaped, whatever the display.
  TranslucencyFallback::SetCompositingForTesting(0);
  QWidget plain;
  plain.resize(100, 80);
  plain.show();
  EXPECT_TRUE(plain.mask().isEmpty());
}

// The dimming pane would black the window out: without a compositor it is
// left out, and it still goes away with its owner.
TEST_F(TranslucencyFallbackTest, DimmingPaneShowsOnlyWithACompositor) {
  for (const int compositing : {0, 1}) {
    TranslucencyFallback::SetCompositingForTesting(compositing);
    QPointer<MaskedDialog> pane = new MaskedDialog(owner_);
    pane->show();
    EXPECT_EQ(pane->isVisible(), compositing == 1) << compositing;
    pane->close();
    DeletePending();
    EXPECT_TRUE(pane.isNull()) << compositing;
  }
}

// Without a display to ask (offscreen, as here), nothing is changed.
TEST_F(TranslucencyFallbackTest, ADisplayThatCannotBeAskedBlends) {
  TranslucencyFallback::SetCompositingForTesting(-1);
  EXPECT_TRUE(TranslucencyFallback::CompositingActive());
}

}  // namespace
