// A stand-in for the main window as the owner of the settings and update
// dialogs: it records the requests those dialogs send to their owner.
#pragma once

#include <QWidget>

#include <vector>

class OwnerWindow : public QWidget {
  Q_OBJECT
 public:
  std::vector<int> task_nums;  // indexes given to sltTaskNum
  int update_checks = 0;
  int quits = 0;

 public slots:
  void sltTaskNum(int index) { task_nums.push_back(index); }
  void sltUpdate() { ++update_checks; }
  void sltDoExit() { ++quits; }
};
