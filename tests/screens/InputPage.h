// A page stand-in for pictures of the counted inputs: they connect to these
// slots of their parent by name.
#pragma once

#include <QWidget>

class InputPage : public QWidget {
  Q_OBJECT
 public slots:
  void sltTitErr(int) {}
  void sltDescErr(int) {}
};
