// Every endpoint operation against the stand-in site: server, path, method,
// signature and the parameters it sends.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <functional>
#include <map>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "fakesite/FakeAccountRoutes.h"
#include "fakesite/FakeSite.h"
#include "foundation/Profile.h"
#include "foundation/submitInfo.h"
#include "foundation/videoInfo.h"
#include "server/transport/QuorApi.h"
#include "server/ServerTestUtil.h"
#include "support/FakeSiteClient.h"
#include "support/TestUtil.h"

namespace {

using Params = std::map<std::string, std::string>;

// One row per operation. call performs it against the shared site; method, path and https are what
// the site must record; is_signed tells whether a signature is expected.
struct EndpointCase {
  const char* name;
  std::function<void(QuorApi&, const FakeSite&)> call;
  const char* method;
  const char* path;
  bool https;
  bool is_signed;
  Params params;  // every pair sent but appkey, sign and ts
};

// The submission's values hold characters that need escaping. The rows below expect "T&1 2" as
// "T%261%202" and "a,b c" as "a,b%20c", and they expect refer "S" and description "D" to go out
// joined as "S%20D".
submitInfo Submission() {
  submitInfo info;
  info.mid = 42;
  info.aid = 7;
  info.copyright = "2";
  info.title = "T&1 2";
  info.type_id = 17;
  info.tags = "a,b c";
  info.refer = "S";
  info.description = "D";
  // With a mission_id of -1 the CommitVideo row expects no mission_id pair, while with_extras sets
  // 9 and expects "9".
  info.mission_id = -1;
  info.videos = R"([{"filename":"f"}])";
  return info;
}

std::vector<EndpointCase> Cases() {
  const std::string k = "key1";
  videoInfo part;
  part.eptitle = "P 1";
  part.description = "d/x";
  part.upload.filename = "n123";
  part.index_order = 3;
  // With a cover, a mission and an empty refer, the expected description is "D" alone, and "cover"
  // and "mission_id" appear among the pairs.
  submitInfo with_extras = Submission();
  with_extras.cover = "http://img/c.png";
  with_extras.mission_id = 9;
  with_extras.refer = "";
  // GetFace and CheckOutUpdate take full URLs built from the site. ModifyVideo passes 999, yet its
  // row expects aid "7", which is the submission's own aid. POST rows list their values
  // percent-escaped, GET rows plainly, for example SearchUploadedVideo's "a b&c".
  return {
      {"GetKey", [](QuorApi& a, const FakeSite&) { a.GetKey(); }, "GET", "/api/login/get_key", true, true, {}},
      {"GetCaptcha", [](QuorApi& a, const FakeSite&) { a.GetCaptcha(); }, "GET", "/captcha", true, false, {}},
      {"RenewToken", [k](QuorApi& a, const FakeSite&) { a.RenewToken(k); }, "GET", "/api/login/renewToken", true, true, {{"access_key", k}}},
      {"Logout", [](QuorApi& a, const FakeSite&) { a.Logout(); }, "GET", "/api/login/logout", true, true, {}},
      {"GetMyInfo", [k](QuorApi& a, const FakeSite&) { a.GetMyInfo(k); }, "GET", "/api/myinfo", true, true, {{"access_key", k}}},
      {"GetFace", [](QuorApi& a, const FakeSite& s) { a.GetFace(s.HttpUrl("/face/1.bmp")); }, "GET", "/face/1.bmp", false, false, {}},
      {"GetNotice", [](QuorApi& a, const FakeSite&) { a.GetNotice(3); }, "GET", "/x/web-show/notice", false, false, {{"tp", "uptool"}, {"count", "3"}}},
      {"GetUploadUrl", [k](QuorApi& a, const FakeSite&) { a.GetUploadUrl(k); }, "GET", "/get_vupload_url", false, false, {{"access_key", k}}},
      {"GetMissionList", [k](QuorApi& a, const FakeSite&) { a.GetMissionList(k); }, "GET", "/api/archive/missionlist", false, false, {{"access_key", k}}},
      {"GetPartion", [k](QuorApi& a, const FakeSite&) { a.GetPartion(k); }, "GET", "/api/archive/typelist", false, false, {{"access_key", k}}},
      {"GetUserTemplate", [k](QuorApi& a, const FakeSite&) { a.GetUserTemplate(k); }, "GET", "/api/atp/all", false, false, {{"access_key", k}}},
      {"GetUserUgc", [k](QuorApi& a, const FakeSite&) { a.GetUserUgc(2, k); }, "GET", "/api/archive/all", false, false, {{"pn", "2"}, {"ps", "12"}, {"access_key", k}}},
      {"SearchUploadedVideo", [k](QuorApi& a, const FakeSite&) { a.SearchUploadedVideo("a b&c", k, 10, 3); }, "GET", "/api/search/adminSubVideo", false, true,
       {{"keyword", "a b&c"}, {"access_key", k}, {"pagesize", "10"}, {"page", "3"}}},
      {"GetUgcInfo", [k](QuorApi& a, const FakeSite&) { a.GetUgcInfo(5, k); }, "GET", "/api/archive/view", false, false, {{"aid", "5"}, {"access_key", k}}},
      {"GetVideoStat", [k](QuorApi& a, const FakeSite&) { a.GetVideoStat(5, k); }, "GET", "/archive_stat/stat", false, false, {{"aid", "5"}, {"access_key", k}}},
      {"CommitVideo", [k](QuorApi& a, const FakeSite&) { a.CommitVideo(k, Submission()); }, "POST", "/api/archive/add", false, true,
       {{"mid", "42"}, {"copyright", "2"}, {"videos", R"([{"filename":"f"}])"}, {"title", "T%261%202"}, {"typeid", "17"},
        {"tags", "a,b%20c"}, {"keywords_change", "1"}, {"description", "S%20D"}, {"access_key", k}}},
      {"CommitVideoWithCoverAndMission", [k, with_extras](QuorApi& a, const FakeSite&) { a.CommitVideo(k, with_extras); }, "POST", "/api/archive/add", false, true,
       {{"mid", "42"}, {"copyright", "2"}, {"cover", "http://img/c.png"}, {"videos", R"([{"filename":"f"}])"}, {"title", "T%261%202"},
        {"typeid", "17"}, {"tags", "a,b%20c"}, {"keywords_change", "1"}, {"description", "D"}, {"mission_id", "9"}, {"access_key", k}}},
      {"ModifyVideo", [k](QuorApi& a, const FakeSite&) { a.ModifyVideo(k, 999, Submission()); }, "POST", "/api/archive/edit", false, true,
       {{"aid", "7"}, {"copyright", "2"}, {"title", "T%261%202"}, {"typeid", "17"}, {"tags", "a,b%20c"},
        {"keywords_change", "1"}, {"description", "S%20D"}, {"access_key", k}}},
      {"SubmitVideo", [k](QuorApi& a, const FakeSite&) { a.SubmitVideo(k, "7"); }, "GET", "/api/archive/submit", false, false, {{"access_key", k}, {"aid", "7"}}},
      {"AddPart", [k, part](QuorApi& a, const FakeSite&) { a.AddPart(k, 7, part); }, "POST", "/api/archive/video/add", false, false,
       {{"access_key", k}, {"aid", "7"}, {"eptitle", "P%201"}, {"description", "d%2Fx"}, {"filename", "n123"}, {"index", "3"}}},
      {"EditPartInfo", [k](QuorApi& a, const FakeSite&) { a.EditPartInfo(7, "n1", "t=1", "d?", k, 2); }, "POST", "/api/archive/video/edit", false, false,
       {{"aid", "7"}, {"filename", "n1"}, {"eptitle", "t%3D1"}, {"description", "d%3F"}, {"access_key", k}, {"index", "2"}}},
      {"DelPartion", [k](QuorApi& a, const FakeSite&) { a.DelPartion(7, "n1", k); }, "POST", "/api/archive/video/del", false, false,
       {{"aid", "7"}, {"filename", "n1"}, {"access_key", k}}},
      {"DelVideo", [k](QuorApi& a, const FakeSite&) { a.DelVideo(7, k); }, "POST", "/api/archive/del", false, false, {{"aid", "7"}, {"access_key", k}}},
      {"ModifyVideoIndex", [k](QuorApi& a, const FakeSite&) { a.ModifyVideoIndex(7, R"([{"1":2}])", k); }, "POST", "/api/archive/updateIndex", false, false,
       {{"aid", "7"}, {"orders", R"([{"1":2}])"}, {"access_key", k}}},
      {"CheckOutUpdate", [](QuorApi& a, const FakeSite& s) { a.CheckOutUpdate(s.HttpUrl("/winclient/uploader/lastest/config.txt")); }, "GET",
       "/winclient/uploader/lastest/config.txt", false, false, {}},
      {"GetKelmo", [](QuorApi& a, const FakeSite&) { a.GetKelmo(); }, "GET", "/gv/", false, false, {}},
  };
}

// The fixture is built like CurlHandlePoolTest's: one shared site, and a fresh home and settings
// for each case.
class EndpointTest : public ::testing::TestWithParam<EndpointCase> {
 protected:
  static void SetUpTestSuite() {
    QuorApi::GlobalInit();
    site_ = new FakeSite;
  }
  static void TearDownTestSuite() {
    delete site_;
    site_ = nullptr;
  }
  void SetUp() override { site_->ClearRequests(); }
  void TearDown() override { Singleton<Profile>::Destroy(); }

