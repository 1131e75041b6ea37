/*
 * Builds a frameless, window-modal settings panel at fixed positions and fills its controls from
 * the profile. It writes the profile again from the controls whenever the user picks a count or
 * clicks a box. The dark mask is a separate dialog created over the same parent. This widget shows
 * the mask and closes it both on close and on deletion; the QPointer becomes null once the mask
 * has deleted itself. Rounded corners come from a translucent window background with a white
 * rounded rectangle painted over it.
 */
#include "shell/UiSettingDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QUrl>

#include "foundation/ClientInfo.h"
#include "foundation/Profile.h"
#include "server/transport/ServerSettings.h"
#include "widgets/CheckedConnect.h"
#include "widgets/MaskedDialog.h"
#include "widgets/RoundedShapes.h"
#include "widgets/UrlOpener.h"
#include "widgets/WindowPlacement.h"

namespace {

const char kSectionStyle[] = "QLabel{border:none;font-size:14px;color:#222222;}";
const char kTextStyle[] = "QLabel{border:none;font-size:12px;color:#222222;}";

// Style for the upload-count list and its popup, whose items are 34 px high and turn grey under
// the pointer.
const char kListStyle[] =
    "QComboBox{min-height:22px;border:1px solid #ccd0d7;background:white;color:#222222;"
    "border-radius:5px;font-size:12px;padding-left:10px;margin-bottom:4px;}"
    "QComboBox QAbstractItemView{outline:0px;width:63px;border:1px solid #ccd0d7;font-size:12px;"
    "background:white;border-radius:5px;padding:2px 0px;}"
    "QComboBox QAbstractItemView::item{height:34px;font-size:12px;background:white;"
    "selection-color:#f25d8e;color:#222222;padding-left:15px;}"
    "QComboBox QAbstractItemView::item:hover{height:34px;background:#e5e9ef;font-size:12px;}"
    "QComboBox::down-arrow{image:url(:/ID_ICON_DOWN3_NORMAL);margin-right:7px;}"
    "QComboBox::drop-down{border:none;}";

// Creates a label owned by parent. Most callers drop the returned pointer, because Qt deletes the
// label with the dialog.
QLabel* Label(QWidget* parent, const QString& text, const QRect& geometry, const char* style) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(geometry);
  label->setStyleSheet(QLatin1String(style));
  return label;
}

}  // namespace

UiSettingDialog::UiSettingDialog(QWidget* parent) : QWidget(parent) {
  // Made over the parent rather than over this widget, so it covers the main window and not the
  // settings.
  mask_ = new MaskedDialog(parent);
  setAutoFillBackground(true);
  setFixedSize(550, 532);
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_DeleteOnClose);
  // Closing the settings never ends the client.
  setAttribute(Qt::WA_QuitOnClose, false);
  setWindowModality(Qt::WindowModal);
  setAttribute(Qt::WA_TranslucentBackground);

  Label(this, tr("config"), QRect(20, 15, 30, 14), kSectionStyle);
  close_button_ = new QPushButton(this);
  close_button_->setGeometry(519, 15, 16, 16);
  close_button_->setCursor(Qt::PointingHandCursor);
  close_button_->setStyleSheet(QStringLiteral(
      "QPushButton{border:none;background-image:url(:/ID_ICON_CLOSE3_NORMAL);"
      "background-repeat:no-repeat;background-position:center;background-attachment:fixed;}"
      "QPushButton:hover{border:none;background-image:url(:/ID_ICON_CLOSE3_HOVER)}"));
  connect(close_button_, &QPushButton::clicked, this, &QWidget::close);
  Label(this, QString(), QRect(0, 42, 550, 1), "QLabel{border:none;border-bottom:1px solid #e5e9ef;}");

  Label(this, tr("task manage"), QRect(40, 73, 57, 14), kSectionStyle);
  Label(this, tr("upload count at the same time"), QRect(40, 105, 85, 14), kTextStyle);
  upload_count_ = new QComboBox(this);
  upload_count_->setGeometry(134, 99, 65, 24);
  // Entries run from "5" at index 0 down to "1" at index 4. Both the index arithmetic in
  // initViewData and the text read in sltSaveViewData depend on this order.
  for (const char* count : {"5", "4", "3", "2", "1"}) upload_count_->addItem(QLatin1String(count));
  upload_count_->setItemDelegate(new QStyledItemDelegate(upload_count_));
  upload_count_->setStyleSheet(QLatin1String(kListStyle));
  // activated is emitted only for choices the user makes, so setCurrentIndex in initViewData does
  // not trigger a save.
  connect(upload_count_, QOverload<int>::of(&QComboBox::activated), this,
          &UiSettingDialog::sltSaveViewData);
  ConnectIfPresent(upload_count_, "activated(int)", parent, "sltTaskNum(int)");

  Label(this, tr("config"), QRect(40, 147, 30, 14), kSectionStyle);
  auto box = [this](const QString& text, int y) {
    auto* check = new QCheckBox(text, this);
    check->setObjectName(QStringLiteral("SettingDlgCheckBox"));
    check->setGeometry(40, y, 215, 20);
    // clicked, unlike toggled, is not emitted by setChecked, so filling the boxes from the profile
    // writes nothing back.
    connect(check, &QCheckBox::clicked, this, &UiSettingDialog::sltSaveViewData);
    return check;
  };
  close_to_tray_ = box(tr("close to system tray"), 179);
  // Only a default for the moment before initViewData, which sets it from the profile.
  close_to_tray_->setChecked(true);
  remind_uploading_ = box(tr("remind me while quit with uploading"), 217);
  remind_unsubmitted_ = box(tr("remind me while quit without submit"), 255);
  remind_uploaded_ = box(tr("remind me when a video upload finished"), 293);
  remind_update_ = box(tr("remind me when a new version comes"), 331);

  update_button_ = new QPushButton(tr("check update"), this);
  update_button_->setGeometry(176, 329, 68, 24);
  update_button_->setCursor(Qt::PointingHandCursor);
  update_button_->setStyleSheet(QStringLiteral(
      "QPushButton{border:none;outline:none;background-image:url(:/ID_BTN_UPDATE_NORMAL);"
      "font-size:12px;color:#6d757a;}"
      "QPushButton:hover{border:none;background-image:url(:/ID_BTN_UPDATE_HOVER);}"));
  ConnectIfPresent(update_button_, "clicked()", parent, "sltUpdate()");

  Label(this, tr("about"), QRect(40, 381, 30, 14), kSectionStyle);
  // Shows the window title followed by "v" and the client version.
  Label(this,
        QString::fromUtf8(kWindowTitle) + QLatin1Char('v') + QLatin1String(kClientVersion),
        QRect(40, 413, 279, 14), kTextStyle);
  Label(this, tr("quorvane owns the copyright of this software"), QRect(40, 435, 279, 14),
        kTextStyle);
  Label(this, QStringLiteral("\u00a9 2026 quorvane. All rights reserved."),
        QRect(40, 457, 279, 16), kTextStyle);
  license_button_ = new QPushButton(tr("<quorvane user license>"), this);
  license_button_->setGeometry(40, 479, 122, 14);
  license_button_->setCursor(Qt::PointingHandCursor);
  QFont underlined = license_button_->font();
  underlined.setUnderline(true);
  license_button_->setFont(underlined);
  license_button_->setStyleSheet(QStringLiteral(
      "QPushButton{border:none;outline:none;font-size:12px;color:#222222;}"
      "QPushButton:hover{color:#f25d8e;}"));
  connect(license_button_, &QPushButton::clicked, this, &UiSettingDialog::sltShowLicense);

  // Runs last, once every control it fills exists.
  initViewData();
}

