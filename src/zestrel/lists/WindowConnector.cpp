/*
 * Checks that both ends of a text-named connection exist in the objects' meta-objects before
 * connecting them, and logs and refuses otherwise.
 */
#include "lists/WindowConnector.h"

#include <QMetaObject>
#include <QObject>

#include "platform/Logging.h"

bool WindowConnector::Has(const QObject* object, const char* member) {
  if (!object || !member || !*member) return false;
  // SIGNAL() and SLOT() put a code digit before the signature.
  const QByteArray signature = QMetaObject::normalizedSignature(member + 1);
  const QMetaObject* meta = object->metaObject();
  // A code digit of '2' marks a signal and is searched among signals only; any other code is
  // searched among all methods.
  return member[0] == '2' ? meta->indexOfSignal(signature.constData()) >= 0
                          : meta->indexOfMethod(signature.constData()) >= 0;
}

bool WindowConnector::Connect(const QObject* sender, const char* signal, const QObject* receiver,
                              const char* method) {
  if (!Has(sender, signal) || !Has(receiver, method)) {
    LOG(ERROR) << "no connection from " << (signal ? signal + 1 : "") << " to "
               << (method ? method + 1 : "");
    return false;
  }
  // Still false when Qt's connect itself fails.
  return static_cast<bool>(QObject::connect(sender, signal, receiver, method));
}
