// Times ArchiveStore::SaveUploadInfos and ArchiveStore::Reload against a
// plain prepared-statement loop over the same rows in one transaction, for
// growing numbers of parts (ten per archive). The last line is
//   store save-ratio R1 reload-ratio R2
// with R = store time / plain-loop time at 1,000 archives and 10,000 parts.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

#include "foundation/ArchiveStore.h"
#include "foundation/DBHelper.h"
#include "foundation/DataDir.h"
#include "foundation/LoggedOutFlag.h"
#include "foundation/Profile.h"
#include "platform/AtExitManager.h"
#include "platform/Logging.h"

namespace {

constexpr int kPartsPerArchive = 10;
constexpr int kRepeats = 7;
constexpr int kMid = 777;

// Runs the callable kRepeats times, timing each run in milliseconds on the steady clock, and
// returns the middle value after sorting. With 7 runs that is index 7/2 = 3, so one slow or fast
// outlier run does not move the figure.
double MedianMs(const std::function<void()>& run) {
  std::vector<double> times;
  for (int i = 0; i < kRepeats; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    const auto end = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Fills the user's database with archives and their parts (not timed).
void Fill(const std::string& path, int archives) {
  // Opens the file without OPEN_CREATE, so the tables must already exist; main calls
  // DBHelper::GetInstance() to create them before the first Measure.
  SQLite::Database db(path, SQLite::OPEN_READWRITE);
  // Parts are deleted before archives and outside the transaction, so each Measure round starts
  // from exactly the requested rows instead of adding to the previous round's.
  db.exec("DELETE FROM archive_video; DELETE FROM archive;");
  // All inserts commit once at the end; if an exception leaves the commit unreached, the
  // Transaction destructor rolls them back.
  SQLite::Transaction transaction(db);
  // Only the title is bound per row; every other column is the same literal for every archive.
  SQLite::Statement archive(db,
                            "INSERT INTO archive (aid, type_id, title, mission_id, refer, cover_url, "
                            "cover_path, tag, description, copyright, state, keywords_change, "
                            "is_conform_autoSubmit) VALUES (-1, 17, ?, -1, '', '', '/tmp/c.png', "
                            "'game,fun', 'a description of the archive', 1, 9999999, 1, 0)");
  SQLite::Statement part(db,
                         "INSERT INTO archive_video (tree_id, eptitle, description, filepath, "
                         "filename, upload_url, paused, finished, offset, state, cid, duration, "
                         "filesize, index_order, ctime, mtime) VALUES (?, ?, 'part description', "
                         "?, 'srv_file_name', 'http://127.0.0.1/upload', 0, 0, 0, 'video_local', "
                         "-1, 0, 104857600, ?, '', '')");
  for (int a = 0; a < archives; ++a) {
    // A statement that has already run must be reset before its parameters are bound again.
    archive.reset();
    archive.bind(1, "archive " + std::to_string(a));
    archive.exec();
    // The new archive's row id becomes the tree_id of its parts, which is what ties each part to
    // its archive.
    const int64_t id = db.getLastInsertRowid();
    for (int p = 0; p < kPartsPerArchive; ++p) {
      part.reset();
      part.bind(1, id);
      part.bind(2, "P" + std::to_string(p + 1));
      part.bind(3, "/home/user/videos/file_" + std::to_string(a) + "_" + std::to_string(p) +
                       ".mp4");
      // index_order runs 1 to kPartsPerArchive within each archive.
      part.bind(4, p + 1);
      part.exec();
    }
  }
  transaction.commit();
}

// The same rows written with one prepared update per table in one
// transaction.
void PlainSave(SQLite::Database& db, const std::map<qint64, ugcInfo>& archives,
               const std::map<qint64, videoInfo>& parts) {
  // Every update runs in one transaction, so the changes commit once rather than once per
  // statement.
  SQLite::Transaction transaction(db);
  SQLite::Statement archive(db,
                            "UPDATE archive SET aid = ?, type_id = ?, title = ?, mission_id = ?, "
                            "refer = ?, cover_url = ?, cover_path = ?, tag = ?, description = ?, "
                            "copyright = ?, state = ?, keywords_change = ?, "
                            "is_conform_autoSubmit = ? WHERE id=?");
  // Each ugcInfo is bound column by column in the SET order, with its id as parameter 14 in the
  // WHERE clause; an id with no row changes nothing.
  for (const auto& entry : archives) {
    const ugcInfo& u = entry.second;
    archive.reset();
    archive.bind(1, static_cast<int64_t>(u.aid));
    archive.bind(2, u.type_id);
    archive.bind(3, u.title);
    archive.bind(4, u.mission_id);
    archive.bind(5, u.refer);
    archive.bind(6, u.cover_url);
    archive.bind(7, u.cover_path);
    // An empty tag list binds an empty string; otherwise entries 0 and 1 are joined with a comma,
    // so "game" and "fun" give the "game,fun" that Fill wrote.
    archive.bind(8, u.tag.empty() ? std::string() : u.tag[0] + "," + u.tag[1]);
    archive.bind(9, u.description);
    archive.bind(10, u.copyright);
    archive.bind(11, u.state);
    archive.bind(12, u.keywords_change);
    archive.bind(13, u.is_conform_autoSubmit ? 1 : 0);
    archive.bind(14, static_cast<int64_t>(u.id));
    archive.exec();
  }
  // The part statement is prepared after the archive loop but within the same transaction.
  SQLite::Statement part(db,
                         "UPDATE archive_video SET tree_id = ?, eptitle = ?, description = ?, "
                         "filepath = ?, filename = ?, upload_url = ?, paused = ?, finished = ?, "
                         "offset = ?, state = ?, cid = ?, duration = ?, filesize = ?, "
                         "index_order = ?, ctime = ?, mtime = ? WHERE id=?");
  for (const auto& entry : parts) {
    const videoInfo& v = entry.second;
    part.reset();
    part.bind(1, static_cast<int64_t>(v.tree_id));
    part.bind(2, v.eptitle);
    part.bind(3, v.description);
    // videoInfo keeps the path as a wide string; it is converted through QString to a narrow UTF-8
    // string for the column.
    part.bind(4, QString::fromStdWString(v.upload.filepath).toStdString());
    part.bind(5, v.upload.filename);
    part.bind(6, v.upload.upload_url);
    part.bind(7, v.upload.paused ? 1 : 0);
    part.bind(8, v.upload.finished ? 1 : 0);
    part.bind(9, static_cast<int64_t>(v.upload.offset));
    part.bind(10, v.state);
    part.bind(11, static_cast<int64_t>(v.cid));
    part.bind(12, v.duration);
    part.bind(13, static_cast<int64_t>(v.upload.filesize));
    part.bind(14, v.index_order);
    part.bind(15, v.ctime);
    part.bind(16, v.mtime);
    part.bind(17, static_cast<int64_t>(v.upload.id));
    part.exec();
  }
  transaction.commit();
}

// The same rows read into the same records with one prepared query per
// table in one transaction, into arrays sized for them beforehand.
size_t PlainReload(SQLite::Database& db, size_t archive_count, size_t part_count) {
  // Reserving the known counts keeps push_back from reallocating while rows are read. The counts
  // come from Measure's copies, so they match the filled rows.
  std::vector<ugcInfo> archives;
  std::vector<videoInfo> parts;
  archives.reserve(archive_count);
  parts.reserve(part_count);
  // Both SELECTs run inside one transaction, which is committed after the reads; nothing is
  // written.
  SQLite::Transaction transaction(db);
  SQLite::Statement archive(db,
                            "SELECT id, aid, type_id, title, mission_id, refer, cover_url, "
                            "cover_path, tag, description, copyright, state, keywords_change, "
                            "is_conform_autoSubmit FROM archive");
  while (archive.executeStep()) {
    ugcInfo u;
    u.id = archive.getColumn(0).getInt64();
    u.aid = archive.getColumn(1).getInt();
    u.type_id = archive.getColumn(2).getInt();
    u.title = archive.getColumn(3).getString();
    u.mission_id = archive.getColumn(4).getInt();
    u.refer = archive.getColumn(5).getString();
    u.cover_url = archive.getColumn(6).getString();
    u.cover_path = archive.getColumn(7).getString();
    // The tag column is read as one string and becomes a one-entry list; it is not split at
    // commas.
    u.tag = {archive.getColumn(8).getString()};
    u.description = archive.getColumn(9).getString();
    u.copyright = archive.getColumn(10).getInt();
    u.state = archive.getColumn(11).getInt();
    u.keywords_change = archive.getColumn(12).getInt();
    u.is_conform_autoSubmit = archive.getColumn(13).getInt() != 0;
    archives.push_back(std::move(u));
  }
  SQLite::Statement part(db,
                         "SELECT id, tree_id, eptitle, description, filepath, filename, "
                         "upload_url, paused, finished, offset, state, cid, duration, filesize, "
                         "index_order, ctime, mtime FROM archive_video");
  while (part.executeStep()) {
    videoInfo v;
    v.upload.id = part.getColumn(0).getInt64();
    v.tree_id = part.getColumn(1).getInt64();
    v.eptitle = part.getColumn(2).getString();
    v.description = part.getColumn(3).getString();
    // This reverses PlainSave's conversion: the UTF-8 column text goes through QString back to a
    // wide string.
    v.upload.filepath = QString::fromStdString(part.getColumn(4).getString()).toStdWString();
    v.upload.filename = part.getColumn(5).getString();
    v.upload.upload_url = part.getColumn(6).getString();
    v.upload.paused = part.getColumn(7).getInt() != 0;
    v.upload.finished = part.getColumn(8).getInt() != 0;
    v.upload.offset = part.getColumn(9).getInt64();
    v.state = part.getColumn(10).getString();
    v.cid = part.getColumn(11).getInt();
    v.duration = part.getColumn(12).getInt();
    v.upload.filesize = part.getColumn(13).getInt64();
    v.index_order = part.getColumn(14).getInt();
    v.ctime = part.getColumn(15).getString();
    v.mtime = part.getColumn(16).getString();
    parts.push_back(std::move(v));
  }
  transaction.commit();
  // Returns the record total, for example 1,000 archives plus 10,000 parts gives 11,000; Measure
  // ignores the value.
  return archives.size() + parts.size();
}

// Each field holds the median milliseconds of one of the four timed runs in Measure.
struct Result {
  double store_save, plain_save, store_reload, plain_reload;
};

Result Measure(int archives, const std::string& db_path) {
  // Filling is not timed; every timed run in this round works on the rows written here.
  Fill(db_path, archives);
  ArchiveStore* store = ArchiveStore::GetInstance();
  // Loads the filled rows into the store, so that GetAllVideoInfo and GetAllUgcInfo return them.
  store->Reload();
  std::map<qint64, uploadInfo> uploads;
  for (const auto& entry : store->GetAllVideoInfo()) {
    uploadInfo upload = entry.second.upload;
    // Each upload gets offset 1 << 20 = 1,048,576, a value that differs from the stored 0, and
    // each is kept under the same key as in the store's map.
    upload.offset = 1 << 20;
    uploads[entry.first] = upload;
  }
  // These copies are taken once before timing, so each PlainSave repeat writes the same unchanged
  // rows.
  const auto archive_copy = store->GetAllUgcInfo();
  const auto part_copy = store->GetAllVideoInfo();
  // This second connection to the same file waits up to 60,000 ms on a lock held by the store's
  // connection rather than failing at once.
  SQLite::Database plain(db_path, SQLite::OPEN_READWRITE, 60000);

  Result r{};
  // The order is fixed: store save, plain save, store reload, plain reload, each run kRepeats
  // times.
  r.store_save = MedianMs([&] { store->SaveUploadInfos(uploads); });
  r.plain_save = MedianMs([&] { PlainSave(plain, archive_copy, part_copy); });
  r.store_reload = MedianMs([&] { store->Reload(); });
  r.plain_reload = MedianMs([&] { PlainReload(plain, archive_copy.size(), part_copy.size()); });
  return r;
}

}  // namespace

int main() {
  AtExitManager exit_manager;
  // The temporary directory is deleted when home goes out of scope; pointing XDG_DATA_HOME into it
  // keeps the database out of the real data folder.
  QTemporaryDir home;
  qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
  // This is called after XDG_DATA_HOME is set and before any data path is read below.
  ResetDataDirForTesting();
  logging::LoggingSettings settings;
  settings.log_file = (home.path() + "/release.log").toStdString();
  logging::InitLogging(settings);
  logging::SetMinLogLevel(logging::LOG_FATAL);  // keep the output to the figures

  // The user is set before GetDBPath is read on the next lines, and kMid is the user id passed
  // here.
  Profile::GetInstance()->SetCurrentUser("bench", kMid, 0, "key", true);
  LoggedOutFlag = false;
  const std::string db_path = QString::fromStdWString(DBHelper::GetDBPath()).toStdString();
  // This must come before the first Measure, because Fill opens the file without creating tables.
  DBHelper::GetInstance();  // creates the tables

  std::printf("%8s %8s %12s %12s %12s %12s %14s %14s\n", "archives", "parts", "store-save",
              "plain-save", "store-reload", "plain-reload", "save/part", "reload/part");
  Result last{};
  // The sizes give 2,500, 5,000 and 10,000 parts; after the loop, last holds the 1,000-archive
  // figures the ratio line uses.
  for (int archives : {250, 500, 1000}) {
    last = Measure(archives, db_path);
    // The per-part columns multiply milliseconds by 1,000 and divide by parts to give
    // microseconds, for example 50 ms over 10,000 parts prints 5.00us.
    const int parts = archives * kPartsPerArchive;
    // Constant time per part as the parts grow means linear.
    std::printf("%8d %8d %10.2fms %10.2fms %10.2fms %10.2fms %12.2fus %12.2fus\n", archives, parts,
                last.store_save, last.plain_save, last.store_reload, last.plain_reload,
                last.store_save * 1000.0 / parts, last.store_reload * 1000.0 / parts);
  }
  // A ratio above 1 means the store took longer than the plain loop at 1,000 archives.
  std::printf("store save-ratio %.2f reload-ratio %.2f\n", last.store_save / last.plain_save,
              last.store_reload / last.plain_reload);
  // Flushes the figures before main returns, so nothing printed is left buffered at exit.
  std::fflush(stdout);
  return 0;
}
