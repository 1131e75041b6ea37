/*
 * Keeps one SQLite connection to the logged-in member's ugc_info.db and maps archive, part and
 * withdrawal rows to and from ugcInfo, videoInfo and PartWithdrawal. Methods that use this
 * connection take the recursive mutex and build their statements locally. They catch
 * SQLite::Exception, log it through LogFailure, and return -1, false, or whatever was read so far.
 * Writes made of several statements run inside ExecInTransaction, so one failure rolls back all of
 * them. The *Of methods instead open a short-lived connection to another member's existing
 * database. Until Open has a path, Db() throws and every method that uses the connection fails.
 */
#include "foundation/DBHelper.h"

#include <QString>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include <nlohmann/json.hpp>

#include "foundation/JsonText.h"
#include "foundation/LoggedOutFlag.h"
#include "foundation/Profile.h"
#include "foundation/TagText.h"
#include "platform/Logging.h"

// Full archive schema, run only when the file has no archive table yet. An existing table is
// instead given its missing columns by InitTables.
const char DBHelper::kCreateArchiveTable[] =
    "CREATE TABLE [archive](\n"
    "    [id] INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "    [aid] INTEGER,\n"
    "    [type_id] INTEGER,\n"
    "    [humanrank] INTEGER DEFAULT 0,\n"
    "    [click] INTEGER DEFAULT 0,\n"
    "    [title] VARCHAR(120),\n"
    "    [src_title] VARCHAR(120),\n"
    "    [mission_id] INTEGER,\n"
    "    [refer] VARCHAR(80),\n"
    "    [author] VARCHAR(30),\n"
    "    [cover_url] VARCHAR(80),\n"
    "    [cover_path] VARCHAR(1024),\n"
    "    [tag] VARCHAR(255),\n"
    "    [description] VARCHAR(255),\n"
    "    [duration] INTEGER DEFAULT 0,\n"
    "    [reject_reason] VARCHAR(255),\n"
    "    [attribute] INTEGER DEFAULT 0,\n"
    "    [copyright] INTEGER DEFAULT 0,\n"
    "    [arealimit] INTEGER DEFAULT 0,\n"
    "    [state] INTEGER,\n"
    "    [access] INTEGER DEFAULT 0,\n"
    "    [round] INTEGER DEFAULT 0,\n"
    "    [forward] INTEGER DEFAULT 0,\n"
    "    [pubtime] VARCHAR(40),\n"
    "    [ctime] VARCHAR(40),\n"
    "    [mtime] VARCHAR(40),\n"
    "    [keywords_change] INTEGER DEFAULT 1,\n"
    "    [elec_stat] INTEGER DEFAULT 0,\n"
    "    [play] INTEGER DEFAULT 0,\n"
    "    [comment] INTEGER DEFAULT 0,\n"
    "    [danmu] INTEGER DEFAULT 0,\n"
    "    [coin] INTEGER DEFAULT 0,\n"
    "    [fav] INTEGER DEFAULT 0,\n"
    "    [reserved] VARCHAR(1024),\n"
    "    [is_conform_autoSubmit] INTEGER DEFAULT 0\n"
    ");";

// The delete methods remove a part's rows themselves, by tree_id, in the same write as the archive
// row. They do not depend on the cascade declared here.
const char DBHelper::kCreateArchiveVideoTable[] =
    "CREATE TABLE [archive_video](\n"
    "    [id] INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "    [tree_id] INTEGER REFERENCES [archive](id) on delete cascade on update cascade,\n"
    "    [eptitle] VARCHAR(120),\n"
    "    [description] VARCHAR(750),\n"
    "    [filepath] VARCHAR(1024),\n"
    "    [filename] VARCHAR(50),\n"
    "    [upload_url] VARCHAR(255),\n"
    "    [paused] BOOLEAN,\n"
    "    [finished] BOOLEAN,\n"
    "    [offset] INTEGER DEFAULT 0,\n"
    "    [state] VARCHAR(40),\n"
    "    [src_type] VARCHAR(20),\n"
    "    [cid] INTEGER,\n"
    "    [duration] INTEGER DEFAULT 0,\n"
    "    [filesize] INTEGER DEFAULT 0,\n"
    "    [index_order] INTEGER,\n"
    "    [ctime] VARCHAR(40),\n"
    "    [mtime] VARCHAR(40),\n"
    "    [status] INTEGER DEFAULT 0,\n"
    "    [reserved] VARCHAR(1024),\n"
    "    [site_title] VARCHAR(120)\n"
    ");";

// An archive the user deleted whose earlier commit may have reached the
// site: what finds that archive there, kept until it is taken back (a
// client that ends first takes it up at the member's next login).
const char DBHelper::kCreateWithdrawalTable[] =
    "CREATE TABLE [withdrawal](\n"
    "    [id] INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "    [record] TEXT\n"
    ");";

// A file deleted from a local copy whose add to the site's archive may have
// reached it or may still: taken out of that archive, then the row goes.
const char DBHelper::kCreatePartWithdrawalTable[] =
    "CREATE TABLE [part_withdrawal](\n"
    "    [id] INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "    [aid] INTEGER,\n"
    "    [file_name] TEXT,\n"
    "    [part_id] INTEGER\n"
    ");";

namespace {

// 60000 ms, so the held connection and the per-member connections each wait up to a minute on a
// locked file before failing with SQLITE_BUSY.
constexpr int kBusyTimeoutMs = 60000;

// Takes 13 parameters in BindArchive's order. The commit-outcome columns and [attribute] are left
// out, so a new row starts with forward 0, round 0, reserved NULL and attribute 0.
const char kInsertArchive[] =
    "INSERT INTO archive (aid, type_id, title, mission_id, refer, cover_url, cover_path, tag, "
    "description, copyright, state, keywords_change, is_conform_autoSubmit) VALUES (?, ?, ?, ?, "
    "?, ?, ?, ?, ?, ?, ?, ?, ?)";
// Parameters 1 to 16 come from BindVideo. Then come reserved (17), status (18) and site_title
// (19), so the binding order differs from the column order of the table.
const char kInsertVideo[] =
    "INSERT INTO archive_video (tree_id, eptitle, description, filepath, filename, upload_url, "
    "paused, finished, offset, state, cid, duration, filesize, index_order, ctime, mtime, "
    "reserved, status, site_title) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "?);";
