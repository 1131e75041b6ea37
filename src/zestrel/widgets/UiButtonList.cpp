/*
 * A pager row of previous and next buttons, numbered slots and two ellipsis labels. LayOut
 * rebuilds it for a page: it hides everything, shows the arrows and ellipses needed, numbers slots
 * through PutNumber, styles the current page and fixes the width to the items shown. Each click
 * lays out again and emits sigBtnPressed.
 */
#include "widgets/UiButtonList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

const char kNormalStyle[] =
    "QPushButton{border:1px solid #ccd0d7;border-radius:5px;background:white;font:12px;color:#222222}"
    "QPushButton:hover{border:none; border-radius:5px;background:#ff709f;font:12px;color:white}";
const char kCurrentStyle[] =
    "QPushButton{border:1px solid #ff709f;border-radius:5px;background:#ff709f;font:12px;color:white}"
    "QPushButton:hover{border:none; border-radius:5px;background:#ff709f;font:12px;color:white}";
const char kEllipsisStyle[] =
    "QLabel{border:none;image:url(:/ID_ICON_ELLIPSIS);background-repeat:no-repeat;"
    "background-position:bottom;background-attachment:fixed;}";

}  // namespace

UiButtonList::UiButtonList(int page_count, QWidget* parent)
    : QWidget(parent), page_count_(page_count), current_page_(1) {
  setAttribute(Qt::WA_DeleteOnClose);
  setCursor(Qt::PointingHandCursor);

  auto make_arrow = [this](const QString& text) {
    auto* button = new QPushButton(this);
    button->setFixedSize(50, 30);
    button->setStyleSheet(QLatin1String(kNormalStyle));
    button->setContentsMargins(0, 0, 0, 0);
    button->setText(text);
    return button;
  };
  prev_ = make_arrow(tr("prePage"));
  next_ = make_arrow(tr("nextPage"));
  connect(prev_, &QPushButton::clicked, this, &UiButtonList::sltPrePage);
  connect(next_, &QPushButton::clicked, this, &UiButtonList::sltNextPage);
  prev_->hide();
  if (page_count_ <= 1) next_->hide();

  auto make_ellipsis = [this]() {
    auto* label = new QLabel(this);
    label->setFixedSize(20, 30);
    label->setStyleSheet(QLatin1String(kEllipsisStyle));
    label->setContentsMargins(0, 0, 0, 0);
    label->hide();
    return label;
  };
  left_ellipsis_ = make_ellipsis();
  right_ellipsis_ = make_ellipsis();

  for (auto& page : pages_) {
    page = new QPushButton(this);
    page->setFixedSize(30, 30);
    page->setStyleSheet(QLatin1String(kNormalStyle));
    page->setContentsMargins(0, 0, 0, 0);
    connect(page, &QPushButton::clicked, this, &UiButtonList::sltBtnClicked);
  }

  auto* layout = new QHBoxLayout(this);
  layout->setSpacing(5);
  layout->setContentsMargins(0, 0, 0, 0);
  const Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
  layout->addWidget(prev_, 0, align);
  layout->addWidget(pages_[0], 0, align);
  layout->addWidget(left_ellipsis_, 0, align);
  for (int slot = 1; slot <= 5; ++slot) layout->addWidget(pages_[slot], 0, align);
  layout->addWidget(right_ellipsis_, 0, align);
  layout->addWidget(pages_[6], 0, align);
  layout->addWidget(next_, 0, align);
  layout->addStretch(1);
  setFixedHeight(30);

  LayOut(1);
}

UiButtonList::~UiButtonList() = default;

// A shrunk count that falls below the current page moves to the last page; nothing is emitted.
void UiButtonList::SetPageCount(int count) {
  page_count_ = count;
  LayOut(std::min(current_page_, count));
}

// Returns to page 1 without emitting sigBtnPressed; with no pages nothing changes.
void UiButtonList::sltToFirstBtn() {
  if (page_count_ >= 1) LayOut(1);
}

void UiButtonList::sltPrePage() {
  // No bound check: LayOut hides the previous arrow on page 1 and the next arrow on the last page.
  LayOut(current_page_ - 1);
  emit sigBtnPressed(current_page_);
}

void UiButtonList::sltNextPage() {
  LayOut(current_page_ + 1);
  emit sigBtnPressed(current_page_);
}

void UiButtonList::sltBtnClicked() {
  auto* button = qobject_cast<QPushButton*>(sender());
  if (!button) return;
  // The page is read back from the label PutNumber gave the button.
  const int page = button->text().toInt();
  LayOut(page);
  emit sigBtnPressed(page);
}

int UiButtonList::PutNumber(int slot, int number) {
  // A slot already numbered in this layout keeps its number and adds no width.
  if (used_[slot]) return 0;
  QPushButton* button = pages_[slot];
  // Numbers below 100 get a 30 px button and others 40 px; the width returned adds the layout's 5
  // px spacing.
  button->setFixedWidth(number < 100 ? 30 : 40);
  button->setText(QString::number(number));
  button->show();
  used_[slot] = true;
  return number < 100 ? 35 : 45;
}

void UiButtonList::LayOut(int page) {
  current_page_ = page;
  const int count = page_count_;
  int width = 0;

  for (int slot = 0; slot < kSlots; ++slot) {
    used_[slot] = false;
    pages_[slot]->hide();
  }
  prev_->hide();
  next_->hide();
  left_ellipsis_->hide();
  right_ellipsis_->hide();

  if (page != 1) {
    prev_->show();
    width = 55;
  }
  if (page != count) {
    next_->show();
    width += 55;
  }

  // With few enough pages, page k goes in slot k-1 and no ellipsis shows.
  if (count <= kSlots) {
    for (int number = 1; number <= count; ++number) width += PutNumber(number - 1, number);
  } else {
    // With 20 pages, page 5 shows 1 ... 3 4 5 6 7 ... 20: from page 5 on, a gap opens after page
    // 1.
    if (page >= 5) {
      left_ellipsis_->show();
      width += 30;
    }
    if (count - page >= 4) {
      right_ellipsis_->show();
      width += 30;
    }
    // The first and last page always show; their two buttons count 70 px
    // together whatever the width of the last one.
    PutNumber(0, 1);
    PutNumber(6, count);
    width += 70;
    // Near the start, page 2 of 20 shows 1 2 3 4 5 ... 20, leaving slot 5 hidden.
    if (page <= 3) {
      for (int number = 2; number <= 5; ++number) {
        if (number < count) width += PutNumber(number - 1, number);
      }
    } else if (count - page <= 2) {
      // Near the end, slots 5 down to 2 take the four pages before the last: page 19 of 20 shows 1
      // ... 16 17 18 19 20.
      for (int k = 1; k <= 4; ++k) width += PutNumber(6 - k, count - k);
    } else {
      // Otherwise pages page-2 to page+2 fill slots 1 to 5, with the current page in slot 3.
      for (int k = -2; k <= 2; ++k) {
        const int number = page + k;
        if (number > 1 && number < count) width += PutNumber(3 + k, number);
      }
    }
  }

  for (int slot = 0; slot < kSlots; ++slot) {
    if (!used_[slot]) continue;
    const bool current = pages_[slot]->text().toInt() == page;
    pages_[slot]->setStyleSheet(QLatin1String(current ? kCurrentStyle : kNormalStyle));
  }
  // Fixed to the summed widths so the row is just as wide as what it shows.
  setFixedWidth(width);
}
