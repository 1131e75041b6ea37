#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <thread>

#include "foundation/DatabaseFixture.h"
#include "foundation/LoggedOutFlag.h"
#include "foundation/submitInfo.h"

namespace {

using foundation_test::DatabaseFixture;

class ArchiveStoreTest : public DatabaseFixture {
 protected:
  qint64 AddArchive(const std::string& title) {
    ugcInfo info = Archive(title);
    store()->AddUgcInfo(info);
    return info.id;
  }
  qint64 AddPart(qint64 archive, const std::string& title, int index_order, bool finished = false) {
    videoInfo info = Part(archive, title, index_order);
    info.upload.finished = finished;
    store()->AddVideoInfo(info);
    return info.upload.id;
  }
  static ArchiveStore* store() { return ArchiveStore::GetInstance(); }
};

TEST_F(ArchiveStoreTest, AddEditSaveAndReload) {
  ugcInfo archive = Archive("first");
  store()->AddUgcInfo(archive);
  ASSERT_GT(archive.id, 0);
  videoInfo part = Part(archive.id, "p1");
  store()->AddVideoInfo(part);
  ASSERT_GT(part.upload.id, 0);
  EXPECT_EQ(store()->GetUgcInfo(archive.id).title, "first");
  EXPECT_EQ(store()->GetVideoInfo(part.upload.id).eptitle, "p1");

  // Edits stay in memory until the next full save.
  ugcInfo edited = archive;
  edited.title = "edited";
  store()->UpdateUgcInfo(archive.id, edited);
  store()->SetConformAutoSubmit(archive.id);
  store()->UpdateUgcInfo(9999, edited);  // absent: nothing
  EXPECT_EQ(store()->GetAllUgcInfo().size(), 1u);
  EXPECT_EQ(Count("select count(*) from archive where title = 'edited'"), 0);

  uploadInfo progress = part.upload;
  progress.offset = 1 << 20;
  progress.upload_url = "http://127.0.0.1/block";
  uploadInfo stranger;
  stranger.id = 4242;  // no such part: ignored
  store()->SaveUploadInfos({{part.upload.id, progress}, {4242, stranger}});
  EXPECT_EQ(Count("select count(*) from archive where title = 'edited' and "
                  "is_conform_autoSubmit = 1"),
            1);
  EXPECT_EQ(Count("select offset from archive_video"), 1 << 20);

  // Reload replaces memory with what the database holds; lists stay.
  store()->SetMissionList({{7, "event"}});
  ugcInfo unsaved = store()->GetUgcInfo(archive.id);
  unsaved.title = "unsaved";
  store()->UpdateUgcInfo(archive.id, unsaved);
  store()->Reload();
  EXPECT_EQ(store()->GetUgcInfo(archive.id).title, "edited");
  EXPECT_EQ(store()->GetVideoInfo(part.upload.id).upload.upload_url, "http://127.0.0.1/block");
  EXPECT_EQ(store()->GetMissionList().size(), 1u);

  EXPECT_EQ(store()->GetUgcInfo(123456).id, -1);
  EXPECT_EQ(store()->GetVideoInfo(123456).state, "video_local");
}

// A commit's aid beyond the int range is written by the next save and read
// back whole: the archive stays known as being on the site.
TEST_F(ArchiveStoreTest, WideAidSurvivesSaveAndReload) {
  const qint64 wide = qint64(1) << 40;
  const qint64 id = AddArchive("committed");
  const qint64 part = AddPart(id, "p1", 1, true);
  ugcInfo committed = store()->GetUgcInfo(id);
  committed.state = -30;
  committed.aid = wide;
  store()->UpdateUgcInfo(id, committed);
  store()->SaveUploadInfos({{part, store()->GetVideoInfo(part).upload}});
  EXPECT_EQ(Count("select count(*) from archive where aid = 1099511627776"), 1);
  store()->Reload();
  EXPECT_EQ(store()->GetUgcInfo(id).aid, wide);
  EXPECT_EQ(store()->GetUgcInfo(id).state, -30);
}

// What is known of an archive's commit reaches the database at once (the
// client may end before any later save), and neither a full save nor a
// record copied before it changed brings the old one back.
TEST_F(ArchiveStoreTest, CommitOutcomeIsWrittenAtOnceAndKeptBySaves) {
  const qint64 wide = qint64(1) << 40;
  const qint64 id = AddArchive("committing");
  const qint64 other = AddArchive("other");
  ugcInfo before = store()->GetUgcInfo(id);
  EXPECT_EQ(before.added_aid, -1);
  EXPECT_FALSE(before.commit_outcome_unknown);

  ASSERT_TRUE(store()->SetCommitOutcome(id, -1, true));
  EXPECT_EQ(Count("select count(*) from archive where round = 1"), 1);
  ASSERT_TRUE(store()->SetCommitOutcome(id, wide, false));
  EXPECT_EQ(Count("select count(*) from archive where forward = 1099511627776 and round = 0"), 1);
  EXPECT_FALSE(store()->SetCommitOutcome(id + 100, wide, true));

  before.title = "retitled";
  store()->UpdateUgcInfo(id, before);
  store()->SaveAll();
  store()->Reload();
  EXPECT_EQ(store()->GetUgcInfo(id).title, "retitled");
  EXPECT_EQ(store()->GetUgcInfo(id).added_aid, wide);
  EXPECT_FALSE(store()->GetUgcInfo(id).commit_outcome_unknown);
  EXPECT_EQ(store()->GetUgcInfo(other).added_aid, -1);
  // The aid is not the archive's own: it is still a local archive.
  EXPECT_FALSE(store()->GetUgcInfo(id).IsOnSite());

  ASSERT_TRUE(store()->SetCommitOutcome(id, -1, false));
  store()->Reload();
  EXPECT_EQ(store()->GetUgcInfo(id).added_aid, -1);
  EXPECT_EQ(Count("select count(*) from archive where forward = 0 and round = 0"), 2);
}

// Whether a part's add to its archive on the site has an unknown outcome
// reaches the database at once, and neither a full save, a record copied
// before it changed, nor the upload engine's state brings the old one back.
TEST_F(ArchiveStoreTest, AddOutcomeIsWrittenAtOnceAndKeptBySaves) {
  const qint64 archive = AddArchive("copy");
  const qint64 id = AddPart(archive, "new", 1, true);
  const qint64 other = AddPart(archive, "other", 2, true);
  videoInfo before = store()->GetVideoInfo(id);
  EXPECT_FALSE(before.add_outcome_unknown);

  ASSERT_TRUE(store()->SetAddOutcome(id, true));
  EXPECT_EQ(Count("select count(*) from archive_video where status = 1"), 1);
  EXPECT_FALSE(store()->SetAddOutcome(id + 100, true));

  before.eptitle = "retitled";
  store()->UpdateVideoInfo(id, before);
  store()->ModifyVideoInfo(id, [](videoInfo& part) { part.add_outcome_unknown = false; });
  store()->SaveUploadInfos({{id, store()->GetVideoInfo(id).upload}});
  store()->SaveVideoRows({id});
  EXPECT_TRUE(store()->GetVideoInfo(id).add_outcome_unknown);
  store()->Reload();
  EXPECT_EQ(store()->GetVideoInfo(id).eptitle, "retitled");
  EXPECT_TRUE(store()->GetVideoInfo(id).add_outcome_unknown);
  EXPECT_FALSE(store()->GetVideoInfo(other).add_outcome_unknown);

  ASSERT_TRUE(store()->SetAddOutcome(id, false));
  store()->Reload();
  EXPECT_FALSE(store()->GetVideoInfo(id).add_outcome_unknown);
  EXPECT_EQ(Count("select count(*) from archive_video where status = 0"), 2);
}

// The server file names a part is to take out of its archive on the site
// reach the database with the new row, and at once when they change; no
// full save, record copied before they changed or upload state brings the
// old ones back.
TEST_F(ArchiveStoreTest, ReplacedFilesAreWrittenAtOnceAndKeptBySaves) {
  const qint64 archive = AddArchive("copy");
  videoInfo inserted = Part(archive, "new", 1);
  inserted.replaced_files = {"old"};
  store()->AddVideoInfo(inserted);
  const qint64 id = inserted.upload.id;
  const qint64 other = AddPart(archive, "other", 2, true);
  EXPECT_EQ(Count("select count(*) from archive_video where reserved is not null"), 1);
  store()->Reload();
  EXPECT_EQ(store()->GetVideoInfo(id).replaced_files, std::vector<std::string>{"old"});

  videoInfo before = store()->GetVideoInfo(id);
  ASSERT_TRUE(store()->SetReplacedFiles(id, {"old", "first"}));
  EXPECT_FALSE(store()->SetReplacedFiles(id + 100, {"x"}));
  before.eptitle = "retitled";
  store()->UpdateVideoInfo(id, before);
  store()->ModifyVideoInfo(id, [](videoInfo& part) { part.replaced_files.clear(); });
  store()->SaveUploadInfos({{id, store()->GetVideoInfo(id).upload}});
  store()->SaveVideoRows({id});
  const std::vector<std::string> both{"old", "first"};
  EXPECT_EQ(store()->GetVideoInfo(id).replaced_files, both);
  store()->Reload();
  EXPECT_EQ(store()->GetVideoInfo(id).eptitle, "retitled");
  EXPECT_EQ(store()->GetVideoInfo(id).replaced_files, both);
  EXPECT_TRUE(store()->GetVideoInfo(other).replaced_files.empty());

  ASSERT_TRUE(store()->SetReplacedFiles(id, {}));
  store()->Reload();
  EXPECT_TRUE(store()->GetVideoInfo(id).replaced_files.empty());
  EXPECT_EQ(Count("select count(*) from archive_video where reserved is null"), 2);
}

// What the commits sent (titles and server file names) gathers over the
// commits, reaches the database at once, outlasts saves, reloads and copies
// taken before, and stays while the site may hold the archive: while the
// outcome is unknown, and while the aid the site added it under is kept
// (a later commit takes away from that archive only what was sent). It is
// forgotten once the outcome is known and no aid is kept.
TEST_F(ArchiveStoreTest, WhatCommitsSentIsKeptWhileTheirOutcomeIsUnknown) {
  const qint64 id = AddArchive("committing");
  using Texts = std::vector<std::string>;
  const ugcInfo before = store()->GetUgcInfo(id);
  ASSERT_TRUE(store()->NoteCommitSent(id, "first", {"f1", "f2"}));
  ASSERT_TRUE(store()->NoteCommitSent(id, "second", {"f2", "f3"}));
  EXPECT_FALSE(store()->NoteCommitSent(id + 100, "other", {"f9"}));
  EXPECT_EQ(Count("select count(*) from archive where round = 1 and reserved is not null"), 1);

  store()->UpdateUgcInfo(id, before);
  store()->SaveAll();
  store()->Reload();
  ugcInfo stored = store()->GetUgcInfo(id);
  EXPECT_TRUE(stored.commit_outcome_unknown);
  EXPECT_EQ(stored.sent_titles, (Texts{"first", "second"}));
  EXPECT_EQ(stored.sent_files, (Texts{"f1", "f2", "f3"}));
  // The commit record carries them to the look-up.
  const submitInfo submission(stored, "[]");
  EXPECT_EQ(submission.sent_titles, stored.sent_titles);
  EXPECT_EQ(submission.sent_files, stored.sent_files);

  // Still unknown: kept.
  ASSERT_TRUE(store()->SetCommitOutcome(id, -1, true));
  EXPECT_EQ(store()->GetUgcInfo(id).sent_titles.size(), 2u);
  // Known, the site gave an aid: kept, also in the database.
  ASSERT_TRUE(store()->SetCommitOutcome(id, 77, false));
  EXPECT_EQ(store()->GetUgcInfo(id).sent_files, (Texts{"f1", "f2", "f3"}));
  store()->Reload();
  stored = store()->GetUgcInfo(id);
  EXPECT_EQ(stored.added_aid, 77);
  EXPECT_FALSE(stored.commit_outcome_unknown);
  EXPECT_EQ(stored.sent_titles, (Texts{"first", "second"}));
  EXPECT_EQ(stored.sent_files, (Texts{"f1", "f2", "f3"}));
  // Known, no archive on the site (the aid forgotten): forgotten, also in
  // the database.
  ASSERT_TRUE(store()->SetCommitOutcome(id, -1, false));
  EXPECT_TRUE(store()->GetUgcInfo(id).sent_titles.empty());
  store()->Reload();
  stored = store()->GetUgcInfo(id);
  EXPECT_EQ(stored.added_aid, -1);
  EXPECT_TRUE(stored.sent_titles.empty());
  EXPECT_TRUE(stored.sent_files.empty());
  EXPECT_EQ(Count("select count(*) from archive where reserved is not null"), 0);
}

// An archive deleted while the site may hold an earlier commit of it
// leaves with its parts in the write that keeps what finds that archive
// there (a wide aid, the titles and files sent); that stays across a
// reload until it is ended. A damaged record names nothing on the site.
TEST_F(ArchiveStoreTest, AWithdrawalTakesTheDeletedArchivesPlaceUntilItEnds) {
  const qint64 id = AddArchive("deleted");
  AddPart(id, "p1", 1, true);
  const qint64 kept = AddArchive("kept");
  ugcInfo archive = store()->GetUgcInfo(id);
  archive.added_aid = qint64(1) << 40;
  archive.commit_outcome_unknown = true;
  archive.sent_titles = {"first \"title\"", "标题"};
  archive.sent_files = {"a.mp4", "b.mp4"};
  const submitInfo sent(archive, R"([{"filename":"c.mp4"}])");

  const qint64 withdrawal = store()->DeleteUgcInfoWithdrawing(id, sent);
  ASSERT_NE(withdrawal, -1);
  EXPECT_EQ(Count("select count(*) from archive"), 1);
  EXPECT_EQ(Count("select count(*) from archive_video where tree_id = " + std::to_string(id)), 0);
  store()->Reload();
  EXPECT_EQ(store()->GetUgcInfo(kept).title, "kept");
  const auto withdrawals = store()->Withdrawals();
  ASSERT_EQ(withdrawals.size(), 1u);
  EXPECT_EQ(withdrawals[0].first, withdrawal);
  const submitInfo& back = withdrawals[0].second;
  EXPECT_EQ(back.id, id);
  EXPECT_EQ(back.title, "deleted");
  EXPECT_EQ(back.videos, sent.videos);
  EXPECT_EQ(back.added_aid, qint64(1) << 40);
  EXPECT_TRUE(back.outcome_unknown);
  EXPECT_EQ(back.sent_titles, sent.sent_titles);
  EXPECT_EQ(back.sent_files, sent.sent_files);

  store()->EndWithdrawal(withdrawal);
  EXPECT_TRUE(store()->Withdrawals().empty());

  for (const char* damaged : {"", "{", "[]", R"({"added_aid":"12","outcome_unknown":1})"}) {
    const submitInfo none = submitInfo::FromLookUpRecord(damaged);
    EXPECT_EQ(none.added_aid, -1) << damaged;
    EXPECT_FALSE(none.outcome_unknown) << damaged;
    EXPECT_EQ(none.videos, "[]") << damaged;
  }
}

// A part deleted while the site may hold its file leaves in the write that
// keeps the withdrawal of that file and gives the parts after it their new
// numbers: a write that fails half-way keeps none of it on disk (the store
// then deletes the part alone, as a deletion without the withdrawal would).
TEST_F(ArchiveStoreTest, APartWithdrawalTakesTheDeletedPartsPlaceInOneWrite) {
  const qint64 archive = AddArchive("a");
  const qint64 kept = AddPart(archive, "kept", 1);
  const qint64 first = AddPart(archive, "first", 2);
  const qint64 second = AddPart(archive, "second", 3);
  PartWithdrawal withdrawal;
  withdrawal.aid = qint64(1) << 40;
  withdrawal.file_name = "first.mp4";
  withdrawal.part_id = first;

  const qint64 id = store()->DeleteVideoInfoWithdrawing(first, withdrawal, {{second, 2}});
  ASSERT_NE(id, -1);
  EXPECT_EQ(store()->GetVideoInfo(first).upload.id, -1);
  EXPECT_EQ(store()->GetVideoInfo(second).index_order, 2);
  store()->Reload();
  EXPECT_EQ(store()->GetVideoInfo(first).upload.id, -1);
  EXPECT_EQ(store()->GetVideoInfo(kept).index_order, 1);
  EXPECT_EQ(store()->GetVideoInfo(second).index_order, 2);
  const std::vector<PartWithdrawal> rows = store()->PartWithdrawals();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].id, id);
  EXPECT_EQ(rows[0].aid, withdrawal.aid);
  EXPECT_EQ(rows[0].file_name, "first.mp4");
  EXPECT_EQ(rows[0].part_id, first);

  // The withdrawal's insert fails: the part's deletion is undone with it.
  Inspect()->exec(
      "CREATE TRIGGER refuse_withdrawal BEFORE INSERT ON part_withdrawal "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  withdrawal.part_id = second;
  EXPECT_EQ(
      DBHelper::GetInstance()->DeleteVideoInfoWithdrawing(second, withdrawal, {{kept, 5}}), -1);
  EXPECT_EQ(Count("select count(*) from archive_video where id = " + std::to_string(second)), 1);
  EXPECT_EQ(Count("select index_order from archive_video where id = " + std::to_string(kept)), 1);
  EXPECT_EQ(Count("select count(*) from part_withdrawal"), 1);
  EXPECT_EQ(store()->DeleteVideoInfoWithdrawing(second, withdrawal, {}), -1);
  EXPECT_EQ(store()->GetVideoInfo(second).upload.id, -1);
  EXPECT_EQ(Count("select count(*) from archive_video where id = " + std::to_string(second)), 0);
  EXPECT_EQ(Count("select count(*) from archive_video where id = " + std::to_string(kept)), 1);
}

