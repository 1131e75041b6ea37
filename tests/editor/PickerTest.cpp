// The partition picker and the template picker.
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextDocument>

#include <gtest/gtest.h>

#include "EditorTestEnv.h"
#include "editor/UiPartionDialog.h"
#include "editor/UiPartionListItem.h"
#include "editor/UiTemplateDialog.h"
#include "widgets/ElideText.h"

namespace {

using editor_test::EditorTest;

// What a rich-text label or tool tip shows, as plain text.
QString Shown(const QString& rich) {
  QTextDocument doc;
  doc.setHtml(rich);
  return doc.toPlainText();
}

void Press(QWidget* widget, Qt::MouseButton button) {
  QMouseEvent event(QEvent::MouseButtonPress, QPointF(5, 5), button, button, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

TEST(PartionDialogTest, ItemsHintsAndSelection) {
  UiPartionDialog dialog(21);
  EXPECT_EQ(dialog.width(), 335);
  EXPECT_EQ(dialog.Separator()->size(), QSize(325, 1));
  dialog.AddItem(20, QStringLiteral("Dance"), QString());
  dialog.AddItem(21, QStringLiteral("Music"), QStringLiteral("<b>songs</b>"));
  const QString long_desc(200, QChar(0x8bf4));
  dialog.AddItem(22, QStringLiteral("Talk"), long_desc);
  const QList<UiPartionListItem*> items = dialog.Items();
  ASSERT_EQ(items.size(), 3);

  // No description: "-", the name and "related"; no tool tip.
  EXPECT_EQ(items[0]->HintLabel()->text(),
            QStringLiteral("-Dance") + QApplication::translate("UiPartionListItem", "related"));
  EXPECT_TRUE(items[0]->HintLabel()->toolTip().isEmpty());
  // Markup from the server is shown as typed, in the hint and the tool tip.
  EXPECT_EQ(items[1]->HintLabel()->textFormat(), Qt::PlainText);
  EXPECT_EQ(items[1]->HintLabel()->text(), QStringLiteral("<b>songs</b>"));
  EXPECT_EQ(Shown(items[1]->HintLabel()->toolTip()), QStringLiteral("<b>songs</b>"));
  // A long description is cut to fit beside the name; the tool tip is whole.
  const QString hint = items[2]->HintLabel()->text();
  EXPECT_TRUE(hint.endsWith(QChar(0x2026)));
  EXPECT_LE(QFontMetrics(items[2]->HintLabel()->font()).horizontalAdvance(hint),
            325 - items[2]->NameLabel()->width());
  EXPECT_EQ(Shown(items[2]->HintLabel()->toolTip()), long_desc);
  // The current type is pink, the others dark grey.
  EXPECT_TRUE(items[1]->NameLabel()->styleSheet().contains(QLatin1String("#f25d8e")));
  EXPECT_TRUE(items[0]->NameLabel()->styleSheet().contains(QLatin1String("#222222")));

  std::vector<int> chosen;
  QObject::connect(&dialog, &UiPartionDialog::sigPartionSelected,
                   [&](int id) { chosen.push_back(id); });
  Press(items[0], Qt::RightButton);
  EXPECT_TRUE(chosen.empty());
  Press(items[2], Qt::LeftButton);
  EXPECT_EQ(chosen, std::vector<int>{22});
}

// The popup's title is the partition's name from the site, shown as typed.
TEST(PartionDialogTest, TitleIsNotMarkup) {
  UiPartionDialog dialog(-1);
  const QString name = QStringLiteral("<b>Mu</b><i>sic</i>");
  dialog.SetTitle(name);
  QLabel* title = dialog.TitleLabel();
  EXPECT_EQ(title->text(), name);
  EXPECT_EQ(title->textFormat(), Qt::PlainText);
}

class TemplateDialogTest : public EditorTest {
 protected:
  static std::vector<templateInfo> Templates(int count) {
    std::vector<templateInfo> list;
    for (int i = 0; i < count; ++i) {
      templateInfo t;
      t.tid = 100 + i;
      t.name = "t" + std::to_string(i);
      list.push_back(t);
    }
    return list;
  }
};

TEST_F(TemplateDialogTest, SizeAndTilesFollowTheCount) {
  struct Case {
    int count;
    QSize size;
    int tiles;
  } const cases[] = {
      {0, {100, 115}, 0}, {1, {100, 115}, 1}, {2, {170, 115}, 2},
      {3, {238, 115}, 3}, {4, {238, 197}, 4}, {6, {238, 197}, 6},
      {7, {238, 279}, 7}, {10, {238, 361}, 10},
  };
  for (const Case& c : cases) {
    store()->SetTemplateList(Templates(c.count));
    UiTemplateDialog dialog;
    EXPECT_EQ(dialog.size(), c.size) << c.count;
    ASSERT_EQ(static_cast<int>(dialog.TileButtons().size()), c.tiles) << c.count;
    EXPECT_EQ(dialog.TileLabels().size(), c.count == 0 ? 1u : static_cast<size_t>(c.count));
    if (c.count >= 4) {
      EXPECT_EQ(dialog.TileButtons()[3]->geometry(), QRect(20, 107, 58, 72));
    }
    if (c.count >= 7) {
      EXPECT_EQ(dialog.TileButtons()[6]->y(), 189);
    }
    // Every tile lies inside the pop-up's frame, so every template can be chosen.
    for (QPushButton* tile : dialog.TileButtons())
      EXPECT_TRUE(QRect(5, 9, c.size.width() - 10, c.size.height() - 10).contains(tile->geometry()))
          << c.count << " " << tile->y();
  }
}

TEST_F(TemplateDialogTest, ClickReportsTheTemplateIdAndNamesShowLiterally) {
  std::vector<templateInfo> list = Templates(3);
  list[1].name = "<i>x</i>";
  store()->SetTemplateList(list);
  UiTemplateDialog dialog;
  std::vector<int> chosen;
  QObject::connect(&dialog, &UiTemplateDialog::sigTemplateSelected,
                   [&](int tid) { chosen.push_back(tid); });
  dialog.TileButtons()[1]->click();
  EXPECT_EQ(chosen, std::vector<int>{101});
  // (Over the tile's lines: the name is wider than one.)
  EXPECT_EQ(Shown(dialog.TileLabels()[1]->text()).remove(QLatin1Char('\n')),
            QStringLiteral("<i>x</i>"));
  EXPECT_TRUE(dialog.TileLabels()[1]->text().endsWith(QLatin1String("</p>")));
  EXPECT_EQ(Shown(dialog.TileButtons()[1]->toolTip()), QStringLiteral("<i>x</i>"));
}

// A template's name fills the tile's two lines of 36 px: a word longer than
// a line is broken inside (not cut to "weekl"), and a name longer than two
// lines ends in an ellipsis; the tool tip has it whole.
TEST_F(TemplateDialogTest, NamesFitTheTilesTwoLines) {
  struct Case {
    std::string name;
    bool shortened;
  } const cases[] = {
      {"daily", false},
      {"weekly", false},
      {"\xe7\xbf\xbb\xe5\x94\xb1\xe6\xa8\xa1\xe6\x9d\xbf\xef\xbc\x88\xe5\xb8\xa6"
       "\xe5\xad\x97\xe5\xb9\x95\xef\xbc\x89",  // 翻唱模板（带字幕）
       true},
      {"a very long template name", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<templateInfo> list = Templates(1);
    list[0].name = c.name;
    store()->SetTemplateList(list);
    UiTemplateDialog dialog;
    QLabel* tile = dialog.TileLabels()[0];
    const QStringList lines = Shown(tile->text()).split(QLatin1Char('\n'));
    EXPECT_LE(lines.size(), 2);
    for (const QString& line : lines)
      EXPECT_LE(tile->fontMetrics().horizontalAdvance(line), 36) << line.toStdString();
    const QString name = QString::fromStdString(c.name);
    EXPECT_EQ(Shown(tile->text()).endsWith(QChar(0x2026)), c.shortened);
    if (!c.shortened) { EXPECT_EQ(lines.join(QString()), name); }
    EXPECT_EQ(Shown(dialog.TileButtons()[0]->toolTip()), name);
  }
}

}  // namespace
