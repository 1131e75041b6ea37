/*
 * Exercises the per-user SQLite store through the DBHelper singleton against a real file that
 * DatabaseFixture places under the test user's data folder. Each test gets the helper with
 * GetInstance, which opens the file and sets up its tables. It then checks the outcome three ways:
 * the helper's own read-back methods, a second connection from Inspect or Count that queries the
 * file directly, and the log lines gathered by log_. Tests of migration and broken schemas build
 * the file with SQLiteCpp first, so that work has to come before the first GetInstance call.
 * Reopen and Singleton Destroy run the open and close paths again within one test.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "foundation/DatabaseFixture.h"

namespace {

using foundation_test::DatabaseFixture;

class DBHelperTest : public DatabaseFixture {};

TEST_F(DBHelperTest, FreshDatabaseHasTheExactSchemaAndIsOwnerOnly) {
  DBHelper::GetInstance();
  // The logged line carries the full path, so this count matches only an open of this user's file.
  EXPECT_EQ(log_->Count("INFO:DBHelper.cpp Open DB: " + DbPath().toStdString()), 1);
  EXPECT_EQ(log_->Count("INFO:DBHelper.cpp init tables"), 1);
  // A new file has no archive table to migrate: nothing is tried, nothing
  // fails into the log.
  EXPECT_EQ(log_->Count("INFO:DBHelper.cpp alter archive col"), 0);
  EXPECT_FALSE(log_->HasPrefix("ERROR:"));

  // The sqlite3 shell prints each stored CREATE statement on its own line in creation order.
  // SQLite makes sqlite_sequence itself when the first AUTOINCREMENT table is created, which is
  // why it sits right after archive in the expected text.
  QProcess sqlite;
  sqlite.start("sqlite3", {DbPath(), ".schema"});
  // Allows the shell up to 30 seconds before the test gives up.
  ASSERT_TRUE(sqlite.waitForFinished(30000));
  ASSERT_EQ(sqlite.exitCode(), 0) << sqlite.readAllStandardError().toStdString();
  const std::string expected = std::string(DBHelper::kCreateArchiveTable) + "\n" +
                               "CREATE TABLE sqlite_sequence(name,seq);\n" +
                               DBHelper::kCreateArchiveVideoTable + "\n" +
                               DBHelper::kCreateWithdrawalTable + "\n" +
                               DBHelper::kCreatePartWithdrawalTable + "\n";
  EXPECT_EQ(sqlite.readAllStandardOutput().toStdString(), expected);

  struct stat st {};
  ASSERT_EQ(::stat(DbPath().toLocal8Bit().constData(), &st), 0);
  // Masks off the type bits: 0600 means read and write for the owner and nothing for group or
  // others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // The next open (as at every login) finds the column and leaves it be.
  DBHelper::GetInstance()->Reopen();
  EXPECT_EQ(log_->Count("INFO:DBHelper.cpp Login, Open DB: " + DbPath().toStdString()), 1);
  EXPECT_EQ(log_->Count("INFO:DBHelper.cpp init tables"), 2);
  EXPECT_EQ(log_->Count("INFO:DBHelper.cpp alter archive col"), 0);
  EXPECT_FALSE(log_->HasPrefix("ERROR:"));
  // Five tables: the four the helper creates plus sqlite_sequence.
  EXPECT_EQ(Count("select count(*) from sqlite_master where type='table'"), 5);

  // Destroying the singleton is what closes the file and writes the close line.
  Singleton<DBHelper>::Destroy();
  EXPECT_EQ(log_->Count("INFO:DBHelper.cpp Close DB!"), 1);
}

// Another connection holding the write lock makes the helper wait (up to its
// busy time-out) rather than fail at once.
TEST_F(DBHelperTest, WaitsForALockedDatabase) {
  DBHelper* db = DBHelper::GetInstance();
  auto other = Inspect();
  // BEGIN IMMEDIATE takes the write lock at once, so the helper's insert on the other thread meets
  // a busy database until the COMMIT below.
  other->exec("BEGIN IMMEDIATE");
  other->exec("INSERT INTO archive (title) VALUES ('other')");
  qint64 id = 0;
  std::thread writer([&] { id = db->AddUgcInfo(Archive("mine")); });
  // The 150 ms pause lets the writer start and block; the helper's busy time-out has to be longer
  // than this for the insert to succeed.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  other->exec("COMMIT");
  writer.join();
  // A positive row id shows the insert went through after waiting; a failure would return -1.
  EXPECT_GT(id, 0);
  EXPECT_EQ(Count("select count(*) from archive"), 2);
}

TEST_F(DBHelperTest, OldArchiveTableGainsTheColumn) {
  {
    // The user's folder does not exist yet, and SQLite will not create parent directories.
    QDir().mkpath(QFileInfo(DbPath()).path());
    // The inner scope closes this connection before the helper opens the same file.
    SQLite::Database old(DbPath().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // This archive table lacks is_conform_autoSubmit and the columns that SetCommitOutcome and
    // SetCommitSent write below.
    old.exec("CREATE TABLE [archive]([id] INTEGER PRIMARY KEY AUTOINCREMENT, [aid] INTEGER, "
             "[type_id] INTEGER, [title] VARCHAR(120), [mission_id] INTEGER, [refer] VARCHAR(80), "
             "[cover_url] VARCHAR(80), [cover_path] VARCHAR(1024), [tag] VARCHAR(255), "
             "[description] VARCHAR(255), [copyright] INTEGER DEFAULT 0, [state] INTEGER, "
             "[keywords_change] INTEGER DEFAULT 1)");
    old.exec("INSERT INTO archive (title, tag, state) VALUES ('old', 'a, b', 9999999)");
  }
  DBHelper* db = DBHelper::GetInstance();
  // Exactly one alter line: the migration runs once, on the first open.
  EXPECT_EQ(log_->Count("INFO:DBHelper.cpp alter archive col"), 1);
  EXPECT_FALSE(log_->HasPrefix("ERROR:"));
  std::map<qint64, ugcInfo> archives;
  db->GetUgcInfo(archives);
  ASSERT_EQ(archives.size(), 1u);
  const ugcInfo& old = archives.begin()->second;
  EXPECT_EQ(old.title, "old");
  // The column added to the old row reads as 0, which maps to false.
  EXPECT_FALSE(old.is_conform_autoSubmit);
  EXPECT_EQ(old.tag, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(old.aid, 0);  // NULL reads as 0
  EXPECT_EQ(old.added_aid, -1);
  EXPECT_FALSE(old.commit_outcome_unknown);
  EXPECT_EQ(Count("select count(*) from archive where is_conform_autoSubmit = 0"), 1);
  // Commit outcome 77 with true lands as forward = 77 and round = 1, as the count below checks.
  EXPECT_TRUE(db->SetCommitOutcome(old.id, 77, true));
  EXPECT_EQ(Count("select count(*) from archive where forward = 77 and round = 1"), 1);
  EXPECT_TRUE(db->SetCommitSent(old.id, {"old"}, {"f1"}));
  db->GetUgcInfo(archives);
  EXPECT_EQ(archives.begin()->second.sent_files, std::vector<std::string>{"f1"});
  // The part table, which the old file lacked, is created alongside the migration.
  EXPECT_EQ(Count("select count(*) from sqlite_master where name='archive_video'"), 1);
}

// A part table made with only the columns the client reads gains those it
// writes apart from the saves, and its parts are read.
TEST_F(DBHelperTest, OldPartTableGainsTheColumns) {
  {
    QDir().mkpath(QFileInfo(DbPath()).path());
    SQLite::Database old(DbPath().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // The archive table is already current, so only the part table needs altering.
    old.exec(DBHelper::kCreateArchiveTable);
    // Lacks the columns behind add_outcome_unknown, replaced_files and site_title.
    old.exec("CREATE TABLE [archive_video]([id] INTEGER PRIMARY KEY AUTOINCREMENT, "
             "[tree_id] INTEGER, [eptitle] VARCHAR(120), [description] VARCHAR(750), "
             "[filepath] VARCHAR(1024), [filename] VARCHAR(50), [upload_url] VARCHAR(255), "
             "[paused] BOOLEAN, [finished] BOOLEAN, [offset] INTEGER DEFAULT 0, "
             "[state] VARCHAR(40), [cid] INTEGER, [duration] INTEGER DEFAULT 0, "
             "[filesize] INTEGER DEFAULT 0, [index_order] INTEGER, [ctime] VARCHAR(40), "
             "[mtime] VARCHAR(40))");
    old.exec("INSERT INTO archive (title) VALUES ('old')");
    old.exec("INSERT INTO archive_video (tree_id, eptitle, filename) VALUES (1, 'p1', 'f1')");
  }
  DBHelper* db = DBHelper::GetInstance();
  EXPECT_EQ(log_->Count("INFO:DBHelper.cpp alter archive_video col"), 1);
  EXPECT_FALSE(log_->HasPrefix("ERROR:"));
  std::map<qint64, videoInfo> parts;
  db->GetVideoInfo(parts);
  ASSERT_EQ(parts.size(), 1u);
  const videoInfo old = parts.begin()->second;  // a copy: the map is read again below
  EXPECT_EQ(old.eptitle, "p1");
  EXPECT_FALSE(old.add_outcome_unknown);
  EXPECT_TRUE(old.replaced_files.empty());
  EXPECT_TRUE(old.site_title.empty());
  // Each setter writes into one of the newly added columns, and the second read shows the values
  // persisted.
  EXPECT_TRUE(db->SetAddOutcome(old.upload.id, true));
  EXPECT_TRUE(db->SetReplacedFiles(old.upload.id, {"f0"}));
  EXPECT_TRUE(db->SetSiteTitle(old.upload.id, "sent title"));
  db->GetVideoInfo(parts);
  EXPECT_TRUE(parts.begin()->second.add_outcome_unknown);
  EXPECT_EQ(parts.begin()->second.replaced_files, std::vector<std::string>{"f0"});
  EXPECT_EQ(parts.begin()->second.site_title, "sent title");
  // An empty site title is stored and read back as empty, not kept from before.
  EXPECT_TRUE(db->SetSiteTitle(old.upload.id, ""));
  db->GetVideoInfo(parts);
  EXPECT_TRUE(parts.begin()->second.site_title.empty());

  // The next open finds the columns and leaves them be.
  db->Reopen();
  // Still one: the reopen finds the columns and issues no second alter.
  EXPECT_EQ(log_->Count("INFO:DBHelper.cpp alter archive_video col"), 1);
  EXPECT_FALSE(log_->HasPrefix("ERROR:"));
}

// A schema that is really broken is still reported: the set-up asks what
// exists, it does not hide what fails.
TEST_F(DBHelperTest, BrokenSchemaIsStillLogged) {
  // Each case sets exactly one of sql and garbage, and the loop picks the branch by whether sql is
  // null.
  struct Case {
    const char* name;
    const char* sql;        // run on the file before the helper opens it
    const char* garbage;    // or: the file's bytes
    const char* error;      // the logged line starts with this
  } cases[] = {
      {"archive is a view", "CREATE VIEW archive AS SELECT 1 AS id", nullptr,
       "ERROR:DBHelper.cpp 1 SQLITE_ERROR[1]: view [archive] already exists"},
      {"archive_video is a view", "CREATE TABLE [archive]([id] INTEGER PRIMARY KEY, "
       "[is_conform_autoSubmit] INTEGER); CREATE VIEW archive_video AS SELECT 1 AS id", nullptr,
       "ERROR:DBHelper.cpp 1 SQLITE_ERROR[1]: view [archive_video] already exists"},
      {"not a database", nullptr, "this is not an SQLite file, just some text of a good length.",
       "ERROR:DBHelper.cpp 26 SQLITE_NOTADB[26]: file is not a database"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Destroying the helper first means GetInstance below opens the file afresh for this case.
    Singleton<DBHelper>::Destroy();
    // Removes the previous case's file so each case starts from nothing.
    QFile::remove(DbPath());
    QDir().mkpath(QFileInfo(DbPath()).path());
    if (c.sql) {
      SQLite::Database broken(DbPath().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
      broken.exec(c.sql);
    } else {
      // Plain text has no SQLite header, so the open fails with SQLITE_NOTADB, code 26.
      ASSERT_TRUE(testutil::WriteFileBytes(DbPath(), c.garbage));
    }
    log_.reset();  // before the next capture starts: it would close that one's file
    // A fresh capture holds only this case's lines, so HasPrefix cannot match an earlier case's
    // error.
    log_ = std::make_unique<foundation_test::LogCapture>();
    DBHelper::GetInstance();
    EXPECT_TRUE(log_->HasPrefix(c.error));
  }
}

TEST_F(DBHelperTest, RecordsRoundTrip) {
  DBHelper* db = DBHelper::GetInstance();
  ugcInfo archive;
  archive.aid = qint64(1) << 40;  // the site hands out ids beyond an int
  archive.type_id = 17;
  // Non-ASCII text with embedded double quotes checks both UTF-8 storage and quoting.
  archive.title = "标题 \"q\"";
  archive.mission_id = 3;
  archive.refer = "http://127.0.0.1/r";
  archive.cover_url = "http://127.0.0.1/c.png";
  archive.cover_path = "/tmp/c.png";
  archive.tag = {"a", "b c"};
  archive.description = "d";
  archive.copyright = 2;
  archive.state = -2;
  archive.keywords_change = 0;
  // This field is not written by AddUgcInfo; the read-back below expects it empty.
  archive.reject_reason = "never stored";
  archive.is_conform_autoSubmit = true;
  const qint64 archive_id = db->AddUgcInfo(archive);
  ASSERT_GT(archive_id, 0);

  videoInfo part = Part(archive_id, "p1", 4);
  part.description = "pd";
  part.state = "video_done";
  // 2^41 + 3 checks that the cid column keeps values wider than 32 bits.
  part.cid = (qint64(1) << 41) + 3;
  part.duration = 60;
  part.ctime = "c";
  part.mtime = "m";
  // A wide path with non-ASCII characters and a space checks the conversion in both directions.
  part.upload.filepath = L"/视频/文件 1.mp4";
  part.upload.upload_url = "http://127.0.0.1/up";
  part.upload.paused = true;
  part.upload.finished = true;
  // 5 GiB is 5368709120, beyond a 32-bit int, as is the 6 GiB size below.
  part.upload.offset = 5LL * 1024 * 1024 * 1024;
  part.upload.filesize = 6LL * 1024 * 1024 * 1024;
  const qint64 part_id = db->AddVideoInfo(part);
  ASSERT_GT(part_id, 0);

  std::map<qint64, ugcInfo> archives;
  db->GetUgcInfo(archives);
  ASSERT_EQ(archives.count(archive_id), 1u);
  const ugcInfo& got = archives[archive_id];
  EXPECT_EQ(got.id, archive_id);
  EXPECT_EQ(got.aid, qint64(1) << 40);
  EXPECT_EQ(got.type_id, 17);
  EXPECT_EQ(got.title, archive.title);
  EXPECT_EQ(got.mission_id, 3);
  EXPECT_EQ(got.refer, archive.refer);
  EXPECT_EQ(got.cover_url, archive.cover_url);
  EXPECT_EQ(got.cover_path, archive.cover_path);
  EXPECT_EQ(got.tag, archive.tag);
  EXPECT_EQ(got.description, "d");
  EXPECT_EQ(got.copyright, 2);
  EXPECT_EQ(got.state, -2);
  EXPECT_EQ(got.keywords_change, 0);
  EXPECT_EQ(got.reject_reason, "");
  EXPECT_TRUE(got.is_conform_autoSubmit);
  // Tags are joined with a bare comma: {"a", "b c"} is stored as 'a,b c'.
  EXPECT_EQ(Count("select count(*) from archive where tag = 'a,b c'"), 1);

  std::map<qint64, videoInfo> videos;
  db->GetVideoInfo(videos);
  ASSERT_EQ(videos.count(part_id), 1u);
  const videoInfo& v = videos[part_id];
  EXPECT_EQ(v.upload.id, part_id);
  EXPECT_EQ(v.tree_id, archive_id);
  EXPECT_EQ(v.eptitle, "p1");
  EXPECT_EQ(v.description, "pd");
  EXPECT_EQ(v.state, "video_done");
  EXPECT_EQ(v.cid, (qint64(1) << 41) + 3);
  EXPECT_EQ(v.duration, 60);
  EXPECT_EQ(v.index_order, 4);
  EXPECT_EQ(v.ctime, "c");
  EXPECT_EQ(v.mtime, "m");
  EXPECT_EQ(v.upload.filepath, part.upload.filepath);
  // The filename comes from the fixture's Part helper: "srv_" plus the title.
  EXPECT_EQ(v.upload.filename, "srv_p1");
  EXPECT_EQ(v.upload.upload_url, part.upload.upload_url);
  EXPECT_TRUE(v.upload.paused);
  EXPECT_TRUE(v.upload.finished);
  EXPECT_EQ(v.upload.offset, part.upload.offset);
  EXPECT_EQ(v.upload.filesize, part.upload.filesize);
}

// A part row written anew (a part put back into its archive after the site
// refused its deletion there) keeps what is known of its add and the title
// the site may hold for it: a client started again looks for the file on
// the site first instead of adding it a second time.
TEST_F(DBHelperTest, ANewPartRowKeepsItsAddOutcomeAndSiteTitle) {
  DBHelper* db = DBHelper::GetInstance();
  ugcInfo archive;
  archive.title = "a";
  const qint64 archive_id = db->AddUgcInfo(archive);
  ASSERT_GT(archive_id, 0);
  struct Case {
    bool outcome_unknown;
    std::string site_title;
  };
  // Covers an unknown outcome with and without a site title, and a known outcome with none.
  for (const Case& c : {Case{true, "site's title"}, Case{true, ""}, Case{false, ""}}) {
    SCOPED_TRACE(std::string(c.outcome_unknown ? "unknown" : "known") + ", site title '" +
                 c.site_title + "'");
    // Titles differ per case ("psite's titleu", "pu", "pk"), so each pass adds a distinct row.
    videoInfo part = Part(archive_id, "p" + c.site_title + (c.outcome_unknown ? "u" : "k"));
    part.add_outcome_unknown = c.outcome_unknown;
    part.site_title = c.site_title;
    part.replaced_files = {"old"};
    const qint64 part_id = db->AddVideoInfo(part);
    ASSERT_GT(part_id, 0);
    std::map<qint64, videoInfo> videos;
    db->GetVideoInfo(videos);
    ASSERT_EQ(videos.count(part_id), 1u);
    EXPECT_EQ(videos[part_id].add_outcome_unknown, c.outcome_unknown);
    EXPECT_EQ(videos[part_id].site_title, c.site_title);
    // The replaced file list survives a fresh insert too.
    EXPECT_EQ(videos[part_id].replaced_files, std::vector<std::string>{"old"});
  }
}

TEST_F(DBHelperTest, TagColumnSplitting) {
  struct TagCase {
    const char* column;
    std::vector<std::string> tags;
  };
  // The column is split at every comma and each piece is trimmed of surrounding spaces. For
  // example, "x,,y, " yields four pieces, and an empty column yields an empty list.
  const TagCase cases[] = {
      {"a, b", {"a", "b"}},
      {"", {}},
      {" solo ", {"solo"}},
      // Every piece counts, also an empty one: the list keeps its length.
      {"x,,y, ", {"x", "", "y", ""}},
      {",a", {"", "a"}},
      {" ", {""}},
  };
  DBHelper* db = DBHelper::GetInstance();
  for (const TagCase& c : cases) {
    SCOPED_TRACE(c.column);
    // A raw insert bypasses AddUgcInfo, so the column holds exactly the text under test.
    auto raw = Inspect();
    SQLite::Statement insert(*raw, "INSERT INTO archive (title, tag) VALUES ('t', ?)");
    insert.bind(1, c.column);
    insert.exec();
    // The row id is read on the same connection that inserted it.
    const qint64 id = raw->getLastInsertRowid();
    std::map<qint64, ugcInfo> archives;
    db->GetUgcInfo(archives);
    EXPECT_EQ(archives[id].tag, c.tags);
  }
}

TEST_F(DBHelperTest, RefusedAndInvalidOperations) {
  DBHelper* db = DBHelper::GetInstance();
  ugcInfo archive = Archive("a");
  // Any id already set is refused: no row 12 exists, yet the add returns -1 and writes nothing, as
  // the final count shows.
  archive.id = 12;
  EXPECT_EQ(db->AddUgcInfo(archive), -1);
  EXPECT_EQ(log_->Count("ERROR:DBHelper.cpp The archive already exists: 12"), 1);
  videoInfo part = Part(1, "p");
  part.upload.id = 13;
  EXPECT_EQ(db->AddVideoInfo(part), -1);
  EXPECT_EQ(log_->Count("ERROR:DBHelper.cpp The video exists: 13"), 1);
  EXPECT_FALSE(db->DeleteUgcInfo(-1));
  EXPECT_EQ(log_->Count("ERROR:DBHelper.cpp Row id is invalid."), 1);
  EXPECT_FALSE(db->DeleteVideoInfo(-1));
  // The two invalid-id messages differ only in the case of Id, so each count matches only its own
  // call.
  EXPECT_EQ(log_->Count("ERROR:DBHelper.cpp Row Id is invalid."), 1);
  EXPECT_EQ(Count("select count(*) from archive"), 0);

  // Dropping the table makes the helper's existence check fail on the next calls.
  Inspect()->exec("DROP TABLE archive_video");
  EXPECT_FALSE(db->DeleteVideoInfo(3));
  EXPECT_EQ(log_->Count("ERROR:DBHelper.cpp Table [video] not existed!"), 1);
  // The map is filled beforehand to show that a failed read leaves it as it was.
  std::map<qint64, videoInfo> videos = {{1, videoInfo()}};
  db->GetVideoInfo(videos);
  EXPECT_EQ(videos.size(), 1u);  // untouched
  EXPECT_EQ(log_->Count("ERROR:DBHelper.cpp Table [video] not existed!"), 2);
}

TEST_F(DBHelperTest, DeletingAnArchiveRemovesItsParts) {
  DBHelper* db = DBHelper::GetInstance();
  const qint64 keep = db->AddUgcInfo(Archive("keep"));
  const qint64 gone = db->AddUgcInfo(Archive("gone"));
  db->AddVideoInfo(Part(gone, "g1"));
  db->AddVideoInfo(Part(gone, "g2"));
  const qint64 kept_part = db->AddVideoInfo(Part(keep, "k1"));
  // Both of gone's parts go with it, and keep's part is left alone.
  EXPECT_TRUE(db->DeleteUgcInfo(gone));
  EXPECT_EQ(Count("select count(*) from archive"), 1);
  EXPECT_EQ(Count("select count(*) from archive_video"), 1);
  EXPECT_EQ(Count("select count(*) from archive_video where id = " + std::to_string(kept_part)),
            1);
  EXPECT_TRUE(db->DeleteVideoInfo(kept_part));
  EXPECT_EQ(Count("select count(*) from archive_video"), 0);
}

TEST_F(DBHelperTest, SavesUpdateExistingRowsOnly) {
  DBHelper* db = DBHelper::GetInstance();
  const qint64 a1 = db->AddUgcInfo(Archive("one"));
  const qint64 a2 = db->AddUgcInfo(Archive("two"));
  videoInfo p1 = Part(a1, "p1");
  p1.upload.id = db->AddVideoInfo(p1);

  std::map<qint64, ugcInfo> archives;
  db->GetUgcInfo(archives);
  archives[a1].title = "ONE";
  archives[a2].title = "TWO";
  // Saves do not insert: the row with id 999 stays absent, and the call still returns true.
  ugcInfo ghost = Archive("ghost");  // its row does not exist
  ghost.id = 999;
  archives[999] = ghost;
  EXPECT_TRUE(db->SetUgcInfo(archives));
  EXPECT_EQ(Count("select count(*) from archive where title in ('ONE', 'TWO')"), 2);
  EXPECT_EQ(Count("select count(*) from archive"), 2);

  std::map<qint64, videoInfo> videos;
  videos[p1.upload.id] = p1;
  videos[p1.upload.id].upload.offset = 4096;
  // tree_id 777 has no archive and id 600 has no row; both are logged and skipped without failing
  // the call.
  videoInfo orphan = Part(777, "orphan");
  orphan.upload.id = 500;
  videos[500] = orphan;
  videoInfo missing = Part(a1, "missing");
  missing.upload.id = 600;
  videos[600] = missing;
  EXPECT_TRUE(db->SetVideoInfo(videos));
  EXPECT_EQ(Count("select offset from archive_video where id = " + std::to_string(p1.upload.id)),
            4096);
  EXPECT_EQ(Count("select count(*) from archive_video"), 1);
  EXPECT_EQ(log_->Count("ERROR:DBHelper.cpp The video's archive not exists: 777"), 1);
  EXPECT_EQ(log_->Count("ERROR:DBHelper.cpp The video not exists: 600"), 1);

  // A negative id first stops the pass; the empty transaction still ends.
  std::map<qint64, ugcInfo> bad;
  // std::map orders -1 before a1, so the negative entry is reached first and a1's change is never
  // written.
  bad[-1] = Archive("bad");
  bad[a1] = archives[a1];
  bad[a1].title = "changed";
  db->SetUgcInfo(bad);
  EXPECT_EQ(log_->Count("ERROR:DBHelper.cpp Save archive failed: db_id is nagative!"), 1);
  EXPECT_EQ(Count("select count(*) from archive where title = 'changed'"), 0);
  std::map<qint64, videoInfo> bad_videos;
  bad_videos[-1] = Part(a1, "bad");
  db->SetVideoInfo(bad_videos);
  EXPECT_EQ(log_->Count("ERROR:DBHelper.cpp Save video failed: tree_id or db_id is nagative!"), 1);
  EXPECT_GT(db->AddUgcInfo(Archive("after")), 0);  // no transaction left open
}

// A statement that fails inside a transaction ends it: the rows written
// before it in the same pass are undone and later operations work.
TEST_F(DBHelperTest, FailedStatementRollsBackTheTransaction) {
  DBHelper* db = DBHelper::GetInstance();
  const qint64 a = db->AddUgcInfo(Archive("a"));
  videoInfo first = Part(a, "first");
  first.upload.id = db->AddVideoInfo(first);
  videoInfo second = Part(a, "second");
  second.upload.id = db->AddVideoInfo(second);
  // The trigger aborts any update that would set eptitle to 'boom', failing the second part's
  // save.
  Inspect()->exec(
      "CREATE TRIGGER refuse BEFORE UPDATE ON archive_video WHEN NEW.eptitle = 'boom' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");

  // The map is ordered by id, so the first part's offset update runs before the failing statement;
  // the rollback then undoes it, leaving offset 0.
  std::map<qint64, videoInfo> videos;
  first.upload.offset = 111;
  second.eptitle = "boom";
  videos[first.upload.id] = first;
  videos[second.upload.id] = second;
  EXPECT_FALSE(db->SetVideoInfo(videos));
  EXPECT_TRUE(log_->HasPrefix("ERROR:DBHelper.cpp 19 SQLITE_CONSTRAINT[19]: refused"));
  EXPECT_EQ(Count("select offset from archive_video where id = " + std::to_string(first.upload.id)),
            0);

  // A later transaction starts and commits normally.
  EXPECT_TRUE(db->DeleteUgcInfo(a));
  EXPECT_EQ(Count("select count(*) from archive"), 0);
  EXPECT_EQ(Count("select count(*) from archive_video"), 0);
  // No error about starting a transaction shows the failed pass did not leave one open.
  EXPECT_FALSE(log_->HasPrefix("ERROR:DBHelper.cpp 1 SQLITE_ERROR[1]: cannot start a transaction"));
}

TEST_F(DBHelperTest, AddArchiveWithPartsInOneTransaction) {
  DBHelper* db = DBHelper::GetInstance();
  ugcInfo archive = Archive("whole");
  // tree_id -1 is overwritten with the new archive's id, as the checks below show.
  std::vector<videoInfo> parts = {Part(-1, "p1"), Part(-1, "p2", 2)};
  ASSERT_TRUE(db->AddUgcAndVideos(archive, parts));
  EXPECT_GT(archive.id, 0);
  EXPECT_EQ(parts[0].tree_id, archive.id);
  EXPECT_GT(parts[1].upload.id, parts[0].upload.id);
  EXPECT_EQ(Count("select count(*) from archive_video where tree_id = " +
                  std::to_string(archive.id)),
            2);

  // Refuses the insert of the part titled 'boom', the second one in the failing list.
  Inspect()->exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON archive_video WHEN NEW.eptitle = 'boom' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  ugcInfo failing = Archive("failing");
  std::vector<videoInfo> failing_parts = {Part(-1, "ok"), Part(-1, "boom")};
  EXPECT_FALSE(db->AddUgcAndVideos(failing, failing_parts));
  // On failure the ids stay at -1 and the counts show neither the archive nor its first part
  // remains.
  EXPECT_EQ(failing.id, -1);
  EXPECT_EQ(failing_parts[0].upload.id, -1);
  EXPECT_EQ(Count("select count(*) from archive"), 1);
  EXPECT_EQ(Count("select count(*) from archive_video"), 2);
}

TEST_F(DBHelperTest, NoDatabaseWhileLoggedOut) {
  // With the flag set, GetDBPath gives an empty path and the helper logs an open with no path and
  // creates no file.
  LoggedOutFlag = true;
  EXPECT_EQ(DBHelper::GetDBPath(), std::wstring());
  DBHelper* db = DBHelper::GetInstance();
  EXPECT_EQ(log_->Count("INFO:DBHelper.cpp Open DB: "), 1);
  EXPECT_FALSE(QFile::exists(DbPath()));
  EXPECT_EQ(db->AddUgcInfo(Archive("a")), -1);
  // Any write then fails with SQLITE_MISUSE, code 21, and the add returns -1.
  EXPECT_EQ(log_->Count("ERROR:DBHelper.cpp 21 SQLITE_MISUSE[21]: database not open"), 1);

  LoggedOutFlag = false;
  // After the flag is cleared, Reopen opens the user's own file and writes succeed.
  db->Reopen();
  EXPECT_GT(db->AddUgcInfo(Archive("a")), 0);
}

}  // namespace
