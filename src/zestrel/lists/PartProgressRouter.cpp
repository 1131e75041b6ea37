/*
 * Keeps one router per window and passes the window's per-part progress signals to the rows
 * registered under that part's id. For finds the router through a dynamic property on the window,
 * so repeated calls share one router and one set of connections. Rows join and leave with Add and
 * Remove. Each signal is handed to a copy of that id's rows, and each row is checked again just
 * before its call.
 */
#include "lists/PartProgressRouter.h"

#include <QVariant>
#include <QWidget>

#include "lists/UiUploadVideoItem.h"
#include "widgets/CheckedConnect.h"

namespace {
// The dynamic property that holds the window's router. For reads it before making one, so the
// window's signals are connected only once.
const char kProperty[] = "zestrelPartProgressRouter";
}  // namespace

PartProgressRouter::PartProgressRouter(QObject* parent) : QObject(parent) {}

PartProgressRouter* PartProgressRouter::For(QWidget* window) {
  if (!window) return nullptr;
  QObject* known = window->property(kProperty).value<QObject*>();
  // The router is a child of the window, so once set the property points to a live router. An
  // unset property casts to null, and a new router is made.
  if (auto* router = qobject_cast<PartProgressRouter*>(known)) return router;
  auto* router = new PartProgressRouter(window);
  window->setProperty(kProperty, QVariant::fromValue<QObject*>(router));
  ConnectChecked(window, SIGNAL(sigUpdatePartInfo(qint64, int, QString, bool, QString)), router,
                 SLOT(sltUpdateInfo(qint64, int, QString, bool, QString)));
  ConnectChecked(window, SIGNAL(sigInitStat(qint64, int)), router,
                 SLOT(sltInitStat(qint64, int)));
  return router;
}

// QMultiHash::insert keeps duplicates, so a pair added twice is called twice per signal.
// Remove(id, row) drops every copy of that pair.
void PartProgressRouter::Add(qint64 id, UiUploadVideoItem* row) { rows_.insert(id, row); }

void PartProgressRouter::Remove(qint64 id, UiUploadVideoItem* row) { rows_.remove(id, row); }

void PartProgressRouter::sltUpdateInfo(qint64 id, int percent, QString text, bool failed,
                                       QString remaining) {
  // A copy: a row may come or go while the others are called.
  const QList<UiUploadVideoItem*> rows = rows_.values(id);
  // A row removed by an earlier row's call fails the contains check and is skipped. A row added
  // during the loop is not in the copy, so it waits for the next signal.
  for (UiUploadVideoItem* row : rows)
    if (rows_.contains(id, row)) row->sltUpdateInfo(id, percent, text, failed, remaining);
}

// Same routing as sltUpdateInfo, for the starting percentage of a part.
void PartProgressRouter::sltInitStat(qint64 id, int percent) {
  const QList<UiUploadVideoItem*> rows = rows_.values(id);
  for (UiUploadVideoItem* row : rows)
    if (rows_.contains(id, row)) row->sltInitStat(id, percent);
}
