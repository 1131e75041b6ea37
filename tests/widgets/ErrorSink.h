// A page stand-in with the slots the text inputs connect to by name; it
// records every code it receives.
#pragma once

#include <QWidget>

#include <vector>

class ErrorSink : public QWidget {
  Q_OBJECT
 public:
  std::vector<int> title_codes;
  std::vector<int> desc_codes;

 public slots:
  void sltTitErr(int code) { title_codes.push_back(code); }
  void sltDescErr(int code) { desc_codes.push_back(code); }
};
