/*
 * A borderless button used as an error line: red 12 px text aligned left beside the error icon, 15
 * px high.
 */
#include "widgets/UiErrorLabel.h"

#include <QIcon>

UiErrorLabel::UiErrorLabel(QWidget* parent) : QPushButton(parent) {
  setFixedHeight(15);
  setIcon(QIcon(QStringLiteral(":/ID_ICON_ERROR_NORMAL")));
  setStyleSheet(QStringLiteral(
      "QPushButton{border:none;color:#e50c0c;text-align:left;font-size:12px;}"));
}

UiErrorLabel::~UiErrorLabel() = default;

void UiErrorLabel::SetTopPadding(int padding) {
  // The whole sheet is set again because it replaces the constructor's sheet. For example, padding
  // 5 gives a height of 20.
  setStyleSheet(QStringLiteral("QPushButton{border:none;color:#e50c0c;text-align:left;"
                               "font-size:12px;padding-top:%1px}")
                    .arg(padding));
  setFixedHeight(padding + 15);
}
