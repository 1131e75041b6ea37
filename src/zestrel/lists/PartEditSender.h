// Sends the new title and description of a part the site has
// (EditPartInfoTask) for a part list, and tells the user "edit failed" when
// the site refuses the change or cannot be reached. Each answer is reported
// with sigAnswered; an answer that arrives after the sender is gone (its
// list closed) is dropped.
//
// One edit of a part is on its way at a time, whichever list sent it: the
// site may act on two requests in any order, and an older title taken after
// a newer one would undo the user's last edit. A later edit of that part
// waits (the newest only) and goes once the one on its way has its answer,
// or when the client leaves.
#pragma once

#include <QObject>

#include "foundation/videoInfo.h"
#include "platform/MessageReceiver.h"

class QWidget;

// The edits of one part: the one on its way and the one waiting for it.
struct PartEdits;

class PartEditSender : public QObject, public MessageReceiver {
  Q_OBJECT
 public:
  // `owner` owns the sender and is the parent of the notice.
  explicit PartEditSender(QWidget* owner);
  ~PartEditSender() override;

  void Send(qint64 aid, const videoInfo& part);
  // Sends every edit still waiting for an earlier one of its part (the
  // client leaves: no answer will come to send them).
  static void SendWaiting();
  // Whether an edit of a part of the site's archive `aid` (kAnyArchive: of
  // any archive) is on its way.
  static constexpr qint64 kAnyArchive = -1;
  static bool EditOnItsWayIn(qint64 aid);

  bool HandleWindowMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;

 signals:
  // `part` is the record that was sent.
  void sigAnswered(bool accepted, videoInfo part);

 private:
  void Start(qint64 aid, const videoInfo& part);
  static void StartNext(PartEdits& edits, PartEditSender* fallback);

  QWidget* owner_;
};
