// The stand-in site of `make run` keeps what it was sent in a folder and takes
// it up at its next start; a damaged folder gives an empty start with a
// message. Block uploads can be paced, and edited archives pass review like
// new ones.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fakesite/FakeAccountRoutes.h"
#include "fakesite/FakeArchiveState.h"
#include "fakesite/FakeReviewer.h"
#include "fakesite/FakeSite.h"
#include "fakesite/FakeSiteDemo.h"
#include "fakesite/FakeSiteState.h"
#include "fakesite/FakeUploads.h"

namespace {

using nlohmann::json;
// One block is 1 MiB; offsets and expected held sizes below are multiples of it.
constexpr long long kBlock = 1024 * 1024;

std::string Bytes(long long size) {
  std::string bytes(static_cast<size_t>(size), '\0');
  // Each byte depends on its offset, so a block stored at the wrong place changes the content and
  // MD5 checks later.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131 + i / 4093) & 0xFF);
  return bytes;
}

std::string ReadAll(const std::string& path) {
  // A missing file gives an empty string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Posts the block [start, start + size) of file as the client does; returns
// the size the site says it holds, -1 on a failed request.
long long PostBlock(FakeSite& site, const std::string& name, const std::string& file,
                    long long start, long long size) {
  httplib::Client client(site.HttpHost());
  // The end in Content-Range is inclusive: start 1048576 with size 1048576 in a 4195304-byte file
  // gives "bytes 1048576-2097151/4195304".
  const std::string range = "bytes " + std::to_string(start) + "-" +
                            std::to_string(start + size - 1) + "/" + std::to_string(file.size());
  httplib::MultipartFormDataItems form = {
      {"files[]", file.substr(static_cast<size_t>(start), static_cast<size_t>(size)), "clip.mp4",
       "video/mp4"}};
  auto reply = client.Post(("/upload/" + name).c_str(), {{"Content-Range", range}}, form);
  // Any transport failure or non-200 status, such as a refused upload name, becomes -1.
  if (!reply || reply->status != 200) return -1;
  // The reply's first file entry carries how many contiguous bytes the site holds from the start.
  return json::parse(reply->body).at("files").at(0).at("size").get<long long>();
}

std::string UploadName(FakeSite& site, const std::string& key) {
  httplib::Client client(site.HttpHost());
  auto reply = client.Get(("/get_vupload_url?access_key=" + key).c_str());
  // No reply gives an empty name, and a reply without file_name also gives an empty name.
  if (!reply) return std::string();
  return json::parse(reply->body).value("file_name", "");
}

FakeArchiveState::Params ParamsOf(std::initializer_list<std::pair<const std::string, std::string>> list) {
  return FakeArchiveState::Params(list);
}

// A site on folder as the standalone program starts it.
struct StartedSite {
  explicit StartedSite(const std::string& folder)
      : state(folder), site(state.HttpPort(), state.HttpsPort()) {
    FakeSiteDemo::Fill(site);
    // Saved state is applied after the demo content has been filled in.
    state.RestoreInto(site);
  }
  FakeSiteState state;
  FakeSite site;
};

class FakeSiteStateTest : public ::testing::Test {
 protected:
  std::string Folder() const { return dir_.path().toStdString() + "/site"; }
  std::string StateFile() const { return Folder() + "/state.json"; }
  QTemporaryDir dir_;
};

TEST_F(FakeSiteStateTest, ASecondStartFindsTheAccountKeyHeldBytesAndArchives) {
  const std::string file = Bytes(4 * kBlock + 1000);
  std::string key, name;
  int http = 0, https = 0;
  long long aid = 0;
  std::string cover_path;
  {
    StartedSite first(Folder());
    EXPECT_EQ("", first.state.Problem());
    // A fresh folder has no saved ports, so this reports 0 and the site picks its own.
    EXPECT_EQ(0, first.state.HttpPort());
    FakeSite& site = first.site;
    http = site.HttpPort();
    https = site.HttpsPort();
    {
      // The account list is changed under the site's lock.
      auto lock = site.Lock();
      site.Module<FakeAccountState>().accounts.push_back(
          FakeAccount{"second", "second-password", 20002, "第二个用户", false});
    }
    key = FakeAccounts::IssueKey(site, FakeAccounts::kDemoMid);
    name = UploadName(site, key);
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(kBlock, PostBlock(site, name, file, 0, kBlock));
    EXPECT_EQ(2 * kBlock, PostBlock(site, name, file, kBlock, kBlock));
    // The block at 3 MiB leaves a gap at 2 MiB, so it is kept apart and the held size stays 2 MiB.
    EXPECT_EQ(2 * kBlock, PostBlock(site, name, file, 3 * kBlock, kBlock));  // ahead, held apart

    FakeArchiveState& archives = FakeArchiveState::Of(site);
    const json cover = json::parse(archives.Cover(key, "cover picture bytes"));
    ASSERT_EQ(0, cover.at("code").get<int>());
    const std::string cover_url = cover.at("data").get<std::string>();
    // Only the path from "/pictures/" on is kept, because the host part may differ.
    cover_path = cover_url.substr(cover_url.find("/pictures/"));
    const json added = json::parse(archives.Add(ParamsOf(
        {{"access_key", key},
         {"title", "周末骑行记录"},
         {"typeid", "702"},
         {"cover", cover_url},
         {"videos", json::array({{{"filename", name}, {"eptitle", "第一段"}}}).dump()}})));
    ASSERT_EQ(0, added.at("code").get<int>()) << added.dump();
    aid = std::stoll(added.at("data").at("aid").get<std::string>());
    archives.Submit(ParamsOf({{"access_key", key}, {"aid", std::to_string(aid)}}));
    archives.SetState(aid, -2);
    // Everything above must be written to the folder before the first site goes out of scope.
    ASSERT_TRUE(first.state.Save(site));
  }
  struct stat info {};
  ASSERT_EQ(0, ::stat(Folder().c_str(), &info));
  // The folder is owner-only (0700) and the state file owner read and write (0600).
  EXPECT_EQ(0700u, info.st_mode & 0777);
  ASSERT_EQ(0, ::stat(StateFile().c_str(), &info));
  EXPECT_EQ(0600u, info.st_mode & 0777);

  StartedSite second(Folder());
  EXPECT_EQ("", second.state.Problem());
  // Saved ports are taken up again, so a client's settings from the first run still point at this
  // site.
  EXPECT_EQ(http, second.state.HttpPort());
  EXPECT_EQ(https, second.state.HttpsPort());
  FakeSite& site = second.site;
  EXPECT_EQ(http, site.HttpPort());
  EXPECT_EQ(https, site.HttpsPort());
  {
    auto lock = site.Lock();
    const auto& accounts = site.Module<FakeAccountState>().accounts;
    ASSERT_EQ(2u, accounts.size());
    EXPECT_EQ("第二个用户", accounts[1].uname);
    EXPECT_EQ(20002, accounts[1].mid);
  }
  // The issued key survived the restart and still maps to the demo account.
  EXPECT_EQ(FakeAccounts::kDemoMid, FakeAccounts::MidForKey(site, key));

  FakeUploads& uploads = FakeUploads::Of(site);
  EXPECT_EQ(2 * kBlock, uploads.Held(name));
  EXPECT_EQ(file.substr(0, 2 * kBlock), uploads.Content(name).substr(0, 2 * kBlock));
  // The upload goes on where the site has it; the block held apart counts.
  EXPECT_EQ(4 * kBlock, PostBlock(site, name, file, 2 * kBlock, kBlock));
  // The last part is 1000 bytes, which brings the held size to the full 4195304.
  EXPECT_EQ(static_cast<long long>(file.size()),
            PostBlock(site, name, file, 4 * kBlock, static_cast<long long>(file.size()) - 4 * kBlock));
  EXPECT_EQ(FakeSite::Md5Hex(file), uploads.Md5(name));

  FakeArchiveState& archives = FakeArchiveState::Of(site);
  const std::optional<FakeArchiveState::Archive> archive = archives.Find(aid);
  ASSERT_TRUE(archive);
  EXPECT_EQ("周末骑行记录", archive->title);
  EXPECT_EQ(-2, archive->state);
  EXPECT_TRUE(archive->submitted);
  ASSERT_EQ(1u, archive->parts.size());
  EXPECT_EQ(name, archive->parts[0].filename);
  EXPECT_EQ(std::optional<std::string>("cover picture bytes"), archives.Picture(cover_path));
  // The archives belong to the account: a key of a new login lists them too.
  const std::string new_key = FakeAccounts::IssueKey(site, FakeAccounts::kDemoMid);
  const json list = json::parse(archives.UserArchives(ParamsOf({{"access_key", new_key}})));
  ASSERT_EQ(1u, list.at("data").at("result").size()) << list.dump();
  EXPECT_EQ(aid, list["data"]["result"][0]["id"].get<long long>());
  // Ids and names handed out later are new ones.
  const json cover2 = json::parse(archives.Cover(key, "another picture"));
  EXPECT_NE(cover_path, cover2.at("data").get<std::string>().substr(
                            cover2["data"].get<std::string>().find("/pictures/")));
  const json added = json::parse(archives.Add(ParamsOf(
      {{"access_key", key},
       {"title", "第二个稿件"},
       {"typeid", "702"},
       {"videos", json::array({{{"filename", "other.mp4"}}}).dump()}})));
  // The next aid is larger than any saved one, so no restored archive is overwritten.
  EXPECT_GT(std::stoll(added.at("data").at("aid").get<std::string>()), aid);
}

TEST_F(FakeSiteStateTest, ADamagedStateGivesAnEmptyStartWithAMessage) {
  // valid_upload is a complete state up to an open uploads list, and the cases below append one
  // bad entry and close it.
  const std::string valid_upload =
      R"({"format":1,"ports":{"http":0,"https":0},"accounts":[],"keys":[],"archives":[],)"
      R"("next":{"aid":1,"file":1,"cover":1},"pictures":[],"uploads":[)";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"not JSON", "this is no state"},
      {"cut off", R"({"format":1,"ports":{"http":4)"},
      {"empty", ""},
      {"a list", "[1,2,3]"},
      {"another format", R"({"format":2})"},
      {"ports of the wrong type", valid_upload.substr(0, 11) + R"(,"ports":"x"})"},
      {"an upload name leaving the folder",
       valid_upload + R"({"name":"../../escape","total":10,"ranges":[[0,5]]}]})"},
      {"a range past the file", valid_upload + R"({"name":"v1.mp4","total":10,"ranges":[[0,50]]}]})"},
      {"an archive without parts",
       R"({"format":1,"ports":{"http":0,"https":0},"accounts":[],"keys":[],)"
       R"("archives":[{"aid":5}],"next":{"aid":1,"file":1,"cover":1},"pictures":[],"uploads":[]})"},
      {"a picture file that is not ours",
       valid_upload.substr(0, valid_upload.find(R"("pictures")")) +
           R"("pictures":[{"path":"/pictures/x.png","file":"../../x"}],"uploads":[]})"},
  };
  // Each case creates the folder again and writes its own text over the state file.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ::mkdir(Folder().c_str(), 0700);
    WriteAll(StateFile(), c.text);
    StartedSite started(Folder());
    const std::string problem = started.state.Problem();
    EXPECT_NE(std::string::npos, problem.find("is damaged")) << problem;
    EXPECT_NE(std::string::npos, problem.find("starting empty")) << problem;
    EXPECT_EQ(0, started.state.HttpPort());
    EXPECT_TRUE(FakeArchiveState::Of(started.site).All().empty());
    // The damaged copy holds exactly the bytes that were found.
    EXPECT_EQ(c.text, ReadAll(StateFile() + ".damaged"));
    // It goes on as a site started afresh, and its state is good again.
    const std::string key = FakeAccounts::IssueKey(started.site, FakeAccounts::kDemoMid);
    const std::string name = UploadName(started.site, key);
    EXPECT_EQ(kBlock, PostBlock(started.site, name, Bytes(2 * kBlock), 0, kBlock));
    ASSERT_TRUE(started.state.Save(started.site));
    FakeSiteState again(Folder());
    EXPECT_EQ("", again.Problem());
    // The saved state keeps the port the fresh site picked.
    EXPECT_EQ(started.site.HttpPort(), again.HttpPort());
    ::unlink((StateFile() + ".damaged").c_str());
  }
}

