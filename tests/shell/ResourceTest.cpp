// Every image the client names loads from the resources, and the Chinese
// translation is bundled.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMovie>
#include <QRegularExpression>
#include <QTranslator>

#include <gtest/gtest.h>

#include "shell/QtTranslation.h"

namespace {

// Finds the qrc file from this source file's own directory through __FILE__ and returns every
// alias attribute in file order. It returns an empty list when the file cannot be opened, and the
// size assertion below then fails.
QStringList QrcAliases() {
  const QString path = QFileInfo(QStringLiteral(__FILE__)).absolutePath() +
                       QStringLiteral("/../../resource/zestrel.qrc");
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QString text = QString::fromUtf8(file.readAll());
  QStringList aliases;
  QRegularExpression alias(QStringLiteral("alias=\"([^\"]+)\""));
  // globalMatch walks the non-overlapping matches, and captured(1) is the text between the quotes
  // of each alias.
  for (auto it = alias.globalMatch(text); it.hasNext();) aliases << it.next().captured(1);
  return aliases;
}

TEST(ResourceTest, EveryListedImageLoads) {
  const QStringList aliases = QrcAliases();
  // Without this lower bound, a qrc that failed to parse would give an empty loop, and the test
  // would pass while checking nothing.
  ASSERT_GE(aliases.size(), 129);
  for (const QString& alias : aliases) {
    const QImage image(QStringLiteral(":/") + alias);
    // Streaming the alias names the failing image, since the loop runs under one test.
    EXPECT_FALSE(image.isNull()) << alias.toStdString();
    EXPECT_GT(image.width(), 0) << alias.toStdString();
  }
}

// A sample of images must have exactly the pixel size their widgets lay out; a rescaled asset
// would fail here even though it still loads.
TEST(ResourceTest, ImagesHaveTheSizeTheirWidgetsShow) {
  struct Case {
    const char* name;
    int width;
    int height;
  } const cases[] = {
      {"ID_BTN_OK_NORMAL", 100, 30},      {"ID_BTN_CONFIRM_NORMAL", 88, 30},
      {"ID_BTN_CANCEL_HOVER", 88, 30},    {"ID_ICON_CLOSE3_NORMAL", 15, 15},
      {"ID_ICON_CLOSE2_HOVER", 10, 10},   {"ID_ICON_SUCCESS1", 82, 88},
      {"ID_ICON_ELLIPSIS", 20, 30},       {"ID_BG_TITLE", 1020, 60},
      {"ID_USER_PHOTO_MASK", 24, 24},     {"ID_BTN_LOGIN_DISABLED", 342, 40},
      {"ID_CHECKBOX_SELECTED", 20, 20},   {"ID_PIC_NORMAL", 370, 231},
  };
  for (const Case& c : cases) {
    const QImage image(QStringLiteral(":/") + QLatin1String(c.name));
    EXPECT_EQ(image.size(), QSize(c.width, c.height)) << c.name;
  }
}

TEST(ResourceTest, LoadingAnimationPlaysInAMovie) {
  QMovie movie(QStringLiteral(":/ID_GIF_LOADING"));
  EXPECT_TRUE(movie.isValid());
  // isValid only checks the format, so the test also decodes frame 0 to prove the animation data
  // can be read.
  movie.jumpToFrame(0);
  EXPECT_FALSE(movie.currentImage().isNull());
}

TEST(ResourceTest, StyleSheetAndTranslationAreBundled) {
  // The stylesheet sits under the ":/resource/" prefix, while images and the .qm file are
  // addressed straight under ":/".
  EXPECT_TRUE(QFile::exists(QStringLiteral(":/resource/zestrel.qss")));
  QTranslator translator;
  ASSERT_TRUE(translator.load(QStringLiteral(":/zestrel_zh.qm")));
  // translate takes the context class name and source text; an unknown pair gives an empty string,
  // which would fail the comparison.
  EXPECT_EQ(translator.translate("UiConfirmDialog", "I see"), QString::fromUtf8("我知道了"));
  EXPECT_EQ(translator.translate("UiButtonList", "prePage"), QString::fromUtf8("上一页"));
  EXPECT_EQ(translator.translate("UiMainWindow", "edit video information"),
            QString::fromUtf8("填写稿件信息并完成投稿 〉"));
}

// The file chooser Qt draws itself speaks Chinese as well.
TEST(ResourceTest, QtsOwnTextsAreTranslated) {
  QTranslator translator;
  // LoadQtTranslation fills the translator with Qt's own catalog, so these contexts are Qt
  // classes, not the client's.
  ASSERT_TRUE(LoadQtTranslation(&translator));
  const struct {
    const char* context;
    const char* source;
  } texts[] = {{"QFileDialog", "Look in:"}, {"QFileDialog", "File &name:"}, {"QPlatformTheme", "Cancel"}};
  for (const auto& t : texts) {
    const QString chinese = translator.translate(t.context, t.source);
    EXPECT_FALSE(chinese.isEmpty()) << t.source;
    // Each text must contain at least one CJK unified ideograph (U+4E00 to U+9FFF), so an English
    // fallback would not pass.
    EXPECT_TRUE(chinese.contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))))
        << t.source << " " << chinese.toStdString();
  }
}

}  // namespace
