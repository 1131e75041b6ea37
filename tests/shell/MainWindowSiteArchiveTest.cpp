// An archive reaches the site once, and as the user left it, whatever
// became of an earlier commit of it: deleted on the site since, the client
// ended half-way through bringing it up to date, or deleted here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MainWindowUploadEnv.h"
#include "fakesite/FakeArchiveState.h"
#include "fakesite/FakeReplyGate.h"
#include "foundation/ArchiveStore.h"
#include "foundation/Profile.h"
#include "server/transport/QuorApi.h"

namespace {

class MainWindowSiteArchiveTest : public MainWindowUploadEnv {};

// The site added the archive and refused its submission; the archive shows
// on the submitted page (unsubmitted) and the user deletes it there. The
// next submit of the local archive, told by the site that the kept aid
// names no archive, adds it anew instead of failing at every try.
TEST_F(MainWindowSiteArchiveTest, AKeptAidWhoseArchiveIsGoneFromTheSiteDoesNotFailEverySubmit) {
  const qint64 archive = ReadyArchive();
  FakeArchiveState& site = FakeArchiveState::Of(*site_);
  CommitEndingAs(archive, Earlier::kSubmitRefused);
  ASSERT_EQ(site.All().size(), 1u);
  const qint64 aid = site.All()[0].aid;
  ASSERT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).added_aid, aid);

  // Deleted on the site, as the submitted page's delete does.
  QuorApi().DelVideo(aid, Profile::GetInstance()->GetAccessKey());
  ASSERT_TRUE(site.All().empty());

  for (int attempt = 0; attempt < 3; ++attempt) {
    if (ArchiveStore::GetInstance()->GetUgcInfo(archive).id == -1) break;
    CloseDialogs();
    Window()->sltSubmit(archive);
    ASSERT_TRUE(WaitForTasks());
  }
  EXPECT_EQ(ArchiveStore::GetInstance()->GetUgcInfo(archive).id, -1)
      << "still local after " << Count("/api/archive/view") << " views and "
      << Count("/api/archive/add") << " add(s); last box: "
      << ConfirmTexts().join("|").toStdString();
  ASSERT_EQ(site.All().size(), 1u);
  EXPECT_TRUE(site.All()[0].submitted);
}

// The add's answer was lost (the archive is on the site with the file
// "clip"); the user then gives the part another file ("clip2") and submits
// again. That commit finds the archive and is adding "clip2" when the
// client ends (the add never reaches the site). The site's archive still
// holds "clip" (the new parts go in before the old ones go): the next
// submit finds it again, and no second archive is added.
TEST_F(MainWindowSiteArchiveTest, ClientLeftWhileTheSitesArchiveHadNoPartAddsNoSecondArchive) {
  const qint64 archive = ReadyArchive();
  FakeArchiveState& site = FakeArchiveState::Of(*site_);
  site.DropReply("/api/archive/add");
  Window()->sltSubmit(archive);
  ASSERT_TRUE(WaitForTasks());
  ASSERT_EQ(site.All().size(), 1u);
  ASSERT_TRUE(ArchiveStore::GetInstance()->GetUgcInfo(archive).commit_outcome_unknown);

  ArchiveStore::GetInstance()->DeleteVideoInfo(PartNamed(archive, "clip"));
  StorePart(archive, "clip2", 1, true);
  CloseDialogs();
  SubmitHeld(archive, "/api/archive/video/add");
  ASSERT_EQ(site.All()[0].parts.size(), 1u);  // "clip" stays until "clip2" is in
  ASSERT_EQ(site.All()[0].parts[0].filename, "clip");

  // The client ends; its part add never gets through.
  DestroyWindow();
  FakeReplyGate& gate = FakeReplyGate::Of(*site_);
  gate.Unhold("/api/archive/video/add");
  gate.Release("/api/archive/video/add", 0, FakeReplyGate::Outcome::kDrop);
  ASSERT_TRUE(WaitForTasks());
  Restart();

  CloseDialogs();
  Window()->sltSubmit(archive);
  ASSERT_TRUE(WaitForTasks());
  EXPECT_EQ(Count("/api/archive/add"), 1);
  EXPECT_EQ(site.All().size(), 1u);
  ASSERT_EQ(site.All().size(), 1u);
  EXPECT_TRUE(site.All()[0].submitted);
  ASSERT_EQ(site.All()[0].parts.size(), 1u);
  EXPECT_EQ(site.All()[0].parts[0].filename, "clip2");
}

// The site submitted the archive but the answer was lost: the row stays,
// with the aid kept, while the archive is in review on the site. The user
// deletes the row; the site's archive is to go too, but the site refuses
// that deletion: the user is told that it stays there, to delete it among
// the submitted archives.
TEST_F(MainWindowSiteArchiveTest, ADeletionTheSiteRefusedDoesNotLeaveTheArchiveSubmittedUnsaid) {
  const qint64 archive = ReadyArchive();
  FakeArchiveState& site = FakeArchiveState::Of(*site_);
  FakeReplyGate& gate = FakeReplyGate::Of(*site_);
  SubmitHeld(archive, "/api/archive/submit");
  gate.Unhold("/api/archive/submit");
  gate.Release("/api/archive/submit", 0, FakeReplyGate::Outcome::kLoseAnswer);
  ASSERT_TRUE(WaitForTasks());
  ASSERT_EQ(site.All().size(), 1u);
  ASSERT_TRUE(site.All()[0].submitted);
  ASSERT_NE(ArchiveStore::GetInstance()->GetUgcInfo(archive).id, -1);
  CloseDialogs();

  site.InjectReply("/api/archive/del", R"({"code":-500,"message":"busy"})");
  UiUploadingVideoWidget* row = RowOf(archive);
  ASSERT_NE(row, nullptr);
  emit row->sigDelWidget(archive);
  ASSERT_TRUE(WaitForTasks());
  ASSERT_EQ(Count("/api/archive/del"), 1);

  EXPECT_EQ(site.All().size(), 1u);
  EXPECT_EQ(ConfirmTexts(),
            QStringList{"the archive could not be deleted on the site, pls delete it among the "
                        "submitted ones"});
}

}  // namespace
