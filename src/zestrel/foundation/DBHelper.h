// The current user's local database "ugc_info.db": archives (table archive)
// and their parts with upload states (table archive_video).
//
// One connection, opened when the helper is made and again at every login.
// Every public operation holds the helper's lock for its whole run, so one
// thread's statements never run inside another thread's transaction. A
// statement that fails inside a transaction rolls the transaction back.
// Failures are logged as ERROR "<code> <name>[<code>]: <text>"; nothing is
// thrown out of the helper.
#pragma once

#include <QtGlobal>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "foundation/PartWithdrawal.h"
#include "foundation/ugcInfo.h"
#include "foundation/videoInfo.h"
#include "platform/Singleton.h"

namespace SQLite {
class Database;
class Exception;
}  // namespace SQLite

class DBHelper {
 public:
  static DBHelper* GetInstance();

  // The user folder + "/ugc_info.db"; empty while no one is logged in.
  static std::wstring GetDBPath();

  // Inserts one archive; the new row id, or -1 (also for a record that
  // already has an id).
  qint64 AddUgcInfo(const ugcInfo& info);
  // Inserts one part; the new row id, or -1 (also when upload.id is set).
  qint64 AddVideoInfo(const videoInfo& info);
  // One transaction: the archive, then each part under it; writes the new
  // ids into the records. On failure nothing is kept and every id is -1.
  bool AddUgcAndVideos(ugcInfo& info, std::vector<videoInfo>& videos);

  // One transaction: the archive row and every part row of it.
  bool DeleteUgcInfo(qint64 id);
  bool DeleteVideoInfo(qint64 id);
  // One transaction in the database of member `mid`, which need not be the
  // member whose database the helper has open (an answer that came after
  // another login): the archive row and every part row of it. The file is
  // opened for this alone and never created. `cover_path` gets the
  // archive's stored cover path. False when the file, the row or the
  // deletion fails.
  static bool DeleteUgcInfoOf(int mid, qint64 id, std::string* cover_path);
  // One transaction: the archive and its parts go as DeleteUgcInfo, and a
  // withdrawal row with `record` (what finds the site's archive an earlier
  // commit of it added) takes their place until EndWithdrawal. The
  // withdrawal's id, or -1 when nothing was written.
  qint64 DeleteUgcInfoWithdrawing(qint64 id, const std::string& record);
  // The withdrawal rows: id and record, oldest first.
  std::vector<std::pair<qint64, std::string>> Withdrawals();
  bool EndWithdrawal(qint64 withdrawal_id);
  // The same in the database of member `mid`, as DeleteUgcInfoOf.
  static bool EndWithdrawalOf(int mid, qint64 withdrawal_id);
  // A part withdrawal row (see PartWithdrawal): its id, or -1 when nothing
  // was written. The rows, oldest first; one taken away.
  qint64 KeepPartWithdrawal(const PartWithdrawal& withdrawal);
  std::vector<PartWithdrawal> PartWithdrawals();
  bool EndPartWithdrawal(qint64 id);
  // One transaction: the part row goes, and the parts `numbers` names take
  // their numbers (part id -> index_order). False when nothing was written.
  bool DeleteVideoInfoNumbering(qint64 id, const std::map<qint64, int>& numbers);
  // One transaction: the part row goes, a part withdrawal row takes its
  // place, and the parts `numbers` names take their numbers (part id ->
  // index_order). The withdrawal's id, or -1 when nothing was written.
  qint64 DeleteVideoInfoWithdrawing(qint64 id, const PartWithdrawal& withdrawal,
                                    const std::map<qint64, int>& numbers);
  // One transaction: part withdrawal row `ended` (-1: none) goes, the part
  // is inserted as AddVideoInfo does, and the parts `numbers` names take
  // their numbers (part id -> index_order). The new row id, or -1 when
  // nothing was written.
  qint64 AddVideoInfoEndingWithdrawal(const videoInfo& info, qint64 ended,
                                      const std::map<qint64, int>& numbers);

  // Writes at once what is known of the archive's commit (ugcInfo's
  // added_aid and commit_outcome_unknown), which the full saves leave
  // alone; a known outcome without an archive on the site (no added aid)
  // forgets what the commits sent (below). False when the row is missing or
  // the write fails.
  bool SetCommitOutcome(qint64 id, qint64 added_aid, bool outcome_unknown);
  // Writes at once that a commit of unknown outcome is out and what the
  // commits sent (ugcInfo's sent_titles and sent_files).
  bool SetCommitSent(qint64 id, const std::vector<std::string>& titles,
                     const std::vector<std::string>& files);
  // The same in the database of member `mid`, opened for this alone as
  // DeleteUgcInfoOf does.
  static bool SetCommitOutcomeOf(int mid, qint64 id, qint64 added_aid, bool outcome_unknown);
  // Writes at once whether an add of the part to its archive on the site is
  // out with an unknown outcome (videoInfo's add_outcome_unknown), which
  // the full saves leave alone. False when the row is missing or the write
  // fails.
  bool SetAddOutcome(qint64 part_id, bool outcome_unknown);
  // Whether the local copy `id` owes the site an edit (ugcInfo::edit_owed).
  bool SetEditOwed(qint64 id, bool owed);
  // Writes at once the server file names the part is to take out of its
  // archive on the site (videoInfo's replaced_files), which the full saves
  // leave alone. False when the row is missing or the write fails.
  bool SetReplacedFiles(qint64 part_id, const std::vector<std::string>& files);
  // Writes at once the title an add gave the part's file on the site
  // (videoInfo's site_title; empty: none), which the full saves leave alone.
  bool SetSiteTitle(qint64 part_id, const std::string& title);
  // Sets the state of part `part_id` in the database of member `mid`, the
  // same way. False when no such part was written.
  static bool SetPartStateOf(int mid, qint64 part_id, const std::string& state);

  // Clear the map and load every row.
  void GetUgcInfo(std::map<qint64, ugcInfo>& archives);
  void GetVideoInfo(std::map<qint64, videoInfo>& videos);

  // One transaction each: update every row that still exists, in key order;
  // a record with a negative id stops the pass. Rows are never added.
  bool SetUgcInfo(const std::map<qint64, ugcInfo>& archives);
  bool SetVideoInfo(const std::map<qint64, videoInfo>& videos);

  // Opens the connection again for the now current user.
  void Reopen();

  // The schema the helper creates (tests compare against it).
  static const char kCreateArchiveTable[];
  static const char kCreateArchiveVideoTable[];
  static const char kCreateWithdrawalTable[];
  static const char kCreatePartWithdrawalTable[];

 private:
  friend class Singleton<DBHelper>;
  DBHelper();
  ~DBHelper();

  // The database file of member `mid`, opened apart from the helper's own
  // connection; never created. Throws SQLite::Exception.
  static SQLite::Database OpenDatabaseOf(int mid);
  void Open(const std::wstring& path);
  void Close();
  void InitTables();
  SQLite::Database& Db();
  bool TableExists(const char* name);
  bool ColumnExists(const char* table, const char* column);
  void ExecInTransaction(const std::function<void()>& body);
  static void LogFailure(const SQLite::Exception& e);
  qint64 InsertUgc(const ugcInfo& info);
  qint64 InsertVideo(const videoInfo& info);
  qint64 InsertPartWithdrawal(const PartWithdrawal& withdrawal);
  void WriteNumbers(const std::map<qint64, int>& numbers);
  // Deletes row `id` of `table` (one of this class's own table names).
  void DeleteRow(const char* table, qint64 id);

  std::recursive_mutex mutex_;
  std::unique_ptr<SQLite::Database> db_;
};