// GetUgcInfo reads these columns by position. forward, round, reserved and attribute are indexes
// 14 to 17.
const char kSelectArchives[] =
    "SELECT id, aid, type_id, title, mission_id, refer, cover_url, cover_path, tag, description, "
    "copyright, state, keywords_change, is_conform_autoSubmit, forward, round, reserved, "
    "attribute FROM archive;";
// What is known of an archive's commit lives in columns that every archive
// table has had from the start (so no database needs a migration):
// [forward] holds the aid the site added the archive under while its
// submission has not gone through (0: none), [round] is 1 while a commit is
// out whose outcome is unknown, and [reserved] then, or while [forward]
// holds an aid, holds what the commits sent, {"titles":[...],"files":[...]}
// (NULL once the outcome is known and no aid is kept). Only these
// statements write them: the full saves leave them alone.
const char kUpdateCommitOutcome[] =
    "UPDATE archive SET forward = ?1, round = ?2, "
    "reserved = CASE WHEN ?2 OR ?1 > 0 THEN reserved END WHERE id = ?3;";
// Sets only round and reserved. The kept aid in [forward] stays as it was, and the text given
// replaces whatever [reserved] held before.
const char kUpdateCommitSent[] = "UPDATE archive SET round = 1, reserved = ? WHERE id = ?;";
// [attribute] is 1 while a local copy owes the site an edit (its editor was
// left open); only this statement writes it.
const char kUpdateEditOwed[] = "UPDATE archive SET attribute = ? WHERE id = ?;";
// Likewise [status] of a part row, which every part table has had from the
// start, is 1 while an add of the part to its archive on the site is out
// whose outcome is unknown. It is written with the new row (a part put back
// into its archive keeps it: a client started again looks for its file on
// the site before adding it) and by this statement only.
const char kUpdateAddOutcome[] = "UPDATE archive_video SET status = ? WHERE id=?;";
// And [reserved] of a part row holds the server file names of the files the
// part had on the site before it was given another one, still to be taken
// out of the site's archive, as ["name",...] (NULL: none). It is written
// with the new row and by this statement only.
const char kUpdateReplacedFiles[] = "UPDATE archive_video SET reserved = ? WHERE id=?;";
// [site_title] of a part row, added to the part table later (older
// databases gain it when opened), is the title an add gave the part's file
// in the site's archive while the site may hold it instead of the part's own
// (NULL: none). It is written with the new row and by this statement only.
const char kUpdateSiteTitle[] = "UPDATE archive_video SET site_title = ? WHERE id=?;";
// The state of a part row of another member's database (an add settled).
const char kUpdatePartState[] = "UPDATE archive_video SET state = ? WHERE id=?;";
// GetVideoInfo reads these columns by position. status, reserved and site_title are indexes 17 to
// 19.
const char kSelectVideos[] =
    "SELECT id, tree_id, eptitle, description, filepath, filename, upload_url, paused, finished, "
    "offset, state, cid, duration, filesize, index_order, ctime, mtime, status, reserved, "
    "site_title FROM archive_video;";
// The row id is bound as the last parameter.
const char kUpdateArchive[] =
    "UPDATE archive SET aid = ?, type_id = ?, title = ?, mission_id = ?, refer = ?, cover_url = "
    "?, cover_path = ?, tag = ?, description = ?, copyright = ?, state = ?, keywords_change = ?, "
    "is_conform_autoSubmit = ? WHERE id=?;";
// Updates 16 columns and binds the id at 17. status, reserved and site_title are absent, so a full
// save cannot overwrite what their own statements wrote.
const char kUpdateVideo[] =
    "UPDATE archive_video SET tree_id = ?, eptitle = ?, description = ?, filepath = ?, filename "
    "= ?, upload_url = ?, paused = ?, finished = ?, offset = ?, state = ?, cid = ?, duration = ?, "
    "filesize = ?, index_order = ? ,ctime = ?, mtime = ? WHERE id=?;";
// Used through RowExists: any row returned means the archive is present.
const char kArchiveExists[] = "SELECT * FROM archive WHERE id=?;";

// Masking with 0xFF turns an extended code into its primary one. For example, SQLITE_IOERR_READ
// (266) becomes 10 and is named "SQLITE_IOERR".
const char* ResultCodeName(int code) {
  switch (code & 0xFF) {
    case SQLITE_OK: return "SQLITE_OK";
    case SQLITE_ERROR: return "SQLITE_ERROR";
    case SQLITE_INTERNAL: return "SQLITE_INTERNAL";
    case SQLITE_PERM: return "SQLITE_PERM";
    case SQLITE_ABORT: return "SQLITE_ABORT";
    case SQLITE_BUSY: return "SQLITE_BUSY";
    case SQLITE_LOCKED: return "SQLITE_LOCKED";
    case SQLITE_NOMEM: return "SQLITE_NOMEM";
    case SQLITE_READONLY: return "SQLITE_READONLY";
    case SQLITE_INTERRUPT: return "SQLITE_INTERRUPT";
    case SQLITE_IOERR: return "SQLITE_IOERR";
    case SQLITE_CORRUPT: return "SQLITE_CORRUPT";
    case SQLITE_NOTFOUND: return "SQLITE_NOTFOUND";
    case SQLITE_FULL: return "SQLITE_FULL";
    case SQLITE_CANTOPEN: return "SQLITE_CANTOPEN";
    case SQLITE_PROTOCOL: return "SQLITE_PROTOCOL";
    case SQLITE_EMPTY: return "SQLITE_EMPTY";
    case SQLITE_SCHEMA: return "SQLITE_SCHEMA";
    case SQLITE_TOOBIG: return "SQLITE_TOOBIG";
    case SQLITE_CONSTRAINT: return "SQLITE_CONSTRAINT";
    case SQLITE_MISMATCH: return "SQLITE_MISMATCH";
    case SQLITE_MISUSE: return "SQLITE_MISUSE";
    case SQLITE_NOLFS: return "SQLITE_NOLFS";
    case SQLITE_AUTH: return "SQLITE_AUTH";
    case SQLITE_FORMAT: return "SQLITE_FORMAT";
    case SQLITE_RANGE: return "SQLITE_RANGE";
    case SQLITE_NOTADB: return "SQLITE_NOTADB";
    case SQLITE_NOTICE: return "SQLITE_NOTICE";
    case SQLITE_WARNING: return "SQLITE_WARNING";
    case SQLITE_ROW: return "SQLITE_ROW";
    case SQLITE_DONE: return "SQLITE_DONE";
  }
  // A primary code not listed above gets this name, and the raw number is still logged next to it.
  return "SQLITE_UNKNOWN";
}

