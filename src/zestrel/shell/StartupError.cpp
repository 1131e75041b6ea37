/*
 * Reports a startup failure twice: one line on stderr, flushed at once, then a translated critical
 * message box with the problem appended below the fixed text. The function then returns exit code
 * 1.
 */
#include "shell/StartupError.h"

#include <QApplication>
#include <QMessageBox>
#include <QTranslator>

#include <cstdio>

#include "foundation/ClientInfo.h"

int StartupError::Report(int argc, char* argv[], const QString& problem) {
  std::fprintf(stderr, "zestrel cannot start: %s\n", problem.toLocal8Bit().constData());
  std::fflush(stderr);
  QApplication app(argc, argv);
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
    QTranslator translator;
    translator.load(QStringLiteral(":/zestrel_zh.qm"));
    app.installTranslator(&translator);
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kWindowTitle),
                    QApplication::translate("StartupError",
                                            "The program cannot start: its data folder cannot "
                                            "be written. Check who owns the folder and its "
                                            "rights.") +
                        QStringLiteral("\n\n") + problem,
                    QMessageBox::Ok);
    // Plain text keeps any markup-like characters in problem from being read as rich text.
    box.setTextFormat(Qt::PlainText);
    box.exec();
  }
  return 1;
}
