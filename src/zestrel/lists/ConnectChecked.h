// Connections by signature text to a window whose class this code does not
// know (the main window, or a test's stand-in). A name that does not exist
// is logged as an error instead of being dropped quietly.
#pragma once

class QObject;

// QObject::connect(sender, signal, receiver, method) made with SIGNAL() and
// SLOT() texts; false (and an ERROR log line) when it could not be made.
// Nothing is connected when either side is null.
bool ConnectChecked(const QObject* sender, const char* signal, const QObject* receiver,
                    const char* method);