// Wide paths pass through QString into the UTF-8 text that SQLite and the filepath column use.
std::string ToUtf8(const std::wstring& text) { return QString::fromStdWString(text).toStdString(); }

// The reverse of ToUtf8, used when a part's filepath is read back.
std::wstring FromUtf8(const std::string& text) {
  return QString::fromStdString(text).toStdWString();
}

// Binds the archive columns in the order of the insert and the update.
void BindArchive(SQLite::Statement& statement, const ugcInfo& info) {
  // aid is cast to int64_t so the 64-bit bind is chosen. The tag list is stored joined and
  // GetUgcInfo splits it again. The update binds the row id at 14.
  statement.bind(1, static_cast<int64_t>(info.aid));
  statement.bind(2, info.type_id);
  statement.bind(3, info.title);
  statement.bind(4, info.mission_id);
  statement.bind(5, info.refer);
  statement.bind(6, info.cover_url);
  statement.bind(7, info.cover_path);
  statement.bind(8, tag_text::Join(info.tag));
  statement.bind(9, info.description);
  statement.bind(10, info.copyright);
  statement.bind(11, info.state);
  statement.bind(12, info.keywords_change);
  statement.bind(13, info.is_conform_autoSubmit ? 1 : 0);
}

// Binds the part columns in the order of the insert and the update.
void BindVideo(SQLite::Statement& statement, const videoInfo& info) {
  // Only the upload fields the table keeps are written, with paused and finished as 0 or 1. The
  // update binds the row id at 17.
  statement.bind(1, static_cast<int64_t>(info.tree_id));
  statement.bind(2, info.eptitle);
  statement.bind(3, info.description);
  statement.bind(4, ToUtf8(info.upload.filepath));
  statement.bind(5, info.upload.filename);
  statement.bind(6, info.upload.upload_url);
  statement.bind(7, info.upload.paused ? 1 : 0);
  statement.bind(8, info.upload.finished ? 1 : 0);
  statement.bind(9, static_cast<int64_t>(info.upload.offset));
  statement.bind(10, info.state);
  statement.bind(11, static_cast<int64_t>(info.cid));
  statement.bind(12, info.duration);
  statement.bind(13, static_cast<int64_t>(info.upload.filesize));
  statement.bind(14, info.index_order);
  statement.bind(15, info.ctime);
  statement.bind(16, info.mtime);
}

// The [reserved] text of a part's replaced files (NULL for none) bound at
// `index`, and back.
void BindReplacedFiles(SQLite::Statement& statement, int index,
                       const std::vector<std::string>& files) {
  // An empty list is stored as NULL, so "no replaced files" and NULL mean the same thing. Any
  // other list is stored as one compact JSON array.
  if (files.empty())
    statement.bind(index);
  else
    statement.bind(index, json_text::WriteCompact(files));
}

// Text that is not a JSON array gives no files. Non-string and empty entries are dropped, so
// ["a",1,""] gives just "a".
std::vector<std::string> ReadReplacedFiles(const std::string& text) {
  std::vector<std::string> files;
  const nlohmann::json list = json_text::Parse(text);
  if (!list.is_array()) return files;
  for (const nlohmann::json& name : list) {
    if (!name.is_string()) continue;
    const std::string file = name.get<std::string>();
    if (!file.empty()) files.push_back(file);
  }
  return files;
}

// Writes the commit outcome columns of one archive row; whether the row
// exists.
bool UpdateCommitOutcome(SQLite::Database& db, qint64 id, qint64 added_aid, bool outcome_unknown) {
  SQLite::Statement update(db, kUpdateCommitOutcome);
  // An aid that IsSiteAid rejects is stored as 0, the column's "none". For example, -1 is written
  // as 0, and GetUgcInfo turns 0 back into -1.
  update.bind(1, static_cast<int64_t>(ugcInfo::IsSiteAid(added_aid) ? added_aid : 0));
  update.bind(2, outcome_unknown ? 1 : 0);
  update.bind(3, static_cast<int64_t>(id));
  // exec returns the number of rows changed, so 0 means there is no archive with that id.
  return update.exec() > 0;
}

// The [reserved] text of what commits sent, and back.
std::string SentText(const std::vector<std::string>& titles, const std::vector<std::string>& files) {
  return json_text::WriteCompact({{"titles", titles}, {"files", files}});
}

// Appends to the record's lists without clearing them first. A missing or non-array key is
// skipped, and non-string items are dropped.
void ReadSent(const std::string& text, ugcInfo* info) {
  const nlohmann::json sent = json_text::Parse(text);
  if (!sent.is_object()) return;
  const std::pair<const char*, std::vector<std::string>*> lists[] = {
      {"titles", &info->sent_titles}, {"files", &info->sent_files}};
  for (const auto& list : lists) {
    const auto it = sent.find(list.first);
    if (it == sent.end() || !it->is_array()) continue;
    for (const nlohmann::json& item : *it)
      if (item.is_string()) list.second->push_back(item.get<std::string>());
  }
}

// Resetting before each bind lets one prepared statement check many ids. executeStep is true only
// when a row came back.
bool RowExists(SQLite::Statement& query, qint64 id) {
  query.reset();
  query.bind(1, static_cast<int64_t>(id));
  return query.executeStep();
}

// Creates the database file owner-only before SQLite opens it; an older
// file is made owner-only as well. SQLite's journal takes the same mode.
void PrepareDatabaseFile(const std::string& path) {
  // O_CREAT with 0600 creates a new file owner-only. O_NOFOLLOW makes the open fail when the path
  // is a symbolic link, and then nothing here is changed.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;  // SQLite reports the failure when it opens the file
  ::fchmod(fd, 0600);
  ::close(fd);
}

}  // namespace

// One process-wide helper, opened on the database of whoever is current when it is first asked
// for.
DBHelper* DBHelper::GetInstance() { return Singleton<DBHelper>::get(); }

// Empty while logged out or while the profile has no user folder. Open then does nothing, so db_
// stays null and every use of Db() throws.
std::wstring DBHelper::GetDBPath() {
  if (LoggedOutFlag.load()) return std::wstring();
  const std::wstring user_dir = Profile::GetInstance()->GetUserDir();
  if (user_dir.empty()) return std::wstring();
  return user_dir + L"/ugc_info.db";
}

