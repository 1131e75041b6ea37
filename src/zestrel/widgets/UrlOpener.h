// Opens web pages in the user's browser. Only http and https addresses are
// opened; anything else is logged and refused. Every window opens pages
// through here so that tests can answer in place of the browser.
#pragma once

#include <QUrl>

#include <functional>

class UrlOpener {
 public:
  // True when the address was handed to the browser (or the test handler).
  static bool Open(const QUrl& url);

  // Replaces the browser (an empty handler restores it). The handler sees
  // only addresses that passed the http/https check.
  using Handler = std::function<bool(const QUrl& url)>;
  static void SetHandlerForTesting(Handler handler);
};
