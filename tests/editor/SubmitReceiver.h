// A top-level window standing in for the main window: it receives the
// editor's submissions by name, as the main window does.
#pragma once

#include <QWidget>

#include <vector>

#include "foundation/ugcInfo.h"

class SubmitReceiver : public QWidget {
  Q_OBJECT
 public:
  std::vector<qint64> ids;
  std::vector<ugcInfo> records;

 public slots:
  void sltSubmit(qint64 id) { ids.push_back(id); }
  void sltSubmit(ugcInfo info) { records.push_back(info); }
};
