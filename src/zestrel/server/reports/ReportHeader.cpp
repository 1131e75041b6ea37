/*
 * With time T, kelmo K, fts F and osver O, Format gives "T^K^fts=F&proid=1&pid=1&osver=O" followed
 * by 0x01.
 */
#include "server/reports/ReportHeader.h"

std::string ReportHeader::Format() const {
  std::string text;
  text.reserve(time.size() + kelmo.size() + fts.size() + osver.size() + 40);
  text += time;
  text += '^';
  text += kelmo;
  text += "^fts=";
  text += fts;
  text += "&proid=";
  text += std::to_string(proid);
  text += "&pid=";
  text += std::to_string(pid);
  text += "&osver=";
  text += osver;
  text += '\x01';
  return text;
}
