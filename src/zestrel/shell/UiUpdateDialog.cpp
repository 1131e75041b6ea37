/*
 * Builds the update dialog's notes, version line and two buttons, and checks the installer away
 * from the GUI thread. sltGoUpdate marks the dialog busy and hands copies of the installer path,
 * publisher key and data folder to a pool thread. The outcome is posted back to the application's
 * thread, where a refused installer is discarded and a trusted copy is run and then removed.
 * Either way, AfterInstaller clears the busy state, and for a forced update it asks to quit
 * through QuitForUpdate, which closeEvent also calls.
 */
#include "shell/UiUpdateDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMetaMethod>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>
#include <QVBoxLayout>

#include "foundation/ClientInfo.h"
#include "foundation/DataDir.h"
#include "platform/Logging.h"
#include "server/update/InstallerTrust.h"
#include "server/transport/ServerSettings.h"
#include "widgets/ImageButtonStyle.h"
#include "shell/InstallerRunner.h"

UiUpdateDialog::UiUpdateDialog(QWidget* parent) : UiBaseDialog(parent) {
  auto* content = new QWidget(this);
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(25, 26, 25, 35);
  layout->setSpacing(0);

  notes_layout_ = new QVBoxLayout;
  notes_layout_->setContentsMargins(0, 0, 0, 0);
  notes_layout_->setSpacing(4);
  layout->addLayout(notes_layout_);
  layout->addSpacing(14);

  auto* version = new QLabel(tr("current version") + QLatin1String(kClientVersion), content);
  version->setStyleSheet(QStringLiteral("QLabel{font-size:12px;color:#99a2aa;margin-left:11px;}"));
  layout->addWidget(version);
  layout->addSpacing(27);

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->setSpacing(15);
  buttons->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
  update_button_ = new QPushButton(tr("Go to update"), content);
  update_button_->setFixedSize(88, 30);
  update_button_->setStyleSheet(
      ImageButtonStyle(":/ID_BTN_CONFIRM_NORMAL", ":/ID_BTN_CONFIRM_HOVER", "#ffffff"));
  connect(update_button_, &QPushButton::clicked, this, &UiUpdateDialog::sltGoUpdate);
  buttons->addWidget(update_button_);
  ignore_button_ = new QPushButton(tr("Ignore it"), content);
  ignore_button_->setFixedSize(88, 30);
  ignore_button_->setStyleSheet(
      ImageButtonStyle(":/ID_BTN_CANCEL_NORMAL", ":/ID_BTN_CANCEL_HOVER", "#6d757a"));
  connect(ignore_button_, &QPushButton::clicked, this, &QWidget::close);
  buttons->addWidget(ignore_button_);
  layout->addLayout(buttons);

  AddContent(content);
}

UiUpdateDialog::~UiUpdateDialog() = default;

// Each call appends one row per feature, a dot and a plain-text label, below any rows already
// there.
void UiUpdateDialog::SetUpdateInfo(const updateInfo& info) {
  info_ = info;
  SetTitle(QString::fromStdString(info_.version) + tr("has published"));
  for (const std::wstring& feature : info_.feature) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* dot = new QPushButton(this);
    dot->setFixedSize(6, 6);
    dot->setFlat(true);
    dot->setIcon(QIcon(QStringLiteral(":/ID_ICON_DOT")));
    dot->setStyleSheet(QStringLiteral("QPushButton{border:none;}"));
    row->addWidget(dot);
    auto* text = new QLabel(this);
    text->setTextFormat(Qt::PlainText);  // the server's text, never markup
    text->setText(QString::fromStdWString(feature));
    text->setStyleSheet(QStringLiteral("QLabel{font-size:12px;color:#222222;}"));
    row->addWidget(text);
    notes_layout_->addLayout(row);
  }
}

// Disables all three ways out; closeEvent refuses on the same flag.
void UiUpdateDialog::SetBusy(bool busy) {
  busy_ = busy;
  update_button_->setEnabled(!busy);
  ignore_button_->setEnabled(!busy);
  CloseButton()->setEnabled(!busy);
}

void UiUpdateDialog::sltGoUpdate() {
  if (busy_) return;
  SetBusy(true);
  const QString installer = QString::fromStdString(info_.exeurl);
  const std::string key = ServerSettings::Current().publisher_key;
  const QString root = GetDataDir();
  // The dialog may be destroyed before the work ends. The QPointer is then null, and the callbacks
  // skip AfterInstaller.
  QPointer<UiUpdateDialog> self(this);
  // Reading and checking a large file takes a while: not on the GUI thread.
  QThreadPool::globalInstance()->start([self, installer, key, root] {
    const InstallerTrust::Prepared prepared = InstallerTrust::PrepareCopy(installer, key, root);
    // Posting to qApp as a queued call runs the result on the application's thread, where widgets
    // may be touched.
    QMetaObject::invokeMethod(qApp, [self, installer, prepared] {
      if (prepared.result != InstallerTrust::Result::kTrusted) {
        LOG(WARNING) << "the installer is not run: " << InstallerTrust::Describe(prepared.result);
        // The next update check downloads it again.
        InstallerTrust::Discard(installer);
        if (self) self->AfterInstaller();
        return;
      }
      LOG(INFO) << "run the installer";
      // The copy is removed whatever the installer reports, and only then does the dialog leave
      // its busy state.
      InstallerRunner::Run(prepared.copy, [self, prepared](bool) {
        InstallerTrust::RemoveCopy(prepared);
        if (self) self->AfterInstaller();
      });
    }, Qt::QueuedConnection);
  });
}

void UiUpdateDialog::AfterInstaller() {
  SetBusy(false);
  if (info_.forced) QuitForUpdate();
}

// Runs once only. After AfterInstaller quits, closeAllWindows closes this dialog too, and its
// closeEvent, no longer busy, calls here again and returns at once.
void UiUpdateDialog::QuitForUpdate() {
  if (quit_requested_) return;
  quit_requested_ = true;
  // A connected owner handles the exit; only without one does the dialog close every window and
  // end the event loop with code 0.
  if (isSignalConnected(QMetaMethod::fromSignal(&UiUpdateDialog::sigQuitForUpdate))) {
    emit sigQuitForUpdate();
    return;
  }
  QApplication::closeAllWindows();
  QCoreApplication::exit(0);
}

void UiUpdateDialog::closeEvent(QCloseEvent* event) {
  if (busy_) {
    event->ignore();
    return;
  }
  event->accept();
  if (info_.forced) QuitForUpdate();
}
