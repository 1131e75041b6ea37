// Connections by signature text to a receiver whose class the caller does
// not know (the main window, the owner of a dialog, a test's stand-in).
#pragma once

class QObject;

// For a receiver that must have the slot: QObject::connect(sender, signal,
// receiver, method) made with SIGNAL() and SLOT() texts; false (Qt's warning,
// which fails the test programs, and an ERROR log line) when it could not be
// made. Nothing is connected when either side is null.
bool ConnectChecked(const QObject* sender, const char* signal, const QObject* receiver,
                    const char* method);

// For a receiver that may or may not have the slot (the owner window of a
// dialog, the parent of a widget), looked up by its normalised signature. A
// missing signal or slot is logged and nothing is connected, instead of Qt's
// run-time warning. signal and slot are signatures without the SIGNAL/SLOT
// prefix, e.g. "activated(int)" and "sltTaskNum(int)". True when connected.
bool ConnectIfPresent(const QObject* sender, const char* signal, const QObject* receiver,
                      const char* slot);
