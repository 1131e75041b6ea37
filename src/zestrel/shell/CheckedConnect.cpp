/*
 * Looks up the signal and the slot by signature in the sender's and receiver's meta-objects and
 * connects the two QMetaMethods, so an absent name gives a logged false instead of a failed
 * connect.
 */
#include "shell/CheckedConnect.h"

#include <QMetaMethod>
#include <QMetaObject>
#include <QObject>

#include "platform/Logging.h"

bool ConnectIfPresent(const QObject* sender, const char* signal, const QObject* receiver,
                      const char* slot) {
  if (!sender || !receiver) return false;
  // Normalising first lets a signature written with extra spaces, such as "activated( int )",
  // match the one Qt stores.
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
