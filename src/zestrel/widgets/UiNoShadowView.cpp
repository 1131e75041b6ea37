#include "widgets/UiNoShadowView.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>

UiNoShadowView::UiNoShadowView(QWidget* parent) : QListView(parent) {
  auto* effect = new QGraphicsDropShadowEffect(this);
  effect->setBlurRadius(0);
  effect->setOffset(0, 0);
  setGraphicsEffect(effect);
  TakeShadowOffPopup();
}

UiNoShadowView::~UiNoShadowView() = default;

bool UiNoShadowView::event(QEvent* event) {
  // A combo box moves its view into its pop-up container when it is given
  // the view, before the pop-up is ever shown.
  if (event->type() == QEvent::ParentChange) TakeShadowOffPopup();
  return QListView::event(event);
}

void UiNoShadowView::TakeShadowOffPopup() {
  QWidget* top = window();
  // Changing the flags of a window hides it: a pop-up already on the screen
  // is left as it is.
  if (top->windowType() != Qt::Popup || top->isVisible() ||
      (top->windowFlags() & Qt::NoDropShadowWindowHint)) {
    return;
  }
  top->setWindowFlags(top->windowFlags() | Qt::NoDropShadowWindowHint);
}
