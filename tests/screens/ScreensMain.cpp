// Renders every registered widget offscreen with the client's font,
// translation and style sheet into <folder>/NAME.png.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTranslator>

#include <cstdio>
#include <memory>

#include "Screens.h"

Screen::Screen(const char* name_in, Maker maker) : name(name_in), make(std::move(maker)) {
  All().push_back(this);
}

std::vector<const Screen*>& Screen::All() {
  static std::vector<const Screen*> screens;
  return screens;
}

QString Tr(const char* context, const char* source) {
  return QCoreApplication::translate(context, source);
}

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Widgets that read the profile read a scratch one, never the user's.
  QTemporaryDir data_home;
  qputenv("XDG_DATA_HOME", QFile::encodeName(data_home.path()));
  QApplication app(argc, argv);
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screens");
  QDir().mkpath(folder);

  QApplication::setFont(QFont(QStringLiteral("Microsoft Yahei")));
  QTranslator translator;
  if (!translator.load(QStringLiteral(":/zestrel_zh.qm"))) {
    std::fprintf(stderr, "translation missing\n");
    return 1;
  }
  app.installTranslator(&translator);
  QFile style(QStringLiteral(":/resource/zestrel.qss"));
  if (style.open(QIODevice::ReadOnly)) app.setStyleSheet(QString::fromUtf8(style.readAll()));

  int failures = 0;
  for (const Screen* screen : Screen::All()) {
    std::unique_ptr<QWidget> widget(screen->make());
    widget->setAttribute(Qt::WA_DeleteOnClose, false);
    widget->show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    // Translucent windows are photographed on a light backdrop. Rendered
    // onto it rather than grabbed: a grab leaves what a translucent window
    // with an opaque background colour does not paint (its rounded corners)
    // uninitialised.
    QPixmap picture(widget->size());
    picture.fill(QColor(0xf4, 0xf5, 0xf7));
    widget->render(&picture);
    const QString path = folder + QLatin1Char('/') + QLatin1String(screen->name) + ".png";
    if (!picture.save(path)) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
      ++failures;
      continue;
    }
    std::printf("%-32s %4d x %d\n", screen->name, picture.width(), picture.height());
  }
  return failures == 0 ? 0 : 1;
}
