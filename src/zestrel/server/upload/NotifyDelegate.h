// Receives the end of one block upload. A delegate owned by a std::shared_ptr
// hands out weak pointers to itself, so a block result that arrives after
// the delegate has gone is dropped.
#pragma once

#include <QtGlobal>

#include <memory>

#include "foundation/uploadInfo.h"

class NotifyDelegate : public std::enable_shared_from_this<NotifyDelegate> {
 public:
  virtual ~NotifyDelegate();

  // record: the upload state when the block started. The pointed-to values
  // belong to the caller: failed is true when the block failed, speed is in
  // bytes per second, server_size is what the upload server reported holding.
  virtual void FinishBlock(const uploadInfo& record, bool* failed, qint64* speed,
                           qint64* server_size) = 0;

  // Empty when the delegate is not owned by a std::shared_ptr.
  std::weak_ptr<NotifyDelegate> AsWeakPtr() { return weak_from_this(); }
};
