// Turns the computer off: "systemctl poweroff", which asks logind (the
// user's session may power off without a password on a desktop). Every
// caller goes through here so that tests can count calls in its place.
#pragma once

#include <functional>

class PowerOff {
 public:
  // Runs the command and waits for it at most 30,000 ms. True when it ran
  // and ended with code 0 (or the test handler said so).
  static bool Run();

  // Replaces the command (an empty handler restores it).
  using Handler = std::function<bool()>;
  static void SetHandlerForTesting(Handler handler);
};
