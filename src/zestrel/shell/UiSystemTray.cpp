/*
 * Puts the client's icon in the notification area with a five-entry context menu: open, start all,
 * pause all, check update and exit. Each action runs a slot that records a named report event with
 * ReportService and then emits the matching signal. The actual work is left to whoever is
 * connected to those signals. Whether a tray exists can be overridden through a process-wide
 * handler, so tests need not depend on the desktop.
 */
#include "shell/UiSystemTray.h"

#include <QAction>
#include <QIcon>

#include "server/reports/ReportService.h"
#include "widgets/UiMenu.h"

namespace {
// A function-local static, so the handler exists before its first use and is shared by every
// caller in the process.
UiSystemTray::AvailableHandler& Available() {
  static UiSystemTray::AvailableHandler handler;
  return handler;
}
}  // namespace

UiSystemTray::UiSystemTray(QObject* parent) : QSystemTrayIcon(parent) {
  setIcon(QIcon(QStringLiteral(":/ID_APP_TRAY_ICON")));

  // Created without a parent and deleted in the destructor. The actions are children of the menu
  // and are deleted with it.
  menu_ = new UiMenu(nullptr);
  open_action_ = new QAction(QIcon(QStringLiteral(":/ID_ICON_TRAY_HOME")), QString(), menu_);
  start_action_ = new QAction(QIcon(QStringLiteral(":/ID_ICON_TRAY_START")), QString(), menu_);
  pause_action_ = new QAction(QIcon(QStringLiteral(":/ID_ICON_TRAY_PAUSE")), QString(), menu_);
  update_action_ = new QAction(QIcon(QStringLiteral(":/ID_ICON_TRAY_UPDATE")), QString(), menu_);
  exit_action_ = new QAction(QIcon(QStringLiteral(":/ID_ICON_TRAY_EXIT")), QString(), menu_);
  menu_->addAction(open_action_);
  menu_->addAction(start_action_);
  menu_->addAction(pause_action_);
  menu_->addAction(update_action_);
  menu_->addSeparator();
  menu_->addAction(exit_action_);

  connect(open_action_, &QAction::triggered, this, &UiSystemTray::sltOpenMain);
  connect(update_action_, &QAction::triggered, this, &UiSystemTray::sltUpdate);
  connect(start_action_, &QAction::triggered, this, &UiSystemTray::sltStartAll);
  connect(pause_action_, &QAction::triggered, this, &UiSystemTray::sltPauseAll);
  connect(exit_action_, &QAction::triggered, this, &UiSystemTray::sltExit);

  setContextMenu(menu_);

  // Texts are set through tr once the actions exist, so they come from the translation loaded at
  // construction.
  open_action_->setText(tr("open MainWindow"));
  start_action_->setText(tr("start all"));
  pause_action_->setText(tr("pause all"));
  update_action_->setText(tr("check update"));
  exit_action_->setText(tr("exit"));

  menu_->setStyleSheet(QStringLiteral(
      "QMenu{background:#ffffff;border:1px solid #ccd0d7;border-radius:4px;font-size:12px;"
      "padding:4px 0px;}QMenu::item{width:87px;font-size:12px;background:#ffffff;"
      "color:#222222;padding:7px 0px 7px 33px;}QMenu::item:selected{width:120px;height:34px;"
      "background:#e5e9ef;padding:7px 0px 7px 33px;}QMenu::separator{height:1px;"
      "background-color:#e5e9ef;}QMenu::icon{height:16px;width:14px;background:transparent;"
      "padding-left:20px;}"));
}

// The menu has no parent: the icon does not own its context menu.
UiSystemTray::~UiSystemTray() { delete menu_; }

bool UiSystemTray::IsAvailable() {
  // A handler set for testing decides instead of the platform; an empty handler falls back to Qt's
  // own check.
  if (Available()) return Available()();
  return QSystemTrayIcon::isSystemTrayAvailable();
}

void UiSystemTray::SetAvailableForTesting(AvailableHandler handler) {
  // Passing an empty handler restores the platform check for every later call.
  Available() = std::move(handler);
}

// Each slot records its own event name with an empty second argument and then emits. The tray
// itself opens, starts, pauses, updates and exits nothing.
void UiSystemTray::sltOpenMain() {
  ReportService::GetInstance()->AddRecord("uploadtool_minlist_main", "");
  emit sigOpenMain();
}

void UiSystemTray::sltStartAll() {
  ReportService::GetInstance()->AddRecord("uploadtool_minlist_all_start", "");
  emit sigStartAll();
}

void UiSystemTray::sltPauseAll() {
  ReportService::GetInstance()->AddRecord("uploadtool_minlist_all_pause", "");
  emit sigPauseAll();
}

void UiSystemTray::sltUpdate() {
  ReportService::GetInstance()->AddRecord("uploadtool_minlist_update", "");
  emit sigUpdate();
}

void UiSystemTray::sltExit() {
  ReportService::GetInstance()->AddRecord("uploadtool_minlist_quit", "");
  emit sigExit();
}
