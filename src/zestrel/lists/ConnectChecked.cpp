#include "lists/ConnectChecked.h"

#include <QObject>

#include "platform/Logging.h"

bool ConnectChecked(const QObject* sender, const char* signal, const QObject* receiver,
                    const char* method) {
  if (!sender || !receiver) return false;
  if (QObject::connect(sender, signal, receiver, method)) return true;
  // SIGNAL() and SLOT() texts carry a one-digit code in front of the name.
  LOG(ERROR) << "connection failed: " << sender->metaObject()->className() << "::" << (signal + 1)
             << " -> " << receiver->metaObject()->className() << "::" << (method + 1);
  return false;
}
