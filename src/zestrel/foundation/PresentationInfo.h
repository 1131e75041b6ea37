// One submitted archive as a list page shows it.
#pragma once

#include <QString>

struct PresentationInfo {
  int aid = -1;
  QString cover;    // address of the cover picture
  QString title;
  QString pubtime;
  int state = -1;   // review state code
};
