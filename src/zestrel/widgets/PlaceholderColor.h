// Keeps a text input's placeholder in the hint colour. A style sheet that
// gives an input a text colour ("color:#222222") also gives that colour to
// its placeholder, which then looks like typed text; every time the input's
// style sheet is applied again (a new look, a focus rule) the palette is
// rebuilt, so the colour is put back after each change.
#pragma once

#include <QColor>
#include <QObject>

class QWidget;

class PlaceholderColor : public QObject {
 public:
  // Gives `input` (a QLineEdit or QTextEdit) the placeholder colour `color`
  // for the rest of its life.
  static void Keep(QWidget* input, const QColor& color);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  PlaceholderColor(QWidget* input, const QColor& color);
  void Apply();

  QWidget* input_;
  QColor color_;
};