  static FakeSite* site_;
  testutil::ScopedDataHome home_;
  testutil::ScopedSiteSettings settings_{*site_};
};
FakeSite* EndpointTest::site_ = nullptr;

TEST_P(EndpointTest, SendsItsParametersToItsServer) {
  const EndpointCase& c = GetParam();
  {
    QuorApi api;
    c.call(api, *site_);
  }
  std::vector<FakeRequest> seen = site_->Requests();
  // Every operation must send exactly one request; SetUp cleared the earlier ones.
  ASSERT_EQ(seen.size(), 1u);
  const FakeRequest& req = seen[0];
  EXPECT_EQ(req.method, c.method);
  EXPECT_EQ(req.path, c.path);
  EXPECT_EQ(req.https, c.https);
  EXPECT_EQ(req.has_signature, c.is_signed);
  // signature_ok is checked only for signed operations, since unsigned ones have no signature to
  // check.
  if (c.is_signed) { EXPECT_TRUE(req.signature_ok); }
  Params sent;
  std::string previous;
  for (const auto& p : req.params) {
    // previous starts empty, so the first key must be non-empty, and each later key must be
    // strictly greater than the one before: a repeated key fails too.
    EXPECT_LT(previous, p.first) << "pairs go out in key order";
    previous = p.first;
    // appkey, sign and ts are skipped because the rows do not list them (see the params field).
    if (p.first == "appkey" || p.first == "sign" || p.first == "ts") continue;
    sent[p.first] = p.second;
  }
  EXPECT_EQ(sent, c.params);
  // A form body carries the values as they are, a query escapes them.
  if (std::string(c.method) == "POST") { EXPECT_TRUE(req.query.empty()); }
}

// Cases() runs once when the instantiation is set up, and each row's name becomes its test's name.
INSTANTIATE_TEST_SUITE_P(AllOperations, EndpointTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<EndpointCase>& info) {
                           return std::string(info.param.name);
                         });

