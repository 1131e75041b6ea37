// Sends the new title and description of a part the site has
// (EditPartInfoTask) for a part list, and tells the user "edit failed" when
// the site refuses the change or cannot be reached. Each answer is reported
// with sigAnswered; an answer that arrives after the sender is gone (its
// list closed) is dropped.
#pragma once

#include <QObject>

#include "foundation/videoInfo.h"
#include "platform/MessageReceiver.h"

class QWidget;

class PartEditSender : public QObject, public MessageReceiver {
  Q_OBJECT
 public:
  // `owner` owns the sender and is the parent of the notice.
  explicit PartEditSender(QWidget* owner);
  ~PartEditSender() override;

  void Send(qint64 aid, const videoInfo& part);

  bool HandleWindowMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;

 signals:
  // `part` is the record that was sent.
  void sigAnswered(bool accepted, videoInfo part);

 private:
  QWidget* owner_;
};
