/*
 * Registers each receiver on construction and unregisters its handle on destruction.
 */
#include "platform/MessageReceiver.h"

#include "platform/MessageRegistry.h"

MessageReceiver::MessageReceiver() : handle_(MessageRegistry::Register(this)) {}

MessageReceiver::~MessageReceiver() { MessageRegistry::Unregister(handle_); }
