/*
 * Builds the local time text and the 0x02-terminated line of one usage record.
 */
#include "server/reports/RecordItem.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <ctime>

#include "foundation/MiniDump.h"

std::string GetCurrentTimeText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return MiniDump::GetTimeString(local);
}

std::string RecordItem::Format() const {
  // With time T, mid "42", version V, runid 3, eid "open" and args "a b", the line is
  // "T||pc_count_event||mid=42&ver=V&runid=3||eid=open&args=a%20b" followed by 0x02.
  QByteArray encoded = QUrl::toPercentEncoding(QString::fromStdString(args));
  std::string text;
  text.reserve(time.size() + category.size() + mid.size() + eid.size() + encoded.size() + 48);
  text += time;
  text += "||";
  text += category;
  text += "||mid=";
  text += mid;
  text += "&ver=";
  text += version;
  text += "&runid=";
  text += std::to_string(runid);
  text += "||eid=";
  text += eid;
  text += "&args=";
  text.append(encoded.constData(), static_cast<size_t>(encoded.size()));
  text += '\x02';
  return text;
}
