// Connections between a page's widgets and the main window, which they
// reach as their top-level window. The ends are named by signature text;
// a connection is made only when both ends exist, so a window without the
// slot (or signal) gets an ERROR log line instead of a dead connection.
//
//   WindowConnector::Connect(list, SIGNAL(sigAddPartToArchive(int,QString)),
//                            window(), SLOT(sltAddPartFromUploaded(int,QString)));
#pragma once

class QObject;

class WindowConnector {
 public:
  // signal and method as SIGNAL()/SLOT() make them; true when connected.
  static bool Connect(const QObject* sender, const char* signal, const QObject* receiver,
                      const char* method);
  // Whether the object has the signal or slot (SIGNAL()/SLOT() text).
  static bool Has(const QObject* object, const char* member);
};
