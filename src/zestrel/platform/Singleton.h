// Thread-safe lazy singleton, destroyed by the at-exit manager.
//
//   static Foo* GetInstance() { return Singleton<Foo>::get(); }
//
// After the at-exit manager has destroyed it, a later get() builds a new one
// (tests create a manager per case).
#pragma once

#include <mutex>

#include "platform/AtExitManager.h"

template <typename T>
class Singleton {
 public:
  static T* get() {
    std::lock_guard<std::mutex> guard(mutex());
    T*& slot = instance();
    if (!slot) {
      slot = new T();
      AtExitManager::RegisterCallback([] { Destroy(); });
    }
    return slot;
  }

  static void Destroy() {
    T* doomed = nullptr;
    {
      std::lock_guard<std::mutex> guard(mutex());
      doomed = instance();
      instance() = nullptr;
    }
    delete doomed;
  }

 private:
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static T*& instance() {
    static T* p = nullptr;
    return p;
  }
};