UiSettingDialog::~UiSettingDialog() {
  // Deleted without being closed: the mask goes too.
  if (mask_) mask_->close();
}

void UiSettingDialog::ShowWithMask() {
  // The mask is shown before the dialog, so the dialog lands above it.
  mask_->show();
  if (parentWidget()) CentreOverOwner(this, parentWidget());
  setVisible(true);
}

void UiSettingDialog::initViewData() {
  const ProfileViewData data = Profile::GetInstance()->GetViewData();
  // Turns the count into a list index by subtracting it from the maximum, after passing it through
  // ValidUploadCount. With a maximum of 5, a stored 3 gives index 2, which is the "3" entry.
  upload_count_->setCurrentIndex(ProfileViewData::kMaxUploadCount -
                                 ProfileViewData::ValidUploadCount(data.upload_count));
  close_to_tray_->setChecked(data.close_to_tray);
  remind_uploading_->setChecked(data.remind_with_uploading);
  remind_unsubmitted_->setChecked(data.remind_with_unsubmitted);
  remind_uploaded_->setChecked(data.remind_with_uploaded);
  remind_update_->setChecked(data.remind_update);
}

void UiSettingDialog::sltSaveViewData() {
  // Built fresh from every control, so each save writes all six fields, not only the one that
  // changed.
  ProfileViewData data;
  // The entry's text is the count itself; for example, "3" gives 3.
  data.upload_count = upload_count_->currentText().toInt();
  data.close_to_tray = close_to_tray_->isChecked();
  data.remind_with_uploading = remind_uploading_->isChecked();
  data.remind_with_unsubmitted = remind_unsubmitted_->isChecked();
  data.remind_with_uploaded = remind_uploaded_->isChecked();
  data.remind_update = remind_update_->isChecked();
  Profile::GetInstance()->SetViewData(data);
}

void UiSettingDialog::sltShowLicense() {
  // The address is built by AccountWebUrl from the current server settings and the licence path.
  UrlOpener::Open(
      QUrl(QString::fromStdString(ServerSettings::Current().AccountWebUrl("/register/licence"))));
}

void UiSettingDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  // Fills only a rounded rectangle with 4 px corners; the translucent background leaves the
  // corners see-through.
  painter.fillPath(RoundRectPath(QRectF(rect()), 4, 4), Qt::white);
}

void UiSettingDialog::closeEvent(QCloseEvent* event) {
  // Uncovers the main window as soon as the settings close. mask_ is null if the mask has already
  // gone.
  if (mask_) mask_->close();
  QWidget::closeEvent(event);
}
