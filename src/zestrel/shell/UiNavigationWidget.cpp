/*
 * Builds a two-entry navigation column, 170 px wide, with the items stacked 50 px apart. Every
 * path that selects one item clears the other before emitting sigSelected. Clicks come through one
 * shared slot that tells the items apart by sender(). The login and logout slots enable or disable
 * the uploaded entry.
 */
#include "shell/UiNavigationWidget.h"

#include <QPainter>
#include <QPixmap>

#include "foundation/LoggedOutFlag.h"
#include "shell/UiNavigationItem.h"

UiNavigationWidget::UiNavigationWidget(QWidget* parent) : QWidget(parent) {
  setCursor(Qt::ArrowCursor);

  uploading_ = new UiNavigationItem(this);
  uploading_->setGeometry(0, 0, 170, 50);
  uploading_->SetIcons(QStringLiteral(":/ID_ICON_UPLOADED_NORMAL"),
                       QStringLiteral(":/ID_ICON_UPLOADED_HOVER"));
  uploading_->setText(tr("uploading"));
  // Starts on uploading without emitting, so the owner is not told of this first choice.
  uploading_->SetSelected(true);
  connect(uploading_, &QPushButton::clicked, this, &UiNavigationWidget::sltSelectItem);

  uploaded_ = new UiNavigationItem(this);
  uploaded_->setGeometry(0, 50, 170, 50);
  uploaded_->SetIcons(QStringLiteral(":/ID_ICON_COMPLETE_NORMAL"),
                      QStringLiteral(":/ID_ICON_COMPLETE_HOVER"));
  uploaded_->setText(tr("uploaded"));
  uploaded_->SetSelected(false);
  connect(uploaded_, &QPushButton::clicked, this, &UiNavigationWidget::sltSelectItem);
}

UiNavigationWidget::~UiNavigationWidget() = default;

void UiNavigationWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawPixmap(rect(), QPixmap(QStringLiteral(":/ID_BG_LEFT")));
}

void UiNavigationWidget::sltSelectItem() {
  if (LoggedOutFlag) return;
  auto* item = qobject_cast<UiNavigationItem*>(sender());
  // Clicking the entry already selected emits nothing. For example, a click on uploaded while
  // uploading is selected selects uploaded, clears uploading and emits 1.
  if (!item || (item != uploading_ && item != uploaded_) || item->IsSelected()) return;
  item->SetSelected(true);
  if (item == uploading_) {
    uploaded_->SetSelected(false);
    emit sigSelected(0);
  } else {
    uploading_->SetSelected(false);
    emit sigSelected(1);
  }
}

void UiNavigationWidget::sltGetLogin() { uploaded_->SetItemEnabled(true); }

// Emits 0 even when uploading was already selected, so the owner is always sent back to that page
// on logout.
void UiNavigationWidget::sltGetLogout() {
  uploaded_->SetItemEnabled(false);
  uploading_->SetSelected(true);
  uploaded_->SetSelected(false);
  emit sigSelected(0);
}

// Unlike a click, this ignores LoggedOutFlag and emits even when uploaded is already selected.
void UiNavigationWidget::sltToUploaded() {
  uploaded_->SetSelected(true);
  uploading_->SetSelected(false);
  emit sigSelected(3);
}

void UiNavigationWidget::SetCurrentItem(int index) {
  if (index == 0) {
    uploading_->SetSelected(true);
    uploaded_->SetSelected(false);
    emit sigSelected(0);
  } else if (index == 1) {
    uploaded_->SetSelected(true);
    uploading_->SetSelected(false);
    emit sigSelected(1);
  }
}
