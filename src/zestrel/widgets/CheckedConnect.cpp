/*
 * Two helpers connect objects by signature text and differ only in how a missing signal or slot is
 * handled. Both return false without connecting when either object is null.
 */
#include "widgets/CheckedConnect.h"

#include <QMetaMethod>
#include <QMetaObject>
#include <QObject>

#include "platform/Logging.h"

bool ConnectIfPresent(const QObject* sender, const char* signal, const QObject* receiver,
                      const char* slot) {
  if (!sender || !receiver) return false;
  // Normalising lets callers write any spacing Qt accepts. The slot is found with indexOfMethod,
  // so any method Qt knows by that signature, a signal included, can be the target.
  const int signal_index =
      sender->metaObject()->indexOfSignal(QMetaObject::normalizedSignature(signal).constData());
  const int slot_index =
      receiver->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(slot).constData());
  if (signal_index < 0 || slot_index < 0) {
    LOG(WARNING) << "no connection from " << signal << " to " << slot;
    return false;
  }
  return static_cast<bool>(QObject::connect(sender, sender->metaObject()->method(signal_index),
                                            receiver, receiver->metaObject()->method(slot_index)));
}

bool ConnectChecked(const QObject* sender, const char* signal, const QObject* receiver,
                    const char* method) {
  if (!sender || !receiver) return false;
  if (QObject::connect(sender, signal, receiver, method)) return true;
  // SIGNAL() and SLOT() texts carry a one-digit code in front of the name.
  LOG(ERROR) << "connection failed: " << sender->metaObject()->className() << "::" << (signal + 1)
             << " -> " << receiver->metaObject()->className() << "::" << (method + 1);
  return false;
}
