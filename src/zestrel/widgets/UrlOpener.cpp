/*
 * Lets through only valid addresses that have an http or https scheme, in any letter case, and a
 * host; these go to the test handler when one is set, otherwise to the desktop.
 */
#include "widgets/UrlOpener.h"

#include <QDesktopServices>

#include "platform/Logging.h"

namespace {
UrlOpener::Handler& CurrentHandler() {
  static UrlOpener::Handler handler;
  return handler;
}
}  // namespace

bool UrlOpener::Open(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
      url.host().isEmpty()) {
    // User names and passwords stay out of the log.
    LOG(WARNING) << "not opening the address " << url.toString(QUrl::RemoveUserInfo);
    return false;
  }
  if (CurrentHandler()) return CurrentHandler()(url);
  return QDesktopServices::openUrl(url);
}

void UrlOpener::SetHandlerForTesting(Handler handler) { CurrentHandler() = std::move(handler); }