class UploadEndpointTest : public EndpointTest {};

TEST_F(UploadEndpointTest, CoverGoesAsAMultipartFormWithTheKey) {
  // The ten bytes written are exactly the literal's characters, so the part's content can be
  // compared byte for byte.
  const QString path = home_.Home() + "/cover.png";
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("\x89PNG bytes", 10);
  file.close();
  QuorApi api;
  api.UploadCover("key1", path.toStdString());
  FakeRequest req = site_->LastRequestTo("/api/archive/cover");
  ASSERT_EQ(req.method, "POST");
  // Part returns null for a missing part, so each pointer is asserted before it is dereferenced.
  ASSERT_NE(req.Part("access_key"), nullptr);
  EXPECT_EQ(req.Part("access_key")->content, "key1");
  ASSERT_NE(req.Part("cover"), nullptr);
  // The part's filename is the file's base name, not the full path under the home.
  EXPECT_EQ(req.Part("cover")->filename, "cover.png");
  EXPECT_EQ(req.Part("cover")->content_type, "image/png");
  EXPECT_EQ(req.Part("cover")->content, std::string("\x89PNG bytes", 10));
  EXPECT_EQ(req.Header("Content-Disposition"), "attachment; filename=\"cover.png\"");
}

// A missing file gives an empty reply and sends nothing. A connection to a closed port gives the
// curl code as text.
TEST_F(UploadEndpointTest, CoverFailuresGiveEmptyOrTheCodeText) {
  QuorApi missing;
  EXPECT_EQ(missing.UploadCover("k", (home_.Home() + "/none.png").toStdString()), "");
  EXPECT_TRUE(site_->Requests().empty());

  const QString path = home_.Home() + "/c.png";
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("x");
  file.close();
  ServerSettings s = testutil::SettingsFor(*site_);
  // The archive API host is pointed at a loopback port that refuses connections, so the upload
  // fails at connect.
  s.hosts[static_cast<int>(ServerKind::kArchiveApi)] = "127.0.0.1:" + std::to_string(servertest::ClosedPort());
  ServerSettings::SetCurrent(s);
  QuorApi refused;
  EXPECT_EQ(refused.UploadCover("k", path.toStdString()), "{\"code\": 7}");
}