TEST_F(FakeSiteStateTest, HeldBytesMissingFromTheFolderAreNotCounted) {
  const std::string file = Bytes(3 * kBlock);
  std::string name;
  {
    StartedSite first(Folder());
    const std::string key = FakeAccounts::IssueKey(first.site, FakeAccounts::kDemoMid);
    name = UploadName(first.site, key);
    EXPECT_EQ(kBlock, PostBlock(first.site, name, file, 0, kBlock));
    EXPECT_EQ(2 * kBlock, PostBlock(first.site, name, file, kBlock, kBlock));
    ASSERT_TRUE(first.state.Save(first.site));
  }
  // The stored bytes were cut short behind the site's back.
  ASSERT_EQ(0, ::truncate((Folder() + "/uploads/" + name).c_str(), kBlock + 10));
  // The held size comes from the bytes actually in the folder, so it is 1048576 + 10 and not the
  // saved 2 MiB.
  StartedSite second(Folder());
  EXPECT_EQ("", second.state.Problem());
  EXPECT_EQ(kBlock + 10, FakeUploads::Of(second.site).Held(name));
}

TEST_F(FakeSiteStateTest, UploadNamesThatLeaveTheFolderAreRefused) {
  StartedSite started(Folder());
  // Parent, hidden and percent-encoded slash names are all refused with a failed request.
  for (const std::string name : {"..", ".hidden", "a%2F..%2Fb"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(-1, PostBlock(started.site, name, Bytes(100), 0, 100));
  }
  // An ordinary name is accepted and holds all 100 bytes.
  EXPECT_EQ(100, PostBlock(started.site, "v0123.mp4", Bytes(100), 0, 100));
}

TEST(FakeSitePortsTest, APortAnotherSiteListensOnIsNotShared) {
  FakeSite running;
  // The requested ports are already taken by the running site, so the second one falls back to
  // others.
  FakeSite second(running.HttpPort(), running.HttpsPort());
  EXPECT_NE(running.HttpPort(), second.HttpPort());
  EXPECT_NE(running.HttpsPort(), second.HttpsPort());
  // Both answer, each on its own ports.
  EXPECT_EQ(FakeAccounts::kDemoMid,
            FakeAccounts::MidForKey(second, FakeAccounts::IssueKey(second, FakeAccounts::kDemoMid)));
  httplib::Client client(second.HttpHost());
  EXPECT_TRUE(client.Get("/get_vupload_url"));
}

TEST(FakeUploadsPaceTest, BlocksAreAnsweredAtTheSetRate) {
  using Clock = FakeUploads::Clock;
  using std::chrono::milliseconds;
  FakeSite site;
  // The site's time moves only when it waits (or when the test moves it), so
  // the due times do not depend on how fast this machine runs the requests.
  const Clock::time_point start = Clock::time_point() + std::chrono::hours(1);
  std::atomic<Clock::time_point> now{start};
  std::vector<long long> dues;  // milliseconds after start
  FakeUploads::PaceTimer timer;
  timer.now = [&now] { return now.load(); };
  // Sleeping records the due time and jumps the clock to it, so the test never really waits.
  timer.sleep_until = [&](Clock::time_point due) {
    dues.push_back(std::chrono::duration_cast<milliseconds>(due - start).count());
    now = due;
  };
  // At 8 MiB per second each 1 MiB block takes 1/8 s, that is 125 ms.
  FakeUploads::Of(site).SetRateLimit(8 * kBlock, timer);
  const std::string file = Bytes(4 * kBlock);
  for (long long at = 0; at < 4 * kBlock; at += kBlock)
    EXPECT_EQ(at + kBlock, PostBlock(site, "v1.mp4", file, at, kBlock));
  // Faster than the rate: each block waits for its eighth of a second.
  EXPECT_EQ(dues, (std::vector<long long>{125, 250, 375, 500}));
  // A second without blocks is not made up for by a burst.
  now = now.load() + std::chrono::seconds(1);
  EXPECT_EQ(kBlock, PostBlock(site, "v2.mp4", file, 0, kBlock));
  EXPECT_EQ(dues, (std::vector<long long>{125, 250, 375, 500, 1625}));

  // A rate of 0 turns pacing off, so no further due time is recorded.
  FakeUploads::Of(site).SetRateLimit(0);
  EXPECT_EQ(kBlock, PostBlock(site, "v3.mp4", file, 0, kBlock));
  EXPECT_EQ(5u, dues.size());
}

TEST(FakeReviewerTest, NewAndEditedArchivesPassAfterTheSameDelay) {
  FakeArchiveState state;
  FakeArchiveState::Archive submitted;
  submitted.owner_key = "k";
  submitted.submitted = true;
  submitted.state = -30;
  const long long aid = state.AddArchive(submitted);
  FakeArchiveState::Archive unsubmitted;
  unsubmitted.state = -30;
  const long long waiting = state.AddArchive(unsubmitted);

  using std::chrono::seconds;
  // Archives pass once they have waited 10 s from the reviewer's first pass that sees them in
  // review.
  FakeReviewer reviewer(seconds(10));
  const FakeReviewer::Clock::time_point t0{};
  reviewer.Pass(state, t0);
  // At 9 s the archive is still waiting.
  reviewer.Pass(state, t0 + seconds(9));
  EXPECT_EQ(-30, state.Find(aid)->state);
  reviewer.Pass(state, t0 + seconds(10));
  EXPECT_EQ(0, state.Find(aid)->state);
  // The archive that was never submitted is not reviewed and keeps its state.
  EXPECT_EQ(-30, state.Find(waiting)->state);  // not submitted: no review

  // An edit sends it back to review; it passes ten seconds after the edit.
  const json edited = json::parse(state.Edit(ParamsOf(
      {{"access_key", "k"}, {"aid", std::to_string(aid)}, {"title", "改过的标题"}, {"typeid", "702"}})));
  ASSERT_EQ(0, edited.at("code").get<int>());
  // An edit of a submitted archive puts it in state -6, back in review.
  ASSERT_EQ(-6, state.Find(aid)->state);
  // The first pass after the edit is at 30 s, so the archive is still -6 at 39 s and passes at 40
  // s.
  reviewer.Pass(state, t0 + seconds(30));
  reviewer.Pass(state, t0 + seconds(39));
  EXPECT_EQ(-6, state.Find(aid)->state);
  reviewer.Pass(state, t0 + seconds(40));
  EXPECT_EQ(0, state.Find(aid)->state);
}

// An archive added but never submitted can be brought up to date before
// its submission: the view says it is not submitted yet, and an edit of it
// starts no review (the reviewer would publish what nobody submitted).
TEST(FakeReviewerTest, AnArchiveNotSubmittedIsEditedWithoutAReview) {
  FakeArchiveState state;
  FakeArchiveState::Archive added;
  added.owner_key = "k";
  added.title = "draft";
  const long long aid = state.AddArchive(added);
  // The submitted flag is read through View as a client would see it.
  const auto submitted = [&] {
    const json view =
        json::parse(state.View(ParamsOf({{"access_key", "k"}, {"aid", std::to_string(aid)}})));
    return view.at("data").at("submitted").get<bool>();
  };
  EXPECT_FALSE(submitted());

  const json edited = json::parse(state.Edit(ParamsOf(
      {{"access_key", "k"}, {"aid", std::to_string(aid)}, {"title", "draft 2"}, {"typeid", "24"}})));
  ASSERT_EQ(0, edited.at("code").get<int>());
  EXPECT_EQ("draft 2", state.Find(aid)->title);
  // The edit of an archive that was never submitted keeps its state at -30 instead of sending it
  // to review.
  EXPECT_EQ(-30, state.Find(aid)->state);
  FakeReviewer reviewer(std::chrono::seconds(10));
  reviewer.Pass(state, FakeReviewer::Clock::time_point{});
  reviewer.Pass(state, FakeReviewer::Clock::time_point{} + std::chrono::seconds(20));
  // With nothing submitted, passes 20 s apart leave the state alone.
  EXPECT_EQ(-30, state.Find(aid)->state);

  // Only Submit sets the flag that View reports.
  state.Submit(ParamsOf({{"access_key", "k"}, {"aid", std::to_string(aid)}}));
  EXPECT_TRUE(submitted());
}

}  // namespace
