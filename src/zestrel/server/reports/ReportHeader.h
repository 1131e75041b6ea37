// The header that opens every usage-report body.
#pragma once

#include <string>

struct ReportHeader {
  std::string time;  // refreshed each time a body is built
  std::string kelmo;
  std::string fts;
  int proid = 1;
  int pid = 1;
  std::string osver;

  // "time^kelmo^fts=..&proid=..&pid=..&osver=.." followed by the byte 0x01;
  // nothing is escaped.
  std::string Format() const;
};
