// Counts a signal's emissions and keeps the last int argument.
#pragma once

#include <QObject>

struct SignalCounter {
  int count = 0;
  long long last = 0;

  template <typename Sender, typename Signal>
  void Watch(Sender* sender, Signal signal) {
    QObject::connect(sender, signal, [this](auto... args) {
      ++count;
      ((last = static_cast<long long>(args)), ...);
    });
  }
};
