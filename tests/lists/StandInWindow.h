// A small stand-in for the main window: it offers the signals and slots the
// uploading and submitted pages connect to by name and records what reaches
// it.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <utility>
#include <vector>

#include "foundation/videoInfo.h"

// Every slot that takes arguments appends them in call order to its own public vector, and
// sltLogin only counts. The slots for changing a video from the uploaded page and for site part
// edits, deletions, kept parts, answers and order changes drop what they get. A test reads the
// vectors back to see what a page asked for and how often.
class StandInWindow : public QWidget {
  Q_OBJECT
 public:
  explicit StandInWindow(QWidget* parent = nullptr) : QWidget(parent) {}

  std::vector<QString> created;
  std::vector<std::pair<qint64, QString>> parts_added;
  std::vector<qint64> deleted_items;
  // Each entry pairs the archive id with the rows_left count passed to sltDelArchive.
  std::vector<std::pair<qint64, int>> deleted_archives;
  std::vector<qint64> started;
  std::vector<qint64> paused;
  std::vector<std::pair<QString, qint64>> changed;
  int logins = 0;
  // Filled by sltAddPartFromUploaded only, apart from parts_added, which sltAddPartToArchive
  // fills, so the two routes for adding a part can be told apart.
  std::vector<std::pair<qint64, QString>> added_parts;
  std::vector<int> switches;

 signals:
  // Nothing in the class emits these: tests emit them on an instance to drive the pages connected
  // to it.
  void sigAddPartACK(qint64 archive_id, videoInfo info);
  void sigUpdatePartInfo(qint64 id, int percent, QString text, bool failed, QString remaining);
  void sigInitStat(qint64 id, int percent);
  void sigDelArchiveACK(qint64 archive_id);
  void sigEditArchive(qint64 archive_id);
  void sigDelItem(qint64 id);
  void sigReload();

 public slots:
  void sltCreateNewArchive(QString path) { created.push_back(path); }
  void sltAddPartToArchive(qint64 archive_id, QString path) {
    parts_added.emplace_back(archive_id, path);
  }
  void sltDeleteItem(qint64 id) { deleted_items.push_back(id); }
  void sltDelArchive(qint64 archive_id, int rows_left) {
    deleted_archives.emplace_back(archive_id, rows_left);
  }
  void sltStartItem(qint64 id) { started.push_back(id); }
  void sltPauseItem(qint64 id) { paused.push_back(id); }
  void sltChangeVideo(QString path, qint64 id) { changed.emplace_back(path, id); }
  void sltLogin() { ++logins; }
  void sltAddPartFromUploaded(qint64 aid, QString path) { added_parts.emplace_back(aid, path); }
  void sltChangeVideoFromUploaded(QString, videoInfo) {}
  void sltSitePartEdited(qint64, videoInfo) {}
  void sltSitePartDeleted(qint64, QString) {}
  void sltSitePartKept(qint64, QString) {}
  void sltSitePartDeletionAnswered(qint64, QString, bool) {}
  void sltSiteOrderChanged(qint64, QStringList) {}
  void sltSwitchPanel(int index) { switches.push_back(index); }
};
