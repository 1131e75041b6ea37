/*
 * Places a 62×55 picture and one line of text in a centred vertical column, starting 185 px from
 * the top. The stretch below keeps both near the top however tall the page is.
 */
#include "lists/UiLoadFailedPage.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

const char kTextStyle[] = "QLabel{border:none;background:transparent;color:#222222;font:12px;}";

}  // namespace

UiLoadFailedPage::UiLoadFailedPage(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* picture = new QLabel(this);
  picture->setFixedSize(62, 55);
  picture->setStyleSheet(QStringLiteral("QLabel{background-image:url(:/ID_LOAD_FAILED)}"));
  // TextLabel exposes this label, so its text can be replaced after construction.
  text_label_ = new QLabel(tr("load failed,please retry~"), this);
  text_label_->setStyleSheet(QLatin1String(kTextStyle));
  text_label_->setFixedHeight(15);
  layout->addSpacing(185);
  layout->addWidget(picture, 0, Qt::AlignHCenter | Qt::AlignTop);
  layout->addSpacing(12);
  layout->addWidget(text_label_, 0, Qt::AlignHCenter | Qt::AlignTop);
  layout->addStretch();
}

UiLoadFailedPage::~UiLoadFailedPage() = default;