DBHelper::DBHelper() {
  const std::wstring path = GetDBPath();
  LOG(INFO) << "Open DB: " << path;
  Open(path);
}

// Taking the lock makes the close wait for any operation still running on another thread.
DBHelper::~DBHelper() {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  LOG(INFO) << "Close DB!";
  Close();
}

// The code is logged raw and by name, because an extended code has a different number from the
// primary name printed.
void DBHelper::LogFailure(const SQLite::Exception& e) {
  const int code = e.getErrorCode();
  LOG(ERROR) << code << " " << ResultCodeName(code) << "[" << code << "]: " << e.what();
}

// If the file cannot be opened, db_ stays as it was (null after Close). InitTables then fails
// inside its own catch blocks and only logs.
void DBHelper::Open(const std::wstring& path) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  if (path.empty()) return;
  const std::string utf8 = ToUtf8(path);
  try {
    PrepareDatabaseFile(utf8);
    db_ = std::make_unique<SQLite::Database>(utf8, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE,
                                             kBusyTimeoutMs);
  } catch (const SQLite::Exception& e) {
    LogFailure(e);
  }
  InitTables();
}

void DBHelper::Close() {
  // Every statement is scoped to the operation that made it, so none is
  // left open here; the connection closes at once.
  db_.reset();
}

// Close and open happen under one lock, so no operation runs between them on a closed connection.
// Logged out, the connection stays closed.
void DBHelper::Reopen() {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  const std::wstring path = GetDBPath();
  LOG(INFO) << "Login, Open DB: " << path;
  Close();
  Open(path);
}

// Throws instead of handing out a null reference, so a closed database reaches each caller's catch
// block like any other SQLite failure.
SQLite::Database& DBHelper::Db() {
  if (!db_) throw SQLite::Exception("database not open", SQLITE_MISUSE);
  return *db_;
}

// Counts rows in sqlite_master of type 'table' with that name.
bool DBHelper::TableExists(const char* name) {
  SQLite::Statement query(Db(), "select count(*) from sqlite_master where type='table' and name=?");
  query.bind(1, name);
  return query.executeStep() && query.getColumn(0).getInt() > 0;
}

bool DBHelper::ColumnExists(const char* table, const char* column) {
  SQLite::Statement query(Db(), "select count(*) from pragma_table_info(?) where name=?");
  query.bind(1, table);
  query.bind(2, column);
  return query.executeStep() && query.getColumn(0).getInt() > 0;
}

// If BEGIN fails, it throws before the body runs and nothing needs ending. After a failure the
// original exception is rethrown, so the caller's catch logs the real cause.
void DBHelper::ExecInTransaction(const std::function<void()>& body) {
  SQLite::Database& db = Db();
  db.exec("BEGIN TRANSACTION;");
  try {
    body();
    db.exec("COMMIT TRANSACTION;");
  } catch (...) {
    // End the failed transaction so that later operations start clean.
    if (!sqlite3_get_autocommit(db.getHandle())) {
      try {
        db.exec("ROLLBACK TRANSACTION;");
      } catch (const SQLite::Exception& e) {
        LogFailure(e);
      }
    }
    throw;
  }
}

void DBHelper::InitTables() {
  LOG(INFO) << "init tables";
  // If the check throws, the table counts as missing. The migration is then skipped and the CREATE
  // below is tried.
  bool archive_exists = false;
  try {
    archive_exists = TableExists("archive");
  } catch (const SQLite::Exception& e) {
    LogFailure(e);
  }
  // Older archive tables lack the column, and a table made with only the
  // columns the client reads lacks those of the commit outcome too. A new
  // file (no table yet) and a current table have nothing to migrate, so the
  // schema is asked first rather than the ALTER left to fail into the log
  // at every open.
  try {
    bool announced = false;
    const std::pair<const char*, const char*> columns[] = {
        {"is_conform_autoSubmit", "INTEGER DEFAULT 0"},
        {"forward", "INTEGER DEFAULT 0"},
        {"round", "INTEGER DEFAULT 0"},
        {"reserved", "VARCHAR(1024)"},
        {"attribute", "INTEGER DEFAULT 0"}};
    for (const auto& column : columns) {
      // A missing table will be created whole below, so only an existing one is altered, and only
      // for columns it lacks.
      if (!archive_exists || ColumnExists("archive", column.first)) continue;
      // The "alter" line is logged once per open, however many columns are added.
      if (!announced) LOG(INFO) << "alter archive col";
      announced = true;
      Db().exec(std::string("ALTER TABLE archive ADD COLUMN ") + column.first + " " +
                column.second + ";");
    }
  } catch (const SQLite::Exception& e) {
    LogFailure(e);
  }
  try {
    // Created after the migration pass, so a new file gets the full schema at once and is never
    // altered.
    if (!archive_exists) Db().exec(kCreateArchiveTable);
  } catch (const SQLite::Exception& e) {
    LogFailure(e);
  }
  // Likewise a part table made with only the columns the client reads
  // lacks those the client writes apart from the saves (the add outcome,
  // the replaced files), and an older one the title an add gave the file:
  // without them no part could be read.
  try {
    // A new part table already has status, reserved and site_title. Only an existing table is
    // checked column by column.
    if (!TableExists("archive_video")) {
      Db().exec(kCreateArchiveVideoTable);
    } else {
      bool announced = false;
      const std::pair<const char*, const char*> columns[] = {{"status", "INTEGER DEFAULT 0"},
                                                             {"reserved", "VARCHAR(1024)"},
                                                             {"site_title", "VARCHAR(120)"}};
      for (const auto& column : columns) {
        if (ColumnExists("archive_video", column.first)) continue;
        if (!announced) LOG(INFO) << "alter archive_video col";
        announced = true;
        Db().exec(std::string("ALTER TABLE archive_video ADD COLUMN ") + column.first + " " +
                  column.second + ";");
      }
    }
  } catch (const SQLite::Exception& e) {
    LogFailure(e);
  }
  try {
    // Any database that lacks the withdrawal tables gains them, so Withdrawals and PartWithdrawals
    // find them from then on.
    if (!TableExists("withdrawal")) Db().exec(kCreateWithdrawalTable);
    if (!TableExists("part_withdrawal")) Db().exec(kCreatePartWithdrawalTable);
  } catch (const SQLite::Exception& e) {
    LogFailure(e);
  }
}

