// The list pages' scroll area: a slim grey bar and nothing else at its ends.
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <algorithm>

#include "lists/ThinScrollArea.h"

namespace {

TEST(ThinScrollAreaTest, SlimBarWithoutArrowButtons) {
  QWidget page;
  page.resize(320, 240);
  auto* content = new QWidget;
  content->setFixedSize(300, 1000);
  QScrollArea* area = MakeThinScrollArea(&page, 320, 200, content);
  page.show();
  QScrollBar* bar = area->verticalScrollBar();
  ASSERT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->width(), 8);
  EXPECT_EQ(area->size(), QSize(320, 200));

  // Only the light track and the #afafaf handle: no bevelled arrow boxes at
  // the ends, at the top or after scrolling to the bottom.
  for (const int value : {bar->minimum(), bar->maximum()}) {
    bar->setValue(value);
    const QImage picture = bar->grab().toImage();
    int darkest = 255;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) darkest = std::min(darkest, qGray(picture.pixel(x, y)));
    EXPECT_GE(darkest, 0xaf - 2) << value;
  }
}

}  // namespace
