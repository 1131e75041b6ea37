/*
 * Builds one top-aligned column: a 145-pixel gap, the one-line text, a 20-pixel gap and a 200 by
 * 150 picture, with a stretch below holding both at the top.
 */
#include "lists/UiSearchFailedPage.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

const char kTextStyle[] = "QLabel{border:none;background:transparent;color:#222222;font:12px;}";

}  // namespace

UiSearchFailedPage::UiSearchFailedPage(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  text_label_ = new QLabel(tr("we can't find such a video"), this);
  text_label_->setStyleSheet(QLatin1String(kTextStyle));
  text_label_->setFixedHeight(15);
  auto* picture = new QLabel(this);
  // The picture label has no content, so its fixed size is what lets the background image show.
  picture->setFixedSize(200, 150);
  picture->setStyleSheet(QStringLiteral("QLabel{background-image:url(:/ID_SEARCH_FAILED)}"));
  layout->addSpacing(145);
  layout->addWidget(text_label_, 0, Qt::AlignHCenter | Qt::AlignTop);
  layout->addSpacing(20);
  layout->addWidget(picture, 0, Qt::AlignHCenter | Qt::AlignTop);
  layout->addStretch();
}

UiSearchFailedPage::~UiSearchFailedPage() = default;
