// One usage-report record and the time text the report body uses.
#pragma once

#include <string>

// Local time as "%d%02d%02d%2d%2d%2d" (year, month, day, hour, minute,
// second): month and day zero-padded, hour, minute and second padded with a
// blank, e.g. "20261213 9 5 7".
std::string GetCurrentTimeText();

struct RecordItem {
  std::string time;
  std::string category = "pc_count_event";
  std::string mid;  // decimal user id, empty when nobody is logged in
  std::string version = "1.2.2.4";
  int runid = 0;
  std::string eid;
  std::string args;

  // "time||category||mid=..&ver=..&runid=..||eid=..&args=.." followed by the
  // byte 0x02; args are percent-encoded (UTF-8, unreserved bytes kept).
  std::string Format() const;
};
