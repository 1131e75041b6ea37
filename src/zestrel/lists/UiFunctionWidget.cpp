/*
 * Builds every control of the strip once, at fixed geometry, and forwards each click or search
 * event as a signal of the strip. SetFunctionMode afterwards only shows and hides controls.
 * Controls that share a spot are never visible in the same mode: add and back at x 20, start and
 * search at x 120, and the shutdown box and refresh on the right. The background is one resource
 * picture, scaled over the whole widget at each paint.
 */
#include "lists/UiFunctionWidget.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include "lists/UiSearchLineEdit.h"

namespace {

// The bar's image buttons: one picture each for normal, hover and disabled.
QString ButtonStyle(const char* normal, const char* hover, const char* disabled) {
  // The arguments fill %1, %2 and %3 in order: the normal, hover and disabled pictures. Without
  // background-position, the picture sits top-left, and padding-left moves the text 12 px right.
  // Disabled buttons also get a lighter text colour.
  return QStringLiteral(
             "QPushButton{border:none;background-image:url(%1);background-repeat:no-repeat;"
             "font-size:12px;padding-left:12px;color:#6d757a}"
             "QPushButton:hover{border:none;background-image:url(%2);background-repeat:no-repeat;"
             "font-size:12px;padding-left:12px;color:#6d757a}"
             "QPushButton:disabled{border:none;background-image:url(%3);"
             "background-repeat:no-repeat;font-size:12px;padding-left:12px;color:#e4e5e7}")
      .arg(QLatin1String(normal), QLatin1String(hover), QLatin1String(disabled));
}

}  // namespace

