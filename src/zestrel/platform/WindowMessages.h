// Window-message vocabulary: handles, parameters and message numbers.
//
// A receiver registers with the MessageRegistry and gets a handle (0 means
// nobody). SendMessageW runs the receiver's handler on the GUI thread and
// returns once it has finished, so pointers passed in wparam/lparam stay
// valid for exactly the handler's duration.
#pragma once

#include <cstdint>

using HWND = std::uintptr_t;
using UINT = unsigned int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

constexpr UINT WM_COPYDATA = 0x004A;
constexpr UINT WM_USER = 0x0400;

// The record carried by WM_COPYDATA (lparam points at it).
struct COPYDATASTRUCT {
  std::uintptr_t dwData = 0;
  std::uint32_t cbData = 0;
  const void* lpData = nullptr;
};

LRESULT SendMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
bool IsWindow(HWND window);
