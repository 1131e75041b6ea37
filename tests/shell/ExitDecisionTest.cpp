// The warning before leaving, from the stored archives and the settings,
// and the save-and-quit path's state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/DatabaseFixture.h"
#include "foundation/ProfileViewData.h"
#include "shell/ExitDecision.h"

namespace {

using foundation_test::DatabaseFixture;
using Warning = ExitDecision::Warning;

// Event names the reporter must receive. Where both appear, the table expects the uploads one
// first.
constexpr const char* kUploadsTip = "uploadtool_video_unfinish_quit_tip_show";
constexpr const char* kArchivesTip = "uploadtool_arc_unfinish_quit_tip_show";

// One archive with one part.
enum class Kind {
  kSubmittedFinished,    // on the site and submitted, its file up
  kSubmittedUploading,   // on the site and submitted, a new file on its way
  kLocalFinished,        // never committed, its file up
  kLocalCopyFinished,    // a local copy of a submitted archive (state local)
};

// One row of the table. The two remind flags go into ProfileViewData. warning and reports are what
// Decide must return and report, compared in order.
struct ExitCase {
  const char* name;
  std::vector<Kind> archives;
  bool on_page;  // the parts are on the page (else their rows are still to come)
  bool remind_uploading;
  bool remind_unsubmitted;
  Warning warning;
  std::vector<std::string> reports;
};

// Each case runs on a fresh database from the fixture, so archives stored by one case never reach
// another.
class ExitDecisionTest : public DatabaseFixture, public ::testing::WithParamInterface<ExitCase> {
 protected:
  // Stores the archive; returns its id and adds its part to parts.
  qint64 Store(Kind kind, std::vector<qint64>* parts) {
    ugcInfo archive = DatabaseFixture::Archive("a");
    // kLocalFinished keeps the aid Archive gives it. The other kinds get 4000 plus their enum
    // value (4000, 4001, 4003), one distinct aid each.
    if (kind != Kind::kLocalFinished) archive.aid = 4000 + static_cast<int>(kind);
    // Only the two submitted kinds get state 0. kLocalCopyFinished keeps its aid but not that
    // state.
    if (kind == Kind::kSubmittedFinished || kind == Kind::kSubmittedUploading)
      archive.state = 0;
    store()->AddUgcInfo(archive);
    videoInfo part = Part(archive.id, "p");
    // Only kSubmittedUploading leaves its part unfinished. It is the only kind that stands for an
    // upload still under way.
    part.upload.finished = kind != Kind::kSubmittedUploading;
    store()->AddVideoInfo(part);
    // Upload ids are collected in table order, to be handed to Decide as the parts on the page.
    parts->push_back(part.upload.id);
    return archive.id;
  }
  static ArchiveStore* store() { return ArchiveStore::GetInstance(); }
};

TEST_P(ExitDecisionTest, WarnsAsTheRemindersAskAndReportsWhatApplies) {
  const ExitCase& c = GetParam();
  std::vector<qint64> parts;
  std::vector<qint64> archives;
  for (Kind kind : c.archives) archives.push_back(Store(kind, &parts));
  ProfileViewData settings;
  settings.remind_with_uploading = c.remind_uploading;
  settings.remind_with_unsubmitted = c.remind_unsubmitted;
  std::vector<std::string> reports;
  // on_page decides which list Decide gets; the other one is empty. For example,
  // UncommittedRowStillToCome passes no parts and both archive ids.
  const Warning warning = ExitDecision::Decide(
      *store(), c.on_page ? parts : std::vector<qint64>(),
      c.on_page ? std::vector<qint64>() : archives, settings,
      [&](const char* event) { reports.push_back(event); });
  EXPECT_EQ(warning, c.warning);
  EXPECT_EQ(reports, c.reports);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExitDecisionTest,
    ::testing::Values(
        ExitCase{"Nothing", {}, true, true, true, Warning::kNone, {}},
        ExitCase{"AllSubmitted", {Kind::kSubmittedFinished}, true, true, true, Warning::kNone, {}},
        ExitCase{"UploadingWarnsFirst",
                 {Kind::kSubmittedUploading, Kind::kLocalFinished}, true, true, true,
                 Warning::kUnfinishedUploads, {kUploadsTip}},
        ExitCase{"UploadingReminderOffGoesOnToArchives",
                 {Kind::kSubmittedUploading, Kind::kLocalFinished}, true, false, true,
                 Warning::kUncommittedArchives, {kUploadsTip, kArchivesTip}},
        ExitCase{"BothRemindersOff",
                 {Kind::kSubmittedUploading, Kind::kLocalFinished}, true, false, false,
                 Warning::kNone, {kUploadsTip, kArchivesTip}},
        ExitCase{"UploadingAloneWithReminderOff", {Kind::kSubmittedUploading}, true, false,
                 true, Warning::kNone, {kUploadsTip}},
        ExitCase{"UncommittedOnPage", {Kind::kSubmittedFinished, Kind::kLocalFinished},
                 true, true, true, Warning::kUncommittedArchives, {kArchivesTip}},
        ExitCase{"UncommittedRowStillToCome",
                 {Kind::kSubmittedFinished, Kind::kLocalFinished}, false, true, true,
                 Warning::kUncommittedArchives, {kArchivesTip}},
        ExitCase{"LocalCopyOfSubmittedIsUncommitted", {Kind::kLocalCopyFinished}, true, true,
                 true, Warning::kUncommittedArchives, {kArchivesTip}},
        ExitCase{"UncommittedReminderOff", {Kind::kLocalFinished}, false, true, false,
                 Warning::kNone, {kArchivesTip}}),
    [](const ::testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });

class ExitDecisionStoreTest : public DatabaseFixture {};

// The archive and its finished part are stored, but neither id is handed to Decide. So there is no
// warning and no report, and with the part finished no upload is counted.
TEST_F(ExitDecisionStoreTest, AsksAboutOnlyTheGivenParts) {
  ugcInfo archive = Archive("local");
  ArchiveStore::GetInstance()->AddUgcInfo(archive);
  videoInfo part = Part(archive.id, "p");
  part.upload.finished = true;
  ArchiveStore::GetInstance()->AddVideoInfo(part);
  std::vector<std::string> reports;
  // The uncommitted archive is neither on the page nor waiting for its row.
  EXPECT_EQ(ExitDecision::Decide(*ArchiveStore::GetInstance(), {}, {}, ProfileViewData(),
                                 [&](const char* event) { reports.push_back(event); }),
            Warning::kNone);
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(ExitDecision::CountUnfinishedUploads(*ArchiveStore::GetInstance()), 0);
}

// Begin succeeds only the first time. TakePowerOff is true once after PowerOffAfterSave and then
// false again, because reading it consumes the request.
TEST(ExitDecisionStateTest, BeginsOnceAndTurnsOffOnlyWhenAsked) {
  ExitDecision exit;
  EXPECT_FALSE(exit.Begun());
  EXPECT_FALSE(exit.TakePowerOff());
  EXPECT_TRUE(exit.Begin());
  EXPECT_TRUE(exit.Begun());
  EXPECT_FALSE(exit.Begin());
  exit.PowerOffAfterSave();
  EXPECT_TRUE(exit.TakePowerOff());
  EXPECT_FALSE(exit.TakePowerOff());
}

}  // namespace
