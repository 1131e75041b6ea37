// The slim scroll bar, the delegate that paints no focus frame and the list
// view that casts no shadow.
#include <QApplication>
#include <QComboBox>
#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "widgets/NoFocusDelegate.h"
#include "widgets/UiNoShadowView.h"
#include "widgets/UiScrollBar.h"

namespace {

// Rows of the bar's middle column painted in the handle's grey.
int HandleLength(QScrollBar* bar) {
  // Grabs the bar and samples its middle column; a row counts when its grey level is within 2 of
  // 0xaf, so the result is the handle's painted length in pixels.
  const QImage picture = bar->grab().toImage();
  int rows = 0;
  for (int y = 0; y < picture.height(); ++y) {
    rows += qAbs(qGray(picture.pixel(picture.width() / 2, y)) - 0xaf) <= 2 ? 1 : 0;
  }
  return rows;
}

TEST(UiScrollBarTest, SlimBarWithoutArrowsAndAHandleOfAtLeast20Pixels) {
  // A long content would give a sliver of a handle: it stays 20 pixels long.
  QScrollArea area;
  area.resize(200, 400);
  // The area takes ownership of the bar and of the content widget set on it.
  auto* bar = new UiScrollBar;
  area.setVerticalScrollBar(bar);
  auto* content = new QWidget;
  // Content of 100000 pixels in a 400-pixel area would give a handle only a few pixels long; the
  // bar must still paint 20 rows.
  content->setFixedSize(180, 100000);
  area.setWidget(content);
  area.show();
  // Lets the area lay itself out and show the bar before its size and picture are read.
  QApplication::processEvents();
  ASSERT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->orientation(), Qt::Vertical);
  EXPECT_EQ(bar->width(), 8);
  EXPECT_EQ(HandleLength(bar), 20);
  // No bevelled arrow boxes at the ends: nothing darker than the handle.
  const QImage picture = bar->grab().toImage();
  int darkest = 255;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) darkest = std::min(darkest, qGray(picture.pixel(x, y)));
  // No pixel of the whole bar may be darker than 0xaf - 2 = 173 in grey.
  EXPECT_GE(darkest, 0xaf - 2);
}

// Notes whether the items it draws are marked as having the focus.
class FocusRecordingStyle : public QProxyStyle {
 public:
  // Counts each CE_ItemViewItem drawn and how many of them carried State_HasFocus, then hands
  // every element to the base style so painting still happens.
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    if (element == CE_ItemViewItem) {
      ++drawn;
      with_focus += (option->state & State_HasFocus) ? 1 : 0;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
  }
  // Mutable because drawControl is const.
  mutable int drawn = 0;
  mutable int with_focus = 0;
};

// Paints one selected, focused item straight through each delegate: the plain delegate passes the
// focus state on (1 focused draw), NoFocusDelegate drops it (0).
TEST(NoFocusDelegateTest, PaintsTheFocusedItemWithoutFocus) {
  struct Case {
    const char* name;
    bool no_focus;
    int with_focus;
  } cases[] = {{"plain delegate", false, 1}, {"NoFocusDelegate", true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* style = new FocusRecordingStyle;
    QWidget view;
    view.setStyle(style);
    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("row")));
    std::unique_ptr<QStyledItemDelegate> delegate(c.no_focus ? new NoFocusDelegate
                                                             : new QStyledItemDelegate);
    QStyleOptionViewItem option;
    // option.widget points at the view, so the delegate draws with that view's recording style.
    option.widget = &view;
    option.rect = QRect(0, 0, 100, 20);
    option.state = QStyle::State_Enabled | QStyle::State_Selected | QStyle::State_HasFocus;
    QImage canvas(100, 20, QImage::Format_ARGB32);
    QPainter painter(&canvas);
    delegate->paint(&painter, option, model.index(0, 0));
    EXPECT_EQ(style->drawn, 1);
    EXPECT_EQ(style->with_focus, c.with_focus);
    // setStyle does not hand the style to the widget, so the test deletes it itself, after first
    // returning the view to the application style.
    view.setStyle(nullptr);
    delete style;
  }
}

// The view's own effect is a drop shadow with no blur and no offset, so it casts nothing.
TEST(UiNoShadowViewTest, OwnEffectCastsNothing) {
  UiNoShadowView view;
  auto* effect = qobject_cast<QGraphicsDropShadowEffect*>(view.graphicsEffect());
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->blurRadius(), 0);
  EXPECT_EQ(effect->offset(), QPointF(0, 0));
}

TEST(UiNoShadowViewTest, PopupOfAComboBoxGetsNoWindowShadow) {
  struct Case {
    const char* name;
    bool no_shadow_view;
  } cases[] = {{"plain list view", false}, {"UiNoShadowView", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QComboBox combo;
    combo.addItems({QStringLiteral("one"), QStringLiteral("two")});
    combo.setView(c.no_shadow_view ? new UiNoShadowView : new QListView);
    // setView places the view inside a separate pop-up window, which is why window() must differ
    // from the view itself.
    QWidget* popup = combo.view()->window();
    ASSERT_NE(popup, combo.view());
    EXPECT_EQ(popup->windowType(), Qt::Popup);
    // The no-shadow hint must be set on the pop-up exactly when the view is a UiNoShadowView.
    EXPECT_EQ(bool(popup->windowFlags() & Qt::NoDropShadowWindowHint), c.no_shadow_view);

    // The pop-up still opens and lists the items.
    combo.show();
    combo.showPopup();
    QApplication::processEvents();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(combo.view()->model()->rowCount(), 2);
    combo.hidePopup();
  }
}

// Inside an ordinary window the view must leave that window's flags as they were.
TEST(UiNoShadowViewTest, LeavesAnOrdinaryWindowAlone) {
  QWidget window;
  const Qt::WindowFlags before = window.windowFlags();
  auto* view = new UiNoShadowView(&window);
  window.show();
  QApplication::processEvents();
  EXPECT_EQ(window.windowFlags(), before);
  EXPECT_TRUE(view->isVisible());
}

}  // namespace
