#include "widgets/UiScrollBar.h"

namespace {

// The arrow buttons are styled away as well: given no size, they would still
// be drawn as small bevelled boxes at both ends of the bar.
const char kStyle[] =
    "QScrollBar:vertical{border:none;}QScrollBar:vertical{width:8px;border:none;margin:0px,0px,0px,0px;"
    "padding-top:0px;padding-bottom:0px;}QScrollBar::handle:vertical{background:#AFAFAF;border:none;"
    "border-radius:3px;min-height:20px;max-height:180px}QScrollBar::handle:vertical:hover{"
    "background:#BFBFBF;border:none;}QScrollBar::up-arrow:vertical{width:0px;height:0px;border:none;}"
    "QScrollBar::down-arrow:vertical{width:0px;height:0px;border:none;}"
    "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0px;border:none;}";

}  // namespace

UiScrollBar::UiScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {
  setStyleSheet(QLatin1String(kStyle));
}

UiScrollBar::~UiScrollBar() = default;
