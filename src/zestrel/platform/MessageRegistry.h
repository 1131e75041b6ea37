// Maps window handles to receivers and delivers messages on the GUI thread.
//
// From the GUI thread a message is handled at once. From any other thread it
// is queued to the GUI thread and the sender waits until it has been handled;
// when the receiver goes away, or the registry is shut down, before the
// handler has started, the sender stops waiting and gets 0.
//
// A sender may give a condition, asked on the GUI thread right before the
// handler would run: when it no longer holds (the answer belongs to a login
// that has ended), the receiver's DropMessage runs in place of its handler
// and the sender gets 0.
#pragma once

#include <functional>

#include "platform/WindowMessages.h"

class MessageReceiver;

class MessageRegistry {
 public:
  static HWND Register(MessageReceiver* receiver);
  static void Unregister(HWND window);
  static bool IsRegistered(HWND window);

  static LRESULT Send(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                      std::function<bool()> still_wanted = nullptr);

  // After this no message is delivered any more and waiting senders return.
  // Call when the GUI event loop has ended.
  static void Shutdown();
  // Accept messages again (tests).
  static void Restart();
};
