// Start-up: one first instance per user opens the main window; a later one
// asks it to come to the front and ends.
#include <QApplication>
#include <QFile>
#include <QFont>
#include <QIcon>
#include <QTranslator>

#include <chrono>
#include <cstdlib>

#include "foundation/ClientInfo.h"
#include "foundation/DataDir.h"
#include "foundation/MiniDump.h"
#include "foundation/Profile.h"
#include "foundation/ProfileImpl.h"
#include "foundation/StartupCheck.h"
#include "foundation/StartupLog.h"
#include "platform/AtExitManager.h"
#include "platform/CommandLine.h"
#include "platform/Logging.h"
#include "platform/MessageRegistry.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"
#include "server/transport/QuorApi.h"
#include "server/tasks/Task.h"
#include "shell/QtTranslation.h"
#include "shell/StartupError.h"
#include "widgets/TranslucencyFallback.h"
#include "shell/UiMainWindow.h"

int main(int argc, char* argv[]) {
  StartupCheck::IgnoreFileSizeLimitSignal();
  const QString data_problem = StartupCheck::DataDirProblem();
  if (!data_problem.isEmpty()) return StartupError::Report(argc, argv, data_problem);
  CommandLine::Init(argc, argv);
  AtExitManager exit_manager;
  QuorApi::GlobalInit();
  ProfileImpl::SetKelmoFetcher(&QuorApi::FetchKelmo);

  StartupLog::Init(GetDataDir() + QStringLiteral("/release.log"));
  MiniDump::Init();

  {
    QApplication app(argc, argv);
    QFont font(QStringLiteral("Microsoft Yahei"));
    QApplication::setFont(font);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/ID_APP_TASKBAR_ICON")));
    // Every window's title on the desktop names the client: a window without
    // a title of its own shows this name (not the program's file name), and
    // a dialog's title is followed by it.
    QGuiApplication::setApplicationDisplayName(QString::fromUtf8(kWindowTitle));

    QTranslator translator;
    translator.load(QStringLiteral(":/zestrel_zh.qm"));
    app.installTranslator(&translator);
    QTranslator qt_translator;
    if (LoadQtTranslation(&qt_translator)) app.installTranslator(&qt_translator);

    QFile style(QStringLiteral(":/resource/zestrel.qss"));
    if (style.open(QIODevice::ReadOnly)) app.setStyleSheet(QString::fromUtf8(style.readAll()));
    TranslucencyFallback translucency;  // an X display without a compositor
    app.installEventFilter(&translucency);

    // A session's end, a shutdown or a closed terminal saves and quits like
    // a normal exit (see TerminationSignals.h); set up before the instance
    // lock is taken, so a running first instance always handles them.
    TerminationSignals termination;
    const QMetaObject::Connection early_quit =
        QObject::connect(&termination, &TerminationSignals::sigTerminationRequested, &app, [] {
          Profile::GetInstance()->Save();
          QCoreApplication::quit();
        });

    const QString title = QString::fromUtf8(kWindowTitle);
    SingleInstance instance(title, GetDataDir());
    if (instance.TryBecomeFirst()) {
      auto* window = new UiMainWindow;
      window->setWindowTitle(title);
      // From now on the window saves the uploads and quits, without asking.
      QObject::disconnect(early_quit);
      QObject::connect(&termination, &TerminationSignals::sigTerminationRequested, window,
                       &UiMainWindow::sltDoExit);
      instance.SetRequestHandler([window](const QByteArray& request) {
        COPYDATASTRUCT data;
        data.dwData = 0;
        data.cbData = static_cast<std::uint32_t>(request.size() + 1);
        data.lpData = request.constData();  // zero-terminated by QByteArray
        SendMessageW(window->MessageHandle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
      });
      window->show();
      app.exec();
      instance.SetRequestHandler(nullptr);
      delete window;
      MessageRegistry::Shutdown();
      // Request tasks may still be running (a renewal, the last usage
      // report): they end before libcurl's and OpenSSL's global state is
      // freed below and at exit, which a transfer still running would use.
      if (!Task::EndAll(std::chrono::seconds(1), std::chrono::seconds(10))) {
        LOG(ERROR) << "request tasks did not end, leaving without the global clean-up";
        Profile::GetInstance()->Save();
        std::_Exit(0);
      }
    } else {
      instance.SendRequest(QByteArray(kShowMainWindowRequest));
    }
  }

  // The singletons go (their threads stop; the report service may hand a
  // last post to a task), then every worker thread ends, its transfer ended
  // at once: none may still be running, or ending, while libcurl's and
  // OpenSSL's global state is freed and the process ends.
  AtExitManager::ProcessCallbacksNow();
  if (!Task::EndWorkers(std::chrono::seconds(2))) std::_Exit(0);
  QuorApi::GlobalCleanup();
  return 0;
}
