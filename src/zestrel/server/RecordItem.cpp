/*
 * Builds usage-record text: a timestamp taken from local time, and one record line whose fields
 * are joined by "||" and "&". The args field is percent-encoded, and each record ends with a 0x02
 * byte.
 */
#include "server/RecordItem.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <cstdio>
#include <ctime>

std::string GetCurrentTimeText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  // %2d pads hour, minute and second with spaces, not zeros, so 09:05:03 is written as " 9 5 3"
  // after the date.
  std::snprintf(text, sizeof(text), "%d%02d%02d%2d%2d%2d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

std::string RecordItem::Format() const {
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