// A part deleted from a list that renumbered the rows after it leaves in
// the write that gives the other parts of its archive the numbers they have
// in memory then (those of another archive stay as they are); a write that
// fails half-way keeps none of it on disk, and the part is then deleted
// alone.
TEST_F(ArchiveStoreTest, APartDeletedWithTheNumbersOfTheRestInOneWrite) {
  const qint64 archive = AddArchive("a");
  const qint64 other = AddArchive("b");
  const qint64 first = AddPart(archive, "first", 1);
  const qint64 second = AddPart(archive, "second", 2);
  const qint64 third = AddPart(archive, "third", 3);
  const qint64 elsewhere = AddPart(other, "elsewhere", 1);
  store()->ModifyVideoInfo(second, [](videoInfo& part) { part.index_order = 1; });
  store()->ModifyVideoInfo(third, [](videoInfo& part) { part.index_order = 2; });
  store()->ModifyVideoInfo(elsewhere, [](videoInfo& part) { part.index_order = 7; });

  store()->DeleteVideoInfoNumberingTheRest(first);
  EXPECT_EQ(store()->GetVideoInfo(first).upload.id, -1);
  const auto number = [this](qint64 id) {
    return Count("select index_order from archive_video where id = " + std::to_string(id));
  };
  EXPECT_EQ(Count("select count(*) from archive_video where id = " + std::to_string(first)), 0);
  EXPECT_EQ(number(second), 1);
  EXPECT_EQ(number(third), 2);
  EXPECT_EQ(number(elsewhere), 1);

  // The numbers' write fails: the part's deletion is undone with it, then
  // the part goes alone.
  store()->ModifyVideoInfo(third, [](videoInfo& part) { part.index_order = 1; });
  Inspect()->exec(
      "CREATE TRIGGER refuse_number BEFORE UPDATE OF index_order ON archive_video "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_FALSE(DBHelper::GetInstance()->DeleteVideoInfoNumbering(second, {{third, 1}}));
  EXPECT_EQ(Count("select count(*) from archive_video where id = " + std::to_string(second)), 1);
  store()->DeleteVideoInfoNumberingTheRest(second);
  EXPECT_EQ(store()->GetVideoInfo(second).upload.id, -1);
  EXPECT_EQ(Count("select count(*) from archive_video where id = " + std::to_string(second)), 0);
  EXPECT_EQ(number(third), 2);
}

// A part back after its withdrawal was refused comes in with the withdrawal's
// end and the new numbers of the parts around it, in one write, in memory
// too; a write that fails keeps all as it was, on disk and in memory.
TEST_F(ArchiveStoreTest, APartBackEndsItsWithdrawalAndNumbersItsArchiveInOneWrite) {
  const qint64 archive = AddArchive("a");
  const qint64 second = AddPart(archive, "second", 1);
  const qint64 third = AddPart(archive, "third", 2);
  PartWithdrawal withdrawal;
  withdrawal.aid = 77;
  withdrawal.file_name = "first.mp4";
  const qint64 kept = store()->KeepPartWithdrawal(withdrawal);
  ASSERT_NE(kept, -1);
  const auto numbers_on_disk = [this] {
    std::string numbers;
    auto db = Inspect();
    SQLite::Statement query(*db, "SELECT eptitle, index_order FROM archive_video ORDER BY id");
    while (query.executeStep())
      numbers += query.getColumn(0).getString() + ":" + query.getColumn(1).getString() + " ";
    return numbers;
  };

  // The part's insert fails: the withdrawal and the numbers stay.
  Inspect()->exec(
      "CREATE TRIGGER refuse_part BEFORE INSERT ON archive_video WHEN NEW.eptitle = 'boom' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  videoInfo failed = Part(archive, "boom", 1);
  store()->AddVideoInfoEndingWithdrawal(failed, kept, {{second, 2}, {third, 3}});
  EXPECT_EQ(failed.upload.id, -1);
  EXPECT_EQ(store()->PartWithdrawals().size(), 1u);
  EXPECT_EQ(numbers_on_disk(), "second:1 third:2 ");
  EXPECT_EQ(store()->GetVideoInfo(second).index_order, 1);
  EXPECT_EQ(store()->GetAllVideoInfo().count(-1), 0u);

  videoInfo first = Part(archive, "first", 1);
  store()->AddVideoInfoEndingWithdrawal(first, kept, {{second, 2}, {third, 3}});
  ASSERT_NE(first.upload.id, -1);
  EXPECT_TRUE(store()->PartWithdrawals().empty());
  EXPECT_EQ(numbers_on_disk(), "second:2 third:3 first:1 ");
  std::vector<std::string> order;
  for (const videoInfo& part : store()->GetVideosOfUgc(archive)) order.push_back(part.eptitle);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third"}));
}

// The upload engine's saves while uploading: only the given parts' rows are
// written, as memory holds them; other rows and archives wait for the next
// full save, and a part deleted meanwhile is left out.
TEST_F(ArchiveStoreTest, SavingVideoRowsWritesOnlyThoseRows) {
  const qint64 archive = AddArchive("a");
  const qint64 moved = AddPart(archive, "moved", 1);
  const qint64 still = AddPart(archive, "still", 2);
  const qint64 gone = AddPart(archive, "gone", 3);
  ugcInfo edited = store()->GetUgcInfo(archive);
  edited.title = "edited";
  store()->UpdateUgcInfo(archive, edited);
  uploadInfo still_state = store()->GetVideoInfo(still).upload;
  still_state.offset = 777;
  EXPECT_TRUE(store()->SetUploadState(still, still_state));
  store()->DeleteVideoInfo(gone);

  uploadInfo progress = store()->GetVideoInfo(moved).upload;
  progress.offset = 3 << 20;
  progress.paused = true;
  EXPECT_TRUE(store()->SetUploadState(moved, progress));
  EXPECT_FALSE(store()->SetUploadState(gone, progress));
  store()->SaveVideoRows({moved, gone});

  EXPECT_EQ(Count("select offset from archive_video where id = " + std::to_string(moved)), 3 << 20);
  EXPECT_EQ(Count("select paused from archive_video where id = " + std::to_string(moved)), 1);
  EXPECT_EQ(Count("select offset from archive_video where id = " + std::to_string(still)), 0);
  EXPECT_EQ(Count("select count(*) from archive_video where id = " + std::to_string(gone)), 0);
  EXPECT_EQ(Count("select count(*) from archive where title = 'edited'"), 0);
  EXPECT_EQ(store()->GetVideoInfo(moved).upload.offset, 3 << 20);
  EXPECT_EQ(store()->GetVideoInfo(gone).upload.id, -1);
}

// An insert that fails must leave nothing under -1: such an entry would sort
// first and stop every later full save.
TEST_F(ArchiveStoreTest, FailedInsertKeepsNothing) {
  DBHelper::GetInstance();
  Inspect()->exec(
      "CREATE TRIGGER refuse_archive BEFORE INSERT ON archive WHEN NEW.title = 'boom' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  Inspect()->exec(
      "CREATE TRIGGER refuse_part BEFORE INSERT ON archive_video WHEN NEW.eptitle = 'boom' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  ugcInfo failed = Archive("boom");
  store()->AddUgcInfo(failed);
  EXPECT_EQ(failed.id, -1);
  const qint64 good = AddArchive("good");
  videoInfo failed_part = Part(good, "boom");
  store()->AddVideoInfo(failed_part);
  EXPECT_EQ(failed_part.upload.id, -1);
  const qint64 good_part = AddPart(good, "fine", 1);
  EXPECT_EQ(store()->GetAllUgcInfo().count(-1), 0u);
  EXPECT_EQ(store()->GetAllVideoInfo().count(-1), 0u);

  ugcInfo edited = store()->GetUgcInfo(good);
  edited.title = "saved";
  store()->UpdateUgcInfo(good, edited);
  videoInfo edited_part = store()->GetVideoInfo(good_part);
  edited_part.eptitle = "saved part";
  store()->UpdateVideoInfo(good_part, edited_part);
  store()->SaveAll();
  EXPECT_EQ(Count("select count(*) from archive where title = 'saved'"), 1);
  EXPECT_EQ(Count("select count(*) from archive_video where eptitle = 'saved part'"), 1);
  EXPECT_FALSE(log_->HasPrefix("ERROR:DBHelper.cpp Save archive failed"));
  EXPECT_FALSE(log_->HasPrefix("ERROR:DBHelper.cpp Save video failed"));
}

TEST_F(ArchiveStoreTest, NothingIsKeptWhileLoggedOut) {
  Singleton<DBHelper>::Destroy();
  LoggedOutFlag = true;
  ugcInfo info = Archive("offline");
  store()->AddUgcInfo(info);
  EXPECT_EQ(info.id, -1);
  EXPECT_TRUE(store()->GetAllUgcInfo().empty());
}

TEST_F(ArchiveStoreTest, PartOrderAndJsonTexts) {
  const qint64 a = AddArchive("a");
  const qint64 second = AddPart(a, "second", 2);
  const qint64 first = AddPart(a, "first", 1);
  const qint64 also_first = AddPart(a, "also first", 1);
  const qint64 other = AddArchive("other");
  AddPart(other, "elsewhere", 1);

  const std::vector<videoInfo> ordered = store()->GetVideosOfUgc(a);
  ASSERT_EQ(ordered.size(), 3u);
  EXPECT_EQ(ordered[0].upload.id, first);  // equal index_order: ascending id
  EXPECT_EQ(ordered[1].upload.id, also_first);
  EXPECT_EQ(ordered[2].upload.id, second);

  EXPECT_EQ(store()->GetVideosJson(a),
            R"([{"description":"","eptitle":"first","filename":"srv_first","index":1},)"
            R"({"description":"","eptitle":"also first","filename":"srv_also first","index":1},)"
            R"({"description":"","eptitle":"second","filename":"srv_second","index":2}])");
  // The order sent to the site numbers the files by their places: equal
  // numbers would leave their order to the site.
  EXPECT_EQ(store()->GetVideoIndexJson(a),
            R"([{"fn":"srv_first","index":"1"},{"fn":"srv_also first","index":"2"},)"
            R"({"fn":"srv_second","index":"3"}])");

  EXPECT_EQ(store()->GetVideosJson(AddArchive("empty")), "[]");
  EXPECT_EQ(store()->GetVideosJson(987654), "[]");
  EXPECT_EQ(store()->GetVideoIndexJson(987654), "[]");
  EXPECT_TRUE(store()->GetVideosOfUgc(987654).empty());
}

TEST_F(ArchiveStoreTest, JsonEscaping) {
  const qint64 a = AddArchive("a");
  videoInfo part = Part(a, "say \"hi\" <b>", 1);
  part.description = std::string("tab\there\nline\\ \x01\x1f 中文 \r\b\f");
  part.upload.filename = "f";
  store()->AddVideoInfo(part);
  EXPECT_EQ(store()->GetVideosJson(a),
            "[{\"description\":\"tab\\there\\nline\\\\ \\u0001\\u001F 中文 \\r\\b\\f\","
            "\"eptitle\":\"say \\\"hi\\\" \\u003Cb>\",\"filename\":\"f\",\"index\":1}]");
}

TEST_F(ArchiveStoreTest, UploadProgressQuestions) {
  const qint64 a = AddArchive("a");
  EXPECT_EQ(store()->GetNextVideoIndex(a), 1);
  EXPECT_TRUE(store()->IsUgcUploadFinished(a));  // no parts
  AddPart(a, "p1", 1, true);
  AddPart(a, "p2", 2, false);
  AddPart(a, "p3", 3, true);
  EXPECT_EQ(store()->GetNextVideoIndex(a), 3);
  EXPECT_FALSE(store()->IsUgcUploadFinished(a));
  EXPECT_EQ(store()->GetNextVideoIndex(55555), 1);
  EXPECT_TRUE(store()->IsUgcUploadFinished(55555));
}

TEST_F(ArchiveStoreTest, DeletingAnArchiveLeavesItsPartsInMemory) {
  const qint64 a = AddArchive("a");
  const qint64 p1 = AddPart(a, "p1", 1);
  const qint64 p2 = AddPart(a, "p2", 2);
  store()->DeleteUgcInfo(a);
  EXPECT_EQ(Count("select count(*) from archive"), 0);
  EXPECT_EQ(Count("select count(*) from archive_video"), 0);
  EXPECT_EQ(store()->GetAllUgcInfo().count(a), 0u);
  EXPECT_EQ(store()->GetAllVideoInfo().size(), 2u);
  store()->DeleteVideoInfo(p1);
  store()->DeleteVideoInfo(p2);
  EXPECT_TRUE(store()->GetAllVideoInfo().empty());
  store()->DeleteVideoInfo(p2);  // not in memory: still asks the database
  EXPECT_EQ(log_->Count("INFO:DBHelper.cpp delete video info"), 3);
}

TEST_F(ArchiveStoreTest, ServerLists) {
  partionInfo game;
  game.id = 4;
  game.name = "游戏";
  game.children = {{17, "单机", ""}, {65, "网游", ""}};
  store()->SetPartionList({game});
  EXPECT_EQ(store()->GetTypeName(17), "游戏-单机");
  EXPECT_EQ(store()->GetTypeName(99), "");

  // A second list renames a child: the first name stays in the index.
  game.children = {{17, "改名", ""}};
  partionInfo music;
  music.id = 3;
  music.name = "音乐";
  music.children = {{28, "原创", ""}};
  store()->SetPartionList({game, music});
  EXPECT_EQ(store()->GetTypeName(17), "游戏-单机");
  EXPECT_EQ(store()->GetTypeName(65), "游戏-网游");  // the index is never cleared
  EXPECT_EQ(store()->GetTypeName(28), "音乐-原创");
  EXPECT_EQ(store()->GetPartionList().size(), 2u);

  templateInfo t1;
  t1.tid = 1;
  t1.name = "first";
  templateInfo t1b = t1;
  t1b.name = "duplicate";
  store()->SetTemplateList({t1, t1b});
  EXPECT_EQ(store()->GetTemplate(1).name, "first");
  EXPECT_EQ(store()->GetTemplate(2).tid, -1);
  EXPECT_EQ(store()->GetTemplateList().size(), 2u);
}

// The GUI thread, task threads and the upload thread use the store and the
// one connection at once. Unserialised, statements of one thread would run
// inside another's transaction (and be rolled back or fail with "cannot
// start a transaction within a transaction"), and the maps would be torn.
TEST_F(ArchiveStoreTest, ConcurrentUseKeepsMemoryAndDatabaseInStep) {
  constexpr int kWriters = 4;
  constexpr int kRounds = 24;
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int w = 0; w < kWriters; ++w) {
    threads.emplace_back([&, w] {
      for (int i = 0; i < kRounds; ++i) {
        const qint64 a = AddArchive("w" + std::to_string(w) + "-" + std::to_string(i));
        const qint64 p = AddPart(a, "p", 1);
        AddPart(a, "q", 2);
        uploadInfo state = store()->GetVideoInfo(p).upload;
        state.offset = i;
        store()->SetUploadState(p, state);
        store()->GetVideosJson(a);
        if (i % 3 == 0) {
          for (const videoInfo& v : store()->GetVideosOfUgc(a)) store()->DeleteVideoInfo(v.upload.id);
          store()->DeleteUgcInfo(a);
        }
      }
    });
  }
  std::thread saver([&] {
    while (!stop.load()) {
      std::map<qint64, uploadInfo> uploads;
      for (const auto& entry : store()->GetAllVideoInfo()) uploads[entry.first] = entry.second.upload;
      store()->SaveUploadInfos(uploads);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  for (std::thread& t : threads) t.join();
  stop = true;
  saver.join();
  store()->SaveAll();

  // Saves skip rows deleted after their copy was taken (logged); no
  // statement may fail.
  for (const std::string& line : log_->Lines()) {
    const bool sqlite_error = line.rfind("ERROR:DBHelper.cpp ", 0) == 0 &&
                              std::isdigit(static_cast<unsigned char>(line[19]));
    EXPECT_FALSE(sqlite_error) << line;
  }
  const size_t archives = store()->GetAllUgcInfo().size();
  const size_t parts = store()->GetAllVideoInfo().size();
  EXPECT_EQ(archives, static_cast<size_t>(kWriters * (kRounds - kRounds / 3)));
  EXPECT_EQ(parts, archives * 2);
  EXPECT_EQ(Count("select count(*) from archive"), static_cast<int>(archives));
  EXPECT_EQ(Count("select count(*) from archive_video"), static_cast<int>(parts));
  const auto memory = store()->GetAllVideoInfo();
  store()->Reload();
  const auto reloaded = store()->GetAllVideoInfo();
  ASSERT_EQ(reloaded.size(), memory.size());
  for (const auto& entry : memory) {
    EXPECT_EQ(reloaded.at(entry.first).upload.offset, entry.second.upload.offset);
  }
}

TEST_F(ArchiveStoreTest, ModifyChangesOnlyWhatItTouchesAndOnlyPresentRecords) {
  const qint64 archive = AddArchive("a");
  const qint64 part = AddPart(archive, "p", 1);
  // A save from the upload side between a copy and a change is kept.
  uploadInfo progress = store()->GetVideoInfo(part).upload;
  progress.offset = 3 << 20;
  store()->SaveUploadInfos({{part, progress}});
  EXPECT_TRUE(store()->ModifyVideoInfo(part, [](videoInfo& v) { v.eptitle = "renamed"; }));
  EXPECT_EQ(store()->GetVideoInfo(part).eptitle, "renamed");
  EXPECT_EQ(store()->GetVideoInfo(part).upload.offset, 3 << 20);
  // The upload state is the engine's: an edit of the part, or a copy taken
  // before the save and written back whole, leaves it as it is.
  EXPECT_TRUE(store()->ModifyVideoInfo(part, [](videoInfo& v) {
    v.upload.paused = true;
    v.upload.offset = 0;
  }));
  videoInfo stale = store()->GetVideoInfo(part);
  stale.description = "described";
  stale.upload.offset = 1;
  stale.upload.upload_url = "elsewhere";
  store()->UpdateVideoInfo(part, stale);
  EXPECT_EQ(store()->GetVideoInfo(part).description, "described");
  EXPECT_EQ(store()->GetVideoInfo(part).upload.offset, 3 << 20);
  EXPECT_FALSE(store()->GetVideoInfo(part).upload.paused);
  EXPECT_TRUE(store()->GetVideoInfo(part).upload.upload_url.empty());
  EXPECT_TRUE(store()->ModifyUgcInfo(archive, [](ugcInfo& u) { u.title = "b"; }));
  EXPECT_EQ(store()->GetUgcInfo(archive).title, "b");

  bool called = false;
  EXPECT_FALSE(store()->ModifyUgcInfo(archive + 100, [&](ugcInfo&) { called = true; }));
  EXPECT_FALSE(store()->ModifyVideoInfo(part + 100, [&](videoInfo&) { called = true; }));
  EXPECT_FALSE(called);
  EXPECT_EQ(store()->GetAllUgcInfo().size(), 1u);
}

// A cover file the editor replaced goes only after a save whose archive
// rows no longer name it: until then the database may still name it.
TEST_F(ArchiveStoreTest, AReplacedCoverGoesOnlyAfterASaveThatNoLongerNamesIt) {
  auto cover = [&](const char* name) {
    const QString path = home_.DataDir() + "/" + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return path.toStdString();
  };
  auto exists = [](const std::string& path) { return QFile::exists(QString::fromStdString(path)); };
  const std::string named = cover("named.png");
  const std::string replaced = cover("replaced.png");
  ugcInfo archive = Archive("a");
  archive.cover_path = named;
  store()->AddUgcInfo(archive);
  store()->DeleteCoverAfterSave(named);
  store()->DeleteCoverAfterSave(replaced);
  EXPECT_TRUE(exists(replaced));

  // A save that cannot write the rows deletes nothing.
  LoggedOutFlag = true;
  DBHelper::GetInstance()->Reopen();
  store()->SaveAll();
  EXPECT_TRUE(exists(replaced));

  LoggedOutFlag = false;
  DBHelper::GetInstance()->Reopen();
  store()->SaveAll();
  EXPECT_FALSE(exists(replaced));
  EXPECT_TRUE(exists(named));

  // Waiting files of the rows left by a reload stay.
  const std::string left = cover("left.png");
  store()->DeleteCoverAfterSave(left);
  store()->Reload();
  store()->SaveAll();
  EXPECT_TRUE(exists(left));
}

}  // namespace