// Takes no lock and catches nothing: callers hold mutex_ and handle the exception. Returns the
// rowid this connection inserted last.
qint64 DBHelper::InsertUgc(const ugcInfo& info) {
  SQLite::Statement insert(Db(), kInsertArchive);
  BindArchive(insert, info);
  insert.exec();
  return Db().getLastInsertRowid();
}

qint64 DBHelper::InsertVideo(const videoInfo& info) {
  SQLite::Statement insert(Db(), kInsertVideo);
  BindVideo(insert, info);
  // Besides the save columns, a new row carries the replaced files, the add outcome and the site
  // title. An empty site title is stored as NULL.
  BindReplacedFiles(insert, 17, info.replaced_files);
  insert.bind(18, info.add_outcome_unknown ? 1 : 0);
  if (info.site_title.empty())
    insert.bind(19);
  else
    insert.bind(19, info.site_title);
  insert.exec();
  return Db().getLastInsertRowid();
}

// Inserts only a record not stored yet (id -1). Any other id logs and returns -1 without touching
// the database.
qint64 DBHelper::AddUgcInfo(const ugcInfo& info) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  LOG(INFO) << "add ugc info";
  if (info.id != -1) {
    LOG(ERROR) << "The archive already exists: " << info.id;
    return -1;
  }
  try {
    return InsertUgc(info);
  } catch (const SQLite::Exception& e) {
    LogFailure(e);
    return -1;
  }
}

qint64 DBHelper::AddVideoInfo(const videoInfo& info) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  LOG(INFO) << "add video info";
  if (info.upload.id != -1) {
    LOG(ERROR) << "The video exists: " << info.upload.id;
    return -1;
  }
  try {
    return InsertVideo(info);
  } catch (const SQLite::Exception& e) {
    LogFailure(e);
    return -1;
  }
}

// Checks every id before writing anything. The `ok &&` below means only the first problem is
// logged.
bool DBHelper::AddUgcAndVideos(ugcInfo& info, std::vector<videoInfo>& videos) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  LOG(INFO) << "add ugc info";
  bool ok = info.id == -1;
  if (!ok) LOG(ERROR) << "The archive already exists: " << info.id;
  for (const videoInfo& video : videos) {
    if (ok && video.upload.id != -1) {
      LOG(ERROR) << "The video exists: " << video.upload.id;
      ok = false;
    }
  }
  if (!ok) return false;
  try {
    // The archive row is inserted first, so each part's tree_id can be set to the new id before
    // that part's insert.
    ExecInTransaction([&] {
      info.id = InsertUgc(info);
      for (videoInfo& video : videos) {
        video.tree_id = info.id;
        video.upload.id = InsertVideo(video);
      }
    });
    return true;
  } catch (const SQLite::Exception& e) {
    LogFailure(e);
    // After the rollback, the ids handed out inside the transaction name no rows, so they are all
    // reset to -1 to show nothing was kept.
    info.id = -1;
    for (videoInfo& video : videos) video.upload.id = -1;
    return false;
  }
}

// Returns true whenever the deletes ran, even when no row had that id.
bool DBHelper::DeleteUgcInfo(qint64 id) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  LOG(INFO) << "delete ugc info";
  try {
    if (!TableExists("archive")) {
      LOG(ERROR) << "Table [archive] not exists!";
      return false;
    }
    // -1 is the id of a record never stored, so there is nothing to delete.
    if (id == -1) {
      LOG(ERROR) << "Row id is invalid.";
      return false;
    }
    ExecInTransaction([&] {
      // The id is a qint64 turned into digits, and both deletes commit or roll back together.
      Db().exec("DELETE FROM archive WHERE id=" + std::to_string(id) + ";");
      Db().exec("DELETE FROM archive_video WHERE tree_id=" + std::to_string(id) + ";");
    });
    return true;
  } catch (const SQLite::Exception& e) {
    LogFailure(e);
    return false;
  }
}

qint64 DBHelper::DeleteUgcInfoWithdrawing(qint64 id, const std::string& record) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  LOG(INFO) << "delete ugc info " << id << ", its site archive to be taken back";
  if (id == -1) return -1;
  try {
    qint64 withdrawal = -1;
    // The withdrawal is inserted first and its id captured. If either delete then fails, the
    // rollback removes the withdrawal too and -1 is returned.
    ExecInTransaction([&] {
      SQLite::Statement insert(Db(), "INSERT INTO withdrawal (record) VALUES (?);");
      insert.bind(1, record);
      insert.exec();
      withdrawal = Db().getLastInsertRowid();
      SQLite::Statement archive(Db(), "DELETE FROM archive WHERE id=?;");
      archive.bind(1, static_cast<int64_t>(id));
      archive.exec();
      SQLite::Statement parts(Db(), "DELETE FROM archive_video WHERE tree_id=?;");
      parts.bind(1, static_cast<int64_t>(id));
      parts.exec();
    });
    return withdrawal;
  } catch (const SQLite::Exception& e) {
    LogFailure(e);
    return -1;
  }
}

// A missing table gives an empty list. On an error midway, the rows read up to then are returned.
std::vector<std::pair<qint64, std::string>> DBHelper::Withdrawals() {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  std::vector<std::pair<qint64, std::string>> rows;
  try {
    if (!TableExists("withdrawal")) return rows;
    // AUTOINCREMENT ids only grow, so ordering by id gives oldest first.
    SQLite::Statement query(Db(), "SELECT id, record FROM withdrawal ORDER BY id;");
    while (query.executeStep())
      rows.emplace_back(query.getColumn(0).getInt64(), query.getColumn(1).getString());
  } catch (const SQLite::Exception& e) {
    LogFailure(e);
  }
  return rows;
}

// True only when exactly one row went, so ending an id already ended gives false.
bool DBHelper::EndWithdrawal(qint64 withdrawal_id) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  try {
    SQLite::Statement remove(Db(), "DELETE FROM withdrawal WHERE id=?;");
    remove.bind(1, static_cast<int64_t>(withdrawal_id));
    return remove.exec() == 1;
  } catch (const SQLite::Exception& e) {
    LogFailure(e);
    return false;
  }
}

