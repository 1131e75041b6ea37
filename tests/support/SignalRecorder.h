// Records every emission of one signal with its arguments as QVariants
// (QSignalSpy without the QtTest module).
#pragma once

#include <QObject>
#include <QVariant>
#include <QVariantList>

#include <vector>

class SignalRecorder {
 public:
  template <typename Sender, typename Signal>
  SignalRecorder(Sender* sender, Signal signal) {
    // The generic lambda takes whatever arguments the signal passes; each argument type must be
    // one that QVariant::fromValue can hold.
    connection_ = QObject::connect(sender, signal, [this](auto... args) {
      // One QVariantList is recorded per emission, in emission order; a signal with no arguments
      // records an empty list.
      calls_.push_back(QVariantList{QVariant::fromValue(args)...});
    });
  }
  // Disconnecting here keeps a later emission from writing into a recorder that has been
  // destroyed.
  ~SignalRecorder() { QObject::disconnect(connection_); }
  SignalRecorder(const SignalRecorder&) = delete;
  SignalRecorder& operator=(const SignalRecorder&) = delete;

  int count() const { return static_cast<int>(calls_.size()); }
  bool isEmpty() const { return calls_.empty(); }
  // std::vector::at throws std::out_of_range when i is negative or not below count().
  const QVariantList& at(int i) const { return calls_.at(static_cast<std::size_t>(i)); }
  std::vector<QVariantList>::const_iterator begin() const { return calls_.begin(); }
  std::vector<QVariantList>::const_iterator end() const { return calls_.end(); }
  void clear() { calls_.clear(); }

 private:
  QMetaObject::Connection connection_;
  std::vector<QVariantList> calls_;
};
