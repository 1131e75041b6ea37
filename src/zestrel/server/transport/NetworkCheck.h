// Whether the client may start its first requests: a network interface other
// than loopback is up with an address, or every configured server is on
// this machine (the stand-in site of `make run`), which needs no network.
#pragma once

#include <functional>
#include <string>

struct ServerSettings;

class NetworkCheck {
 public:
  // The answer in force: the test handler's, else the real check against
  // the settings in force.
  static bool IsNetworkAlive();

  // Some interface that is up, running and not loopback has an address.
  static bool AnyInterfaceUp();
  // Every server host of the settings is a loopback address or "localhost".
  static bool ServersOnLoopback(const ServerSettings& settings);
  // "127.0.0.1:8443", "[::1]:80", "localhost" -> true; other hosts false.
  static bool IsLoopbackHost(const std::string& host);

  // Replaces the check (an empty handler restores it).
  using Handler = std::function<bool()>;
  static void SetHandlerForTesting(Handler handler);
};