// Runs without the lock on its own connection, which closes when db leaves scope. A negative
// member or withdrawal id fails before any open.
bool DBHelper::EndWithdrawalOf(int mid, qint64 withdrawal_id) {
  if (mid < 0 || withdrawal_id < 0) return false;
  try {
    SQLite::Database db = OpenDatabaseOf(mid);
    SQLite::Statement remove(db, "DELETE FROM withdrawal WHERE id=?;");
    remove.bind(1, static_cast<int64_t>(withdrawal_id));
    return remove.exec() == 1;
  } catch (const SQLite::Exception& e) {
    LogFailure(e);
    return false;
  }
}

// No lock or catch: the callers hold mutex_, and some call it inside a transaction.
qint64 DBHelper::InsertPartWithdrawal(const PartWithdrawal& withdrawal) {
  SQLite::Statement insert(
      Db(), "INSERT INTO part_withdrawal (aid, file_name, part_id) VALUES (?, ?, ?);");
  insert.bind(1, static_cast<int64_t>(withdrawal.aid));
  insert.bind(2, withdrawal.file_name);
  insert.bind(3, static_cast<int64_t>(withdrawal.part_id));
  insert.exec();
  return Db().getLastInsertRowid();
}

qint64 DBHelper::KeepPartWithdrawal(const PartWithdrawal& withdrawal) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  try {
    return InsertPartWithdrawal(withdrawal);
  } catch (const SQLite::Exception& e) {
    LogFailure(e);
    return -1;
  }
}

// Every caller passes a fixed table name and the id is bound. A missing id changes nothing and
// does not throw.
void DBHelper::DeleteRow(const char* table, qint64 id) {
  SQLite::Statement remove(Db(), std::string("DELETE FROM ") + table + " WHERE id=?;");
  remove.bind(1, static_cast<int64_t>(id));
  remove.exec();
}

// One prepared update is reused for every entry. Ids with no row change nothing, and an empty map
// writes nothing. For example, {12:1, 15:2} gives part 12 index_order 1 and part 15 index_order 2.
void DBHelper::WriteNumbers(const std::map<qint64, int>& numbers) {
  SQLite::Statement update(Db(), "UPDATE archive_video SET index_order = ? WHERE id=?;");
  for (const auto& number : numbers) {
    update.reset();
    update.bind(1, number.second);
    update.bind(2, static_cast<int64_t>(number.first));
    update.exec();
  }
}

// The new part's id, or -1 when the record was already stored or any step failed.
qint64 DBHelper::AddVideoInfoEndingWithdrawal(const videoInfo& info, qint64 ended,
                                              const std::map<qint64, int>& numbers) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  LOG(INFO) << "add video info, part withdrawal " << ended << " ends";
  if (info.upload.id != -1) {
    LOG(ERROR) << "The video exists: " << info.upload.id;
    return -1;
  }
  try {
    qint64 id = -1;
    ExecInTransaction([&] {
      // -1 means no withdrawal ends. Otherwise its delete, the insert and the numbers all commit
      // or roll back together.
      if (ended != -1) {
        DeleteRow("part_withdrawal", ended);
      }
      id = InsertVideo(info);
      WriteNumbers(numbers);
    });
    return id;
  } catch (const SQLite::Exception& e) {
    LogFailure(e);
    return -1;
  }
}

// The part's delete and the new numbers of the others commit together, or neither does.
bool DBHelper::DeleteVideoInfoNumbering(qint64 id, const std::map<qint64, int>& numbers) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  LOG(INFO) << "delete video info " << id << ", the parts after it numbered anew";
  if (id == -1) return false;
  try {
    ExecInTransaction([&] {
      DeleteRow("archive_video", id);
      WriteNumbers(numbers);
    });
    return true;
  } catch (const SQLite::Exception& e) {
    LogFailure(e);
    return false;
  }
}

// Returns the id of the kept withdrawal. A failure at any step rolls back the delete as well and
// gives -1.
qint64 DBHelper::DeleteVideoInfoWithdrawing(qint64 id, const PartWithdrawal& withdrawal,
                                            const std::map<qint64, int>& numbers) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  LOG(INFO) << "delete video info " << id << ", its file to be taken back";
  if (id == -1) return -1;
  try {
    qint64 kept = -1;
    ExecInTransaction([&] {
      DeleteRow("archive_video", id);
      kept = InsertPartWithdrawal(withdrawal);
      WriteNumbers(numbers);
    });
    return kept;
  } catch (const SQLite::Exception& e) {
    LogFailure(e);
    return -1;
  }
}

// Same reading rules as Withdrawals: oldest first, with an empty or partial list on a missing
// table or an error.
std::vector<PartWithdrawal> DBHelper::PartWithdrawals() {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  std::vector<PartWithdrawal> rows;
  try {
    if (!TableExists("part_withdrawal")) return rows;
    SQLite::Statement query(
        Db(), "SELECT id, aid, file_name, part_id FROM part_withdrawal ORDER BY id;");
    while (query.executeStep()) {
      PartWithdrawal row;
      row.id = query.getColumn(0).getInt64();
      row.aid = query.getColumn(1).getInt64();
      row.file_name = query.getColumn(2).getString();
      row.part_id = query.getColumn(3).getInt64();
      rows.push_back(row);
    }
  } catch (const SQLite::Exception& e) {
    LogFailure(e);
  }
  return rows;
}

// True only when exactly one row was removed.
bool DBHelper::EndPartWithdrawal(qint64 id) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  try {
    SQLite::Statement remove(Db(), "DELETE FROM part_withdrawal WHERE id=?;");
    remove.bind(1, static_cast<int64_t>(id));
    return remove.exec() == 1;
  } catch (const SQLite::Exception& e) {
    LogFailure(e);
    return false;
  }
}

// Opens without OPEN_CREATE, PrepareDatabaseFile or InitTables. A member with no database file
// therefore throws, and the caller returns false.
SQLite::Database DBHelper::OpenDatabaseOf(int mid) {
  const std::string path = (Profile::MemberDir(mid) + QStringLiteral("/ugc_info.db")).toStdString();
  return SQLite::Database(path, SQLite::OPEN_READWRITE, kBusyTimeoutMs);
}

