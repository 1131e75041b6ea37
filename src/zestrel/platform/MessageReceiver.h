// Base of everything that receives window messages. Construction registers
// the object and gives it a handle; destruction unregisters it, after which
// messages to the handle are dropped.
#pragma once

#include "platform/WindowMessages.h"

class MessageReceiver {
 public:
  MessageReceiver();
  virtual ~MessageReceiver();
  MessageReceiver(const MessageReceiver&) = delete;
  MessageReceiver& operator=(const MessageReceiver&) = delete;

  HWND MessageHandle() const { return handle_; }

  // Runs on the GUI thread. Returns true when the message was handled;
  // *result is what SendMessageW returns.
  virtual bool HandleWindowMessage(UINT message, WPARAM wparam, LPARAM lparam,
                                   LRESULT* result) = 0;
  // Runs on the GUI thread in place of HandleWindowMessage when the sender
  // no longer wants the message handled (it answers for a login that has
  // ended): nothing may be shown; only what must not be lost is settled.
  virtual void DropMessage(UINT message, WPARAM wparam, LPARAM lparam) {}

 private:
  HWND handle_;
};
