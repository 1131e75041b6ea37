/*
 * Decides whether the client may start network requests. When a test handler is set, it alone
 * gives the answer. Otherwise the answer is yes when every configured server host is loopback, or
 * when some real interface holds a usable address. The handler lives in one function-local static
 * that every call shares.
 */
#include "server/transport/NetworkCheck.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QString>

#include "server/transport/ServerSettings.h"

namespace {
NetworkCheck::Handler& CurrentHandler() {
  static NetworkCheck::Handler handler;
  return handler;
}
}  // namespace

bool NetworkCheck::IsNetworkAlive() {
  // An empty std::function tests false, so clearing the handler brings back the real check. The
  // loopback test runs first, so local servers never cost an interface scan.
  if (CurrentHandler()) return CurrentHandler()();
  return ServersOnLoopback(ServerSettings::Current()) || AnyInterfaceUp();
}

bool NetworkCheck::AnyInterfaceUp() {
  for (const QNetworkInterface& face : QNetworkInterface::allInterfaces()) {
    const auto flags = face.flags();
    if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) ||
        (flags & QNetworkInterface::IsLoopBack))
      continue;
    for (const QNetworkAddressEntry& entry : face.addressEntries()) {
      const QHostAddress address = entry.ip();
      // Only an address outside the loopback and link-local ranges counts; an interface holding
      // just fe80:: or 169.254.x.x does not.
      if (!address.isNull() && !address.isLoopback() && !address.isLinkLocal()) return true;
    }
  }
  return false;
}

bool NetworkCheck::IsLoopbackHost(const std::string& host_and_port) {
  QString host = QString::fromStdString(host_and_port).trimmed();
  // "[::1]:80" becomes "::1"; a '[' with no ']' is rejected outright.
  if (host.startsWith(QLatin1Char('['))) {
    const int end = host.indexOf(QLatin1Char(']'));
    if (end < 0) return false;
    host = host.mid(1, end - 1);
  } else if (host.count(QLatin1Char(':')) == 1) {
    host = host.left(host.indexOf(QLatin1Char(':')));
  }
  if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}

bool NetworkCheck::ServersOnLoopback(const ServerSettings& settings) {
  // An empty host list passes, since no host fails the test.
  for (const std::string& host : settings.hosts)
    if (!IsLoopbackHost(host)) return false;
  return true;
}

void NetworkCheck::SetHandlerForTesting(Handler handler) { CurrentHandler() = std::move(handler); }