bool DBHelper::DeleteUgcInfoOf(int mid, qint64 id, std::string* cover_path) {
  LOG(INFO) << "delete ugc info " << id << " of member " << mid;
  if (mid < 0 || id < 0) return false;
  try {
    SQLite::Database db = OpenDatabaseOf(mid);
    {
      SQLite::Statement query(db, "SELECT cover_path FROM archive WHERE id=?;");
      query.bind(1, static_cast<int64_t>(id));
      if (!query.executeStep()) {
        LOG(WARNING) << "no archive " << id << " in the database of member " << mid;
        return false;
      }
      if (cover_path) *cover_path = query.getColumn(0).getString();
    }
    // If commit is not reached, the SQLite::Transaction destructor rolls back, so an exception
    // leaves both tables as they were.
    SQLite::Transaction transaction(db);
    SQLite::Statement archive(db, "DELETE FROM archive WHERE id=?;");
    archive.bind(1, static_cast<int64_t>(id));
    archive.exec();
    SQLite::Statement parts(db, "DELETE FROM archive_video WHERE tree_id=?;");
    parts.bind(1, static_cast<int64_t>(id));
    parts.exec();
    transaction.commit();
    return true;
  } catch (const SQLite::Exception& e) {
    LogFailure(e);
    return false;
  }
}

// True only when a row with that id exists and was updated.
bool DBHelper::SetCommitOutcome(qint64 id, qint64 added_aid, bool outcome_unknown) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  LOG(INFO) << "set commit outcome of archive " << id << ": added aid " << added_aid
            << ", unknown " << outcome_unknown;
  try {
    return UpdateCommitOutcome(Db(), id, added_aid, outcome_unknown);
  } catch (const SQLite::Exception& e) {
    LogFailure(e);
    return false;
  }
}

// Sets round to 1, and the titles and files given become the whole of [reserved]. They must
// therefore be the full lists, not only the newest commit's.
bool DBHelper::SetCommitSent(qint64 id, const std::vector<std::string>& titles,
                             const std::vector<std::string>& files) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  LOG(INFO) << "set what the commit of archive " << id << " sends: " << titles.size()
            << " titles, " << files.size() << " files";
  try {
    SQLite::Statement update(Db(), kUpdateCommitSent);
    update.bind(1, SentText(titles, files));
    update.bind(2, static_cast<int64_t>(id));
    return update.exec() > 0;
  } catch (const SQLite::Exception& e) {
    LogFailure(e);
    return false;
  }
}

// Same write as SetCommitOutcome on another member's existing database, without the lock. Negative
// ids fail at once.
bool DBHelper::SetCommitOutcomeOf(int mid, qint64 id, qint64 added_aid, bool outcome_unknown) {
  LOG(INFO) << "set commit outcome of archive " << id << " of member " << mid << ": added aid "
            << added_aid << ", unknown " << outcome_unknown;
  if (mid < 0 || id < 0) return false;
  try {
    SQLite::Database db = OpenDatabaseOf(mid);
    return UpdateCommitOutcome(db, id, added_aid, outcome_unknown);
  } catch (const SQLite::Exception& e) {
    LogFailure(e);
    return false;
  }
}

// Writes [attribute] only, as 1 or 0. False when no row has the id.
bool DBHelper::SetEditOwed(qint64 id, bool owed) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  LOG(INFO) << "set edit owed of archive " << id << ": " << owed;
  try {
    SQLite::Statement update(Db(), kUpdateEditOwed);
    update.bind(1, owed ? 1 : 0);
    update.bind(2, static_cast<int64_t>(id));
    return update.exec() > 0;
  } catch (const SQLite::Exception& e) {
    LogFailure(e);
    return false;
  }
}

// Writes [status] only, as 1 or 0. False when no row has the id.
bool DBHelper::SetAddOutcome(qint64 part_id, bool outcome_unknown) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  LOG(INFO) << "set add outcome of part " << part_id << ": unknown " << outcome_unknown;
  try {
    SQLite::Statement update(Db(), kUpdateAddOutcome);
    update.bind(1, outcome_unknown ? 1 : 0);
    update.bind(2, static_cast<int64_t>(part_id));
    return update.exec() > 0;
  } catch (const SQLite::Exception& e) {
    LogFailure(e);
    return false;
  }
}

// An empty list clears the column to NULL, so the part then has no files to take out.
bool DBHelper::SetReplacedFiles(qint64 part_id, const std::vector<std::string>& files) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  LOG(INFO) << "set replaced files of part " << part_id << ": " << files.size();
  try {
    SQLite::Statement update(Db(), kUpdateReplacedFiles);
    BindReplacedFiles(update, 1, files);
    update.bind(2, static_cast<int64_t>(part_id));
    return update.exec() > 0;
  } catch (const SQLite::Exception& e) {
    LogFailure(e);
    return false;
  }
}

// An empty title is stored as NULL. The log says only whether a title is kept, never the title
// itself.
bool DBHelper::SetSiteTitle(qint64 part_id, const std::string& title) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  LOG(INFO) << "set site title of part " << part_id << ": " << (title.empty() ? "none" : "kept");
  try {
    SQLite::Statement update(Db(), kUpdateSiteTitle);
    if (title.empty())
      update.bind(1);
    else
      update.bind(1, title);
    update.bind(2, static_cast<int64_t>(part_id));
    return update.exec() > 0;
  } catch (const SQLite::Exception& e) {
    LogFailure(e);
    return false;
  }
}

// Writes only [state], on another member's existing database. True only when exactly one part row
// changed.
bool DBHelper::SetPartStateOf(int mid, qint64 part_id, const std::string& state) {
  LOG(INFO) << "set state of part " << part_id << " of member " << mid << ": " << state;
  if (mid < 0 || part_id < 0) return false;
  try {
    SQLite::Database db = OpenDatabaseOf(mid);
    SQLite::Statement update(db, kUpdatePartState);
    update.bind(1, state);
    update.bind(2, static_cast<int64_t>(part_id));
    return update.exec() == 1;
  } catch (const SQLite::Exception& e) {
    LogFailure(e);
    return false;
  }
}

// True whenever the delete ran, even when no row had the id. -1 is refused as a record never
// stored.
bool DBHelper::DeleteVideoInfo(qint64 id) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  LOG(INFO) << "delete video info";
  try {
    if (!TableExists("archive_video")) {
      LOG(ERROR) << "Table [video] not existed!";
      return false;
    }
    if (id == -1) {
      LOG(ERROR) << "Row Id is invalid.";
      return false;
    }
    Db().exec("DELETE FROM archive_video WHERE id =" + std::to_string(id) + ";");
    return true;
  } catch (const SQLite::Exception& e) {
    LogFailure(e);
    return false;
  }
}

