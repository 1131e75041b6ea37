/*
 * Gives an editor window its shared look. BuildEditorFrame sets the fixed size, flags and child
 * widgets once, and PaintEditorFrame fills the rounded white body on each paint.
 */
#include "editor/EditorFrame.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QWidget>

#include "widgets/RoundedShapes.h"

QPushButton* BuildEditorFrame(QWidget* window, int height, const QString& caption) {
  constexpr int kWidth = 630;
  window->setAutoFillBackground(true);
  window->setFixedSize(kWidth, height);
  // With Qt::Dialog set, a widget that has a parent becomes a separate window, and window modality
  // then blocks that parent's window.
  window->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  window->setWindowModality(Qt::WindowModal);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setAttribute(Qt::WA_QuitOnClose, false);  // never ends the client
  window->setAttribute(Qt::WA_TranslucentBackground);

  auto* title = new QLabel(caption, window);
  title->setGeometry(20, 15, 90, 14);
  title->setStyleSheet(QStringLiteral("QLabel{border:none;font-size:14px;color:#222222;}"));

  auto* close_button = new QPushButton(window);
  // x 599 plus width 16 leaves 15 pixels to the 630-pixel right edge, matching the 15-pixel top
  // offset.
  close_button->setGeometry(599, 15, 16, 16);
  close_button->setStyleSheet(QStringLiteral(
      "QPushButton{border:none;background-image:url(:/ID_ICON_CLOSE3_NORMAL);"
      "background-position:center;background-repeat:no-repeat;}"
      "QPushButton:hover{background-image:url(:/ID_ICON_CLOSE3_HOVER);}"));

  auto* line = new QLabel(window);
  line->setGeometry(0, 42, kWidth, 1);
  line->setStyleSheet(QStringLiteral("QLabel{border:none;border-bottom:1px solid #e5e9ef;}"));
  return close_button;
}

void PaintEditorFrame(QWidget* window) {
  QPainter painter(window);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  // The translucent background leaves the corners outside the 4-pixel radius unpainted, so they
  // show through.
  painter.fillPath(RoundRectPath(QRectF(window->rect()), 4, 4), Qt::white);
}
