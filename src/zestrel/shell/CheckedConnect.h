// Connects a signal to a slot that a receiver of unknown type may or may not
// have (the owner window of a dialog, the parent of a widget), looked up by
// its normalised signature. A missing signal or slot is logged and nothing is
// connected, instead of Qt's run-time warning.
#pragma once

class QObject;

// signal and slot are signatures without the SIGNAL/SLOT prefix, e.g.
// "activated(int)" and "sltTaskNum(int)". True when connected.
bool ConnectIfPresent(const QObject* sender, const char* signal, const QObject* receiver,
                      const char* slot);
