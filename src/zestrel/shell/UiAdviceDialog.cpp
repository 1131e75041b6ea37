/*
 * Builds the feedback dialog's body in one vertical layout and hands it to the base dialog through
 * AddContent. The layout holds a hint label, a read-only address field joined to a copy button, an
 * underlined link and a close button. The copy button puts the address on the clipboard and shows
 * a toast. The link starts at most one UploadLogFileTask at a time, tracked by a function-local
 * weak pointer shared by every instance. The task's messages come back through
 * HandleWindowMessage, which toasts the upload's result and stops the task.
 */
#include "shell/UiAdviceDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "server/transport/ServerSettings.h"
#include "server/tasks/TaskMessages.h"
#include "server/endpoints/UploadLogFileTask.h"
#include "widgets/UiTransparentInformDialog.h"

namespace {

// The narrowest the address field gets, in pixels, and its first fixed size.
constexpr int kAddressWidth = 151;
// The dialog's 366 px less its frame, margins and the 41 px copy button.
constexpr int kAddressMaxWidth = 366 - 10 - 30 - 41;
// Around the text: the 12 px left padding, the left border, the edit's own
// 2 px on each side and the caret.
constexpr int kAddressChrome = 12 + 1 + 2 * 2 + 2;

// The upload the link started last; expired once its task has ended.
std::weak_ptr<UploadLogFileTask>& RunningUpload() {
  // A weak pointer keeps no task alive: it expires by itself once no shared_ptr owns the task.
  static std::weak_ptr<UploadLogFileTask> upload;
  return upload;
}

}  // namespace

UiAdviceDialog::UiAdviceDialog(QWidget* parent) : UiBaseDialog(parent) {
  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(15, 34, 15, 35);
  layout->setSpacing(0);

  auto* advice = new QLabel(tr("you can send your advice to"), body);
  advice->setStyleSheet(QStringLiteral("QLabel{font-size:14px;color:#222222;}"));
  layout->addWidget(advice, 0, Qt::AlignHCenter);
  layout->addSpacing(5);

  auto* address_row = new QHBoxLayout;
  address_row->setContentsMargins(0, 0, 0, 0);
  address_row->setSpacing(0);
  address_edit_ = new QLineEdit(body);
  address_edit_->setFixedSize(kAddressWidth, 24);
  address_edit_->setReadOnly(true);
  address_edit_->setContextMenuPolicy(Qt::NoContextMenu);
  address_edit_->setText(QString::fromStdString(ServerSettings::Current().feedback_address));
  address_edit_->setCursorPosition(0);  // a long address shows its start
  address_edit_->setStyleSheet(QStringLiteral(
      "QLineEdit{border:1px solid #ccd0d7;border-right:none;border-top-left-radius:4px;"
      "border-bottom-left-radius:4px;color:#f25d8e;background:transparent;font-size:12px;"
      "padding-left:12px;}"));
  // 151 px holds a short address; a longer one widens the field, up to the
  // room beside the copy button, so that the address shows whole.
  address_edit_->ensurePolished();
  // The style sheet's font counts only once the field is polished, so the text is measured with
  // the font it is drawn in. For example, text 100 px wide gives 119, raised to 151; 140 px gives
  // 159, kept; 300 px gives 319, cut to 285.
  const int address_width = address_edit_->fontMetrics().horizontalAdvance(address_edit_->text()) +
                            kAddressChrome;
  address_edit_->setFixedWidth(std::clamp(address_width, kAddressWidth, kAddressMaxWidth));
  address_row->addWidget(address_edit_);
  copy_button_ = new QPushButton(tr("copy"), body);
  copy_button_->setFixedSize(41, 24);
  copy_button_->setCursor(Qt::PointingHandCursor);
  copy_button_->setStyleSheet(QStringLiteral(
      "QPushButton{border:none;border-top-right-radius:4px;border-bottom-right-radius:4px;"
      "background-image:url(:/ID_BTN_COPY_NORMAL);color:#ffffff;font-size:12px;}"
      "QPushButton:hover{background-image:url(:/ID_BTN_COPY_HOVER);}"));
  connect(copy_button_, &QPushButton::clicked, this, &UiAdviceDialog::sltCopyToClipBoard);
  address_row->addWidget(copy_button_);
  layout->addLayout(address_row);
  // Centres the address field and copy button as one row, so they stay joined.
  layout->setAlignment(address_row, Qt::AlignHCenter);

  auto* log_row = new QHBoxLayout;
  log_row->setContentsMargins(0, 0, 0, 0);
  log_row->setSpacing(0);
  auto* or_label = new QLabel(QStringLiteral("或"), body);
  or_label->setFixedSize(20, 24);
  or_label->setStyleSheet(QStringLiteral("QLabel{font-size:12px;color:#222222;}"));
  log_row->addWidget(or_label);
  log_link_ = new QPushButton(QStringLiteral("点我发送错误日志"), body);
  log_link_->setFixedSize(120, 24);
  log_link_->setCursor(Qt::PointingHandCursor);
  QFont underlined = log_link_->font();
  underlined.setUnderline(true);
  log_link_->setFont(underlined);
  log_link_->setStyleSheet(QStringLiteral(
      "QPushButton{border:none;outline:none;font-size:12px;color:#222222;}"
      "QPushButton:hover{color:#f25d8e;}"));
  connect(log_link_, &QPushButton::clicked, this, &UiAdviceDialog::sltFeedBack);
  log_row->addWidget(log_link_);
  layout->addLayout(log_row);
  layout->setAlignment(log_row, Qt::AlignHCenter);
  layout->addSpacing(6);

  see_button_ = new QPushButton(tr("I see"), body);
  see_button_->setFixedSize(100, 30);
  see_button_->setCursor(Qt::PointingHandCursor);
  see_button_->setStyleSheet(QStringLiteral(
      "QPushButton{border:none;border-radius:4px;background-image:url(:/ID_BTN_OK_NORMAL);"
      "color:#ffffff;font-size:14px;}"
      "QPushButton:hover{background-image:url(:/ID_BTN_OK_HOVER);}"));
  connect(see_button_, &QPushButton::clicked, this, &QWidget::close);
  layout->addWidget(see_button_, 0, Qt::AlignHCenter | Qt::AlignBottom);

  AddContent(body);
}

