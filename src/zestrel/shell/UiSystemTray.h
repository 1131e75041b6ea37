// The client's icon in the notification area, with a menu to bring the main
// window back, start or pause every upload, check for a new version and
// leave. Each choice is reported as a usage event and passed on as a signal.
#pragma once

#include <QSystemTrayIcon>

#include <functional>

class QAction;
class UiMenu;

class UiSystemTray : public QSystemTrayIcon {
  Q_OBJECT
 public:
  explicit UiSystemTray(QObject* parent = nullptr);
  ~UiSystemTray() override;

  UiMenu* Menu() const { return menu_; }
  QAction* OpenAction() const { return open_action_; }
  QAction* StartAllAction() const { return start_action_; }
  QAction* PauseAllAction() const { return pause_action_; }
  QAction* UpdateAction() const { return update_action_; }
  QAction* ExitAction() const { return exit_action_; }

  // Whether the desktop has a notification area to keep the icon in (many
  // Linux desktops have none, and an offscreen run never has one).
  static bool IsAvailable();
  // Replaces the answer (an empty handler restores the real one).
  using AvailableHandler = std::function<bool()>;
  static void SetAvailableForTesting(AvailableHandler handler);

 signals:
  void sigStartAll();
  void sigPauseAll();
  void sigOpenMain();
  void sigUpdate();
  void sigExit();

 private slots:
  void sltStartAll();
  void sltPauseAll();
  void sltOpenMain();
  void sltUpdate();
  void sltExit();

 private:
  UiMenu* menu_ = nullptr;
  QAction* open_action_ = nullptr;
  QAction* start_action_ = nullptr;
  QAction* pause_action_ = nullptr;
  QAction* update_action_ = nullptr;
  QAction* exit_action_ = nullptr;
};
