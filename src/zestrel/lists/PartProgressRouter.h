// Hands the main window's per-part signals (sigUpdatePartInfo, sigInitStat)
// to the file rows of that part only. One connection per window instead of
// one per row: a signal costs the same with three rows or three thousand,
// where every row used to be called to look at the id and ignore it.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QtGlobal>

class QWidget;
class UiUploadVideoItem;

class PartProgressRouter : public QObject {
  Q_OBJECT
 public:
  // The window's router, made and connected (checked, by signature) on
  // first use; a child of the window.
  static PartProgressRouter* For(QWidget* window);

  // A row shows the part with this id from now on, or no longer.
  void Add(qint64 id, UiUploadVideoItem* row);
  void Remove(qint64 id, UiUploadVideoItem* row);
  int RowCount() const { return rows_.size(); }

 public slots:
  void sltUpdateInfo(qint64 id, int percent, QString text, bool failed, QString remaining);
  void sltInitStat(qint64 id, int percent);

 private:
  explicit PartProgressRouter(QObject* parent);

  QMultiHash<qint64, UiUploadVideoItem*> rows_;
};