// A folder in place of the file is no file to upload (reading one as a
// file reports an absurd length).
TEST_F(UploadEndpointTest, FolderInPlaceOfTheFileSendsNothing) {
  // The scoped log file captures the log, so the messages each upload writes can be checked.
  testutil::ScopedLogFile log;
  const QString folder = home_.Home() + "/folder.png";
  ASSERT_TRUE(QDir().mkpath(folder));
  QuorApi cover;
  EXPECT_EQ(cover.UploadCover("k", folder.toStdString()), "");
  EXPECT_TRUE(log.Contains("Cover path NOT exists! "));
  QuorApi logfile;
  EXPECT_EQ(logfile.UploadLogFile("k", "dev", "1", folder.toStdString()), "");
  EXPECT_TRUE(log.Contains("logfile path NOT exists! "));
  EXPECT_TRUE(site_->Requests().empty());
}

TEST_F(UploadEndpointTest, RecordsGoAsARawBody) {
  QuorApi api;
  // The body holds control bytes and form separators ("&", "="), so the check shows they go out
  // unchanged as raw bytes.
  const std::string body = "a\x01" "b\x02" "c&d=e";
  EXPECT_EQ(api.PostRecords(body), 0);
  FakeRequest req = site_->LastRequestTo("/vv/pc");
  EXPECT_EQ(req.body, body);
  EXPECT_EQ(req.Header("Content-Type"), "application/octet-stream;");
  // The site's lock is held while its account state is read; lock ends only at the end of the
  // test.
  auto lock = site_->Lock();
  EXPECT_EQ(site_->Module<FakeAccountState>().reports.back(), body);
}

TEST_F(UploadEndpointTest, DeviceIdIsTheWholeBody) {
  std::string expected;
  {
    auto lock = site_->Lock();
    expected = site_->Module<FakeAccountState>().kelmo;
  }
  // FetchKelmo is static and needs no QuorApi object; its result must be the whole reply body.
  EXPECT_EQ(QuorApi::FetchKelmo(), expected);
}

TEST_F(UploadEndpointTest, LogUploadOfAMissingFileSendsNothing) {
  QuorApi api;
  // As with the cover upload, a missing log file gives an empty reply and no request.
  EXPECT_EQ(api.UploadLogFile("k", "dev", "1", (home_.Home() + "/none.log").toStdString()), "");
  EXPECT_TRUE(site_->Requests().empty());
}

}  // namespace