void DBHelper::GetUgcInfo(std::map<qint64, ugcInfo>& archives) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  LOG(INFO) << "get ugc info";
  try {
    if (!TableExists("archive")) {
      LOG(ERROR) << "Table [archive] not exists!";
      return;
    }
    // The map is cleared only once the statement is prepared. A missing table or a failed prepare
    // leaves it as it was, while a failure midway leaves the rows read so far.
    SQLite::Statement query(Db(), kSelectArchives);
    archives.clear();
    while (query.executeStep()) {
      ugcInfo info;
      info.id = query.getColumn(0).getInt64();
      info.aid = query.getColumn(1).getInt64();
      info.type_id = query.getColumn(2).getInt();
      info.title = query.getColumn(3).getString();
      info.mission_id = query.getColumn(4).getInt();
      info.refer = query.getColumn(5).getString();
      info.cover_url = query.getColumn(6).getString();
      info.cover_path = query.getColumn(7).getString();
      info.tag = tag_text::Split(query.getColumn(8).getString());
      info.description = query.getColumn(9).getString();
      info.copyright = query.getColumn(10).getInt();
      info.state = query.getColumn(11).getInt();
      info.keywords_change = query.getColumn(12).getInt();
      info.is_conform_autoSubmit = query.getColumn(13).getInt() != 0;
      // A [forward] of 0, or any value IsSiteAid rejects, is read as -1 (no aid kept).
      const qint64 added_aid = query.getColumn(14).getInt64();
      info.added_aid = ugcInfo::IsSiteAid(added_aid) ? added_aid : -1;
      info.commit_outcome_unknown = query.getColumn(15).getInt() != 0;
      // [reserved] is read only in the states where kUpdateCommitOutcome keeps it: outcome
      // unknown, or an aid kept.
      if (info.commit_outcome_unknown || ugcInfo::IsSiteAid(info.added_aid))
        ReadSent(query.getColumn(16).getString(), &info);
      info.edit_owed = query.getColumn(17).getInt() != 0;
      archives[info.id] = std::move(info);
    }
  } catch (const SQLite::Exception& e) {
    LogFailure(e);
  }
}

void DBHelper::GetVideoInfo(std::map<qint64, videoInfo>& videos) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  LOG(INFO) << "get video info";
  try {
    if (!TableExists("archive_video")) {
      LOG(ERROR) << "Table [video] not existed!";
      return;
    }
    // Same clearing rule as GetUgcInfo. The map is keyed by the row id held in upload.id.
    SQLite::Statement query(Db(), kSelectVideos);
    videos.clear();
    while (query.executeStep()) {
      videoInfo info;
      info.upload.id = query.getColumn(0).getInt64();
      info.tree_id = query.getColumn(1).getInt64();
      info.eptitle = query.getColumn(2).getString();
      info.description = query.getColumn(3).getString();
      info.upload.filepath = FromUtf8(query.getColumn(4).getString());
      info.upload.filename = query.getColumn(5).getString();
      info.upload.upload_url = query.getColumn(6).getString();
      info.upload.paused = query.getColumn(7).getInt() != 0;
      info.upload.finished = query.getColumn(8).getInt() != 0;
      info.upload.offset = query.getColumn(9).getInt64();
      info.state = query.getColumn(10).getString();
      info.cid = query.getColumn(11).getInt64();
      info.duration = query.getColumn(12).getInt();
      info.upload.filesize = query.getColumn(13).getInt64();
      info.index_order = query.getColumn(14).getInt();
      info.ctime = query.getColumn(15).getString();
      info.mtime = query.getColumn(16).getString();
      info.add_outcome_unknown = query.getColumn(17).getInt() != 0;
      // A NULL or malformed [reserved] gives an empty list of replaced files.
      info.replaced_files = ReadReplacedFiles(query.getColumn(18).getString());
      info.site_title = query.getColumn(19).getString();
      videos[info.upload.id] = std::move(info);
    }
  } catch (const SQLite::Exception& e) {
    LogFailure(e);
  }
}

bool DBHelper::SetUgcInfo(const std::map<qint64, ugcInfo>& archives) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  LOG(INFO) << "set ugc info";
  try {
    ExecInTransaction([&] {
      // An update of a row that no longer exists changes nothing, which is
      // all a save does for such an archive.
      SQLite::Statement update(Db(), kUpdateArchive);
      for (const auto& entry : archives) {
        const ugcInfo& info = entry.second;
        // A record with a negative id ends the pass. Records after it in map order are not
        // written, and those before it still commit.
        if (info.id < 0) {
          LOG(ERROR) << "Save archive failed: db_id is nagative!";
          break;
        }
        update.reset();
        BindArchive(update, info);
        // The row id goes after the 13 bound columns, as the WHERE parameter.
        update.bind(14, static_cast<int64_t>(info.id));
        update.exec();
      }
    });
    return true;
  } catch (const SQLite::Exception& e) {
    LogFailure(e);
    return false;
  }
}

bool DBHelper::SetVideoInfo(const std::map<qint64, videoInfo>& videos) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  LOG(INFO) << "set video info";
  try {
    ExecInTransaction([&] {
      SQLite::Statement archive_exists(Db(), kArchiveExists);
      SQLite::Statement update(Db(), kUpdateVideo);
      // Parts of one archive share the answer; nothing deletes archive rows
      // while the pass holds the lock.
      std::map<qint64, bool> known_archives;
      for (const auto& entry : videos) {
        const videoInfo& info = entry.second;
        // A negative part or archive id ends the pass. The parts written before it still commit.
        if (info.upload.id < 0 || info.tree_id < 0) {
          LOG(ERROR) << "Save video failed: tree_id or db_id is nagative!";
          break;
        }
        auto known = known_archives.find(info.tree_id);
        if (known == known_archives.end()) {
          known = known_archives.emplace(info.tree_id, RowExists(archive_exists, info.tree_id)).first;
        }
        // A part whose archive row is gone is skipped, and the parts after it are still written.
        if (!known->second) {
          LOG(ERROR) << "The video's archive not exists: " << info.tree_id;
          continue;
        }
        update.reset();
        BindVideo(update, info);
        // The row id goes after the 16 bound columns, as the WHERE parameter.
        update.bind(17, static_cast<int64_t>(info.upload.id));
        // No row changed: the part's row is gone.
        if (update.exec() == 0) LOG(ERROR) << "The video not exists: " << info.upload.id;
      }
    });
    return true;
  } catch (const SQLite::Exception& e) {
    LogFailure(e);
    return false;
  }
}