UiFunctionWidget::UiFunctionWidget(QWidget* parent) : QWidget(parent) {
  add_button_ = new QPushButton(tr("add video"), this);
  add_button_->setGeometry(20, 11, 90, 29);
  add_button_->setStyleSheet(
      ButtonStyle(":/ID_BTN_ADD_NORMAL", ":/ID_BTN_ADD_HOVER", ":/ID_BTN_ADD_DISABLE"));
  // Signal-to-signal connection: a click re-emits as sigAddWidget with no handling here.
  connect(add_button_, &QPushButton::clicked, this, &UiFunctionWidget::sigAddWidget);

  start_button_ = new QPushButton(tr("all start"), this);
  start_button_->setGeometry(120, 11, 90, 29);
  start_button_->setStyleSheet(
      ButtonStyle(":/ID_BTN_START_NORMAL", ":/ID_BTN_START_HOVER", ":/ID_BTN_START_DISABLED"));
  connect(start_button_, &QPushButton::clicked, this, &UiFunctionWidget::sigStartAll);

  pause_button_ = new QPushButton(tr("all pause"), this);
  pause_button_->setGeometry(220, 11, 90, 29);
  pause_button_->setStyleSheet(
      ButtonStyle(":/ID_BTN_PAUSE_NORMAL", ":/ID_BTN_PAUSE_HOVER", ":/ID_BTN_PAUSE_DISABLED"));
  connect(pause_button_, &QPushButton::clicked, this, &UiFunctionWidget::sigPauseAll);

  search_box_ = new UiSearchLineEdit(this);
  // Shares x 120 with the start button. Start shows only in mode 0 and the search box only in mode
  // 1.
  search_box_->setGeometry(120, 11, 175, 29);
  search_box_->SetFixedSize(175, 29);
  search_box_->SetStyle(QString(), QString());
  connect(search_box_, &UiSearchLineEdit::sigBtnClicked, this, &UiFunctionWidget::sigSearch);
  connect(search_box_, &UiSearchLineEdit::sigShowAll, this, &UiFunctionWidget::sigShowAll);
  search_box_->hide();

  refresh_button_ = new QPushButton(tr("refresh"), this);
  // Overlaps the shutdown box's area, which is visible only in mode 0 while refresh shows only in
  // mode 1.
  refresh_button_->setGeometry(760, 11, 70, 29);
  refresh_button_->setStyleSheet(ButtonStyle(
      ":/ID_BTN_REFRESH_NORMAL", ":/ID_BTN_REFRESH_HOVER", ":/ID_BTN_REFRESH_DISABLED"));
  connect(refresh_button_, &QPushButton::clicked, this, &UiFunctionWidget::sigRefresh);
  refresh_button_->hide();

  back_button_ = new QPushButton(this);
  // Same spot as the add button, which mode 2 hides.
  back_button_->setGeometry(20, 11, 30, 29);
  back_button_->setStyleSheet(QStringLiteral(
      "QPushButton{border:none;background-image:url(:/ID_BACK_NORMAL);"
      "background-repeat:no-repeat;background-position: center}"
      "QPushButton:hover{border:none;background-image:url(:/ID_BACK_HOVER);"
      "background-repeat:no-repeat;background-position: center}"
      "QPushButton:disabled{border:none;background-image:url(:/ID_BACK_DISABLED);"
      "background-repeat:no-repeat;background-position: center}"));
  connect(back_button_, &QPushButton::clicked, this, &UiFunctionWidget::sigReturn);
  back_button_->hide();

  // The breadcrumb text is a fixed string, not passed through tr, so it does not change with the
  // translation.
  crumb_button_ = new QPushButton(QString::fromUtf8("已投稿 >"), this);
  crumb_button_->setGeometry(65, 20, 48, 12);
  crumb_button_->setStyleSheet(QStringLiteral(
      "QPushButton{border:none;font-size:12px;color:#99a2aa}"
      "QPushButton:hover{border:none;font-size:12px;color:#f25d8e}"));
  crumb_button_->hide();

  crumb_label_ = new QLabel(QString::fromUtf8("稿件详情"), this);
  crumb_label_->setGeometry(118, 20, 50, 12);
  crumb_label_->setStyleSheet(
      QStringLiteral("QLabel{border:none;font-size:12px;color:#222222}"));
  crumb_label_->hide();

  shutdown_box_ = new QCheckBox(tr("auto shutdown"), this);
  shutdown_box_->setGeometry(650, 14, 178, 20);
  shutdown_box_->setStyleSheet(QStringLiteral(
      "QCheckBox{color:#222222;font-size:12px;}QCheckBox::indicator{width:20px;height:20px;}"
      "QCheckBox::indicator::unchecked{image:url(:/ID_CHECKBOX_NORMAL);}"
      "QCheckBox::indicator::checked{image:url(:/ID_CHECKBOX_SELECTED)}"));
  shutdown_box_->setChecked(false);
}

UiFunctionWidget::~UiFunctionWidget() = default;

void UiFunctionWidget::SetFunctionMode(int mode) {
  // Any other value returns early and leaves the current visibility as it is. For example, mode 1
  // shows add, search and refresh and hides the rest.
  if (mode < 0 || mode > 2) return;
  const bool uploading = mode == 0;
  const bool submitted = mode == 1;
  const bool details = mode == 2;
  add_button_->setVisible(uploading || submitted);
  start_button_->setVisible(uploading);
  pause_button_->setVisible(uploading);
  shutdown_box_->setVisible(uploading);
  search_box_->setVisible(submitted);
  refresh_button_->setVisible(submitted);
  back_button_->setVisible(details);
  crumb_button_->setVisible(details);
  crumb_label_->setVisible(details);
}

// The index is used as the mode unchanged.
void UiFunctionWidget::sltSwichFunction(int index) { SetFunctionMode(index); }

bool UiFunctionWidget::IsAutoShutdown() const { return shutdown_box_->isChecked(); }

// Only start and pause are affected. The shutdown box and add button keep their state.
void UiFunctionWidget::SetStartPauseDisabled(bool disabled) {
  start_button_->setDisabled(disabled);
  pause_button_->setDisabled(disabled);
}

void UiFunctionWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The picture is loaded from resources on every paint and stretched to the widget's rectangle.
  painter.drawPixmap(rect(), QPixmap(QStringLiteral(":/ID_RIGHT_TOP")));
}
