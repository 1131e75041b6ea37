/*
 * Shows a looping loading animation centred near the top of an 850x640 transparent area.
 */
#include "lists/UiWaitingPage.h"

#include <QLabel>
#include <QMovie>

UiWaitingPage::UiWaitingPage(QWidget* parent) : QWidget(parent) {
  auto* backdrop = new QLabel(this);
  backdrop->setStyleSheet(QStringLiteral("QLabel{background:transparent;}"));
  backdrop->setGeometry(0, 0, 850, 640);
  animation_ = new QLabel(this);
  animation_->setGeometry(375, 170, 100, 100);
  animation_->setScaledContents(true);
  // Owned by the page and scaled to the label's 100x100.
  movie_ = new QMovie(QStringLiteral(":/ID_GIF_LOADING"), QByteArray(), this);
  movie_->setScaledSize(QSize(100, 100));
  animation_->setMovie(movie_);
  movie_->start();
}

UiWaitingPage::~UiWaitingPage() = default;
