// One submitted archive as a list page shows it.
#pragma once

#include <QString>
#include <QtGlobal>

struct PresentationInfo {
  qint64 aid = -1;  // server archive id
  QString cover;    // address of the cover picture
  QString title;
  QString pubtime;
  int state = -1;   // review state code
};