UiAdviceDialog::~UiAdviceDialog() = default;

// Static, so a dialog opened later still sees an upload that an earlier one started.
bool UiAdviceDialog::LogUploadRunning() { return !RunningUpload().expired(); }

void UiAdviceDialog::Toast(const QString& text, int width) {
  UiTransparentInformDialog::Show(this, text, width);
}

void UiAdviceDialog::sltCopyToClipBoard() {
  QClipboard* clipboard = QApplication::clipboard();
  clipboard->clear();
  clipboard->setText(address_edit_->text());
  Toast(tr("has copyed to clipboard"), 180);
}

void UiAdviceDialog::sltFeedBack() {
  // A click while the upload runs does nothing, not even a toast.
  if (LogUploadRunning()) return;
  RunningUpload() = StartTask<UploadLogFileTask>(MessageHandle(), std::string("user feedback"));
}

bool UiAdviceDialog::HandleWindowMessage(UINT message, WPARAM, LPARAM lparam, LRESULT* result) {
  // Only the upload and feedback-add messages are handled here; any other returns false as
  // unhandled.
  if (message != WM_TASK_UPLOAD_LOG_FILE && message != WM_TASK_FEEDBACK_ADD) return false;
  Task* task = Task::FromLParam(lparam);
  // Only the upload's message gives a toast; a feedback-add message only stops its task.
  if (message == WM_TASK_UPLOAD_LOG_FILE && task) {
    const bool sent = static_cast<UploadLogFileTask*>(task)->sent();
    Toast(sent ? tr("the log has been sent") : tr("fail to send the log, pls retry"), 220);
  }
  // The task named by either message is told to stop, whether or not a toast was shown.
  if (task) task->StopSoon();
  *result = 0;
  return true;
}
