// Dialogs and menus over the main window on an X display without a
// compositor (a bare Xvfb): what they paint is on the screen itself, read
// back from the root window, and the main window around them shows as it is.
// The windows are all 32 bits deep, as in the client.
#include <QColor>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

#include "support/TestUtil.h"
#include "widgets/MaskedDialog.h"
#include "widgets/TranslucencyFallback.h"
#include "widgets/UiConfirmDialog.h"
#include "widgets/UiMenu.h"

namespace {

const char kMainColour[] = "#3b7dd8";

// Stands in for the main window: frameless and translucent, a coloured body
// inside a transparent 5 px margin where the shadow would be.
class MainWindowStandIn : public QWidget {
 public:
  MainWindowStandIn() {
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::FramelessWindowHint);
    setFixedSize(1030, 706);
    move(0, 0);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect().adjusted(5, 5, -5, -5), QColor(kMainColour));
  }
};

// The screen's pixels in `area` (global coordinates), read from the root window.
QImage Screen(const QRect& area) {
  return QGuiApplication::primaryScreen()
      ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// The colour of the screen at `point`, as "#rrggbb".
std::string ScreenColour(const QPoint& point) {
  return QColor(Screen(QRect(point, QSize(1, 1))).pixel(0, 0)).name().toStdString();
}

struct Comparison {
  int opaque = 0;   // pixels the window paints opaque
  int missing = 0;  // of those, the ones the screen does not show
};

// Compares what `window` paints opaque with the screen under it.
Comparison CompareWithScreen(QWidget* window) {
  const QImage own = window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  const QImage screen = Screen(window->geometry());
  Comparison result;
  for (int y = 0; y < own.height(); ++y) {
    for (int x = 0; x < own.width(); ++x) {
      const QRgb pixel = own.pixel(x, y);
      if (qAlpha(pixel) != 255) continue;
      ++result.opaque;
      if ((screen.pixel(x, y) & RGB_MASK) != (pixel & RGB_MASK)) ++result.missing;
    }
  }
  return result;
}

bool OnScreen(QWidget* window) { return CompareWithScreen(window).missing == 0; }

// The depth of the window's X window.
int Depth(QWidget* window) {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  int depth = 0;
  const xcb_get_geometry_cookie_t cookie =
      xcb_get_geometry(connection, static_cast<xcb_drawable_t>(window->winId()));
  if (xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, cookie, nullptr)) {
    depth = geometry->depth;
    std::free(geometry);
  }
  xcb_disconnect(connection);
  return depth;
}

class OnScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pointer stays off the windows: no hover look differs between the
    // screen and the window's own picture.
    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());
    qApp->installEventFilter(&fallback_);
    main_ = new MainWindowStandIn;
    main_->show();
    ASSERT_TRUE(testutil::WaitUntil([&] { return ScreenColour(QPoint(500, 600)) == kMainColour; }))
        << "the main window does not show";
  }
  void TearDown() override {
    delete main_;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qApp->removeEventFilter(&fallback_);
  }

  TranslucencyFallback fallback_;
  QWidget* main_ = nullptr;
};

TEST_F(OnScreenTest, AConfirmationOverTheMainWindowReachesTheScreen) {
  ASSERT_FALSE(TranslucencyFallback::CompositingActive()) << "a bare Xvfb taken for a compositor";
  // As the settings dialog and the editor open: the dimming pane, then the
  // window over it.
  QPointer<MaskedDialog> pane = new MaskedDialog(main_);
  pane->show();
  auto* dialog = new UiConfirmDialog(main_);
  dialog->SetText(QStringLiteral("有视频未上传完成，确定退出吗？"));
  dialog->SetChoiceText(QStringLiteral("退出后未完成的视频下次登录时继续上传"));
  dialog->ShowDialog();
  ASSERT_EQ(Depth(main_), 32);
  ASSERT_EQ(Depth(dialog), 32);

  EXPECT_TRUE(testutil::WaitUntil([&] { return OnScreen(dialog); }));
  const Comparison seen = CompareWithScreen(dialog);
  EXPECT_EQ(seen.missing, 0) << "of " << seen.opaque << " pixels";
  EXPECT_GT(seen.opaque, dialog->width() * dialog->height() * 8 / 10);

  // Around the frame, where the shadow would be blended, and away from the
  // dialog the main window shows as it is: neither black nor darkened.
  const QRect frame = dialog->geometry();
  struct Case {
    const char* name;
    QPoint point;
  } const around[] = {
      {"the dialog's corner", frame.topLeft()},
      {"the shadow, left", QPoint(frame.left() + 1, frame.center().y())},
      {"the shadow, bottom", QPoint(frame.center().x(), frame.bottom() - 1)},
      {"away from the dialog", QPoint(100, 600)},
  };
  for (const Case& c : around) EXPECT_EQ(ScreenColour(c.point), kMainColour) << c.name;

  // A confirmation over that dialog reaches the screen as well.
  auto* second = new UiConfirmDialog(dialog);
  second->SetText(QStringLiteral("second"));
  second->move(frame.topLeft() + QPoint(40, 60));
  second->ShowDialog();
  EXPECT_TRUE(testutil::WaitUntil([&] { return OnScreen(second); }))
      << CompareWithScreen(second).missing << " pixels missing";
  second->close();

  // Closed, the main window shows again where the dialog was.
  dialog->close();
  if (pane) pane->close();
  EXPECT_TRUE(testutil::WaitUntil([&] { return ScreenColour(frame.center()) == kMainColour; }));
}

TEST_F(OnScreenTest, AMenuOverTheMainWindowReachesTheScreen) {
  UiMenu menu(main_);
  // The look of the upload rows' menu: rounded corners.
  menu.setStyleSheet(QStringLiteral(
      "QMenu{background:#ffffff;border:1px solid #e3e5ea;border-radius:4px;font-size:12px}"
      "QMenu::item{height:34px;padding-left:28px;border-radius:4px;font-size:12px;"
      "background:#ffffff;}"));
  menu.addAction(QStringLiteral("开始"));
  menu.addAction(QStringLiteral("暂停"));
  menu.addAction(QStringLiteral("删除"));
  menu.popup(QPoint(300, 200));
  ASSERT_TRUE(testutil::WaitUntil([&] { return menu.isVisible(); }));
  ASSERT_EQ(Depth(&menu), 32);
  EXPECT_TRUE(testutil::WaitUntil([&] { return OnScreen(&menu); }));
  const Comparison seen = CompareWithScreen(&menu);
  EXPECT_EQ(seen.missing, 0) << "of " << seen.opaque << " pixels";
  EXPECT_GT(seen.opaque, menu.width() * menu.height() * 8 / 10);
  // Outside its rounded corner the main window shows, not black.
  EXPECT_EQ(ScreenColour(menu.pos()), kMainColour);
  menu.hide();
}

}  // namespace
