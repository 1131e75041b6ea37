// Picture file names cut from addresses in server replies: covers and the
// user's face stay inside their folders.
#include <gtest/gtest.h>

#include <QDir>

#include "server/ArchiveTaskEnv.h"
#include "foundation/Profile.h"
#include "server/endpoints/GetUserInfoTask.h"
#include "server/endpoints/PictureFileName.h"
#include "server/tasks/TaskMessages.h"

TEST(PictureFileNameTest, OnlyPlainNamesInsideTheFolder) {
  struct Case {
    const char* address;
    const char* name;  // empty: refused
  } cases[] = {
      {"http://img/a/b/c/cover_1.png", "cover_1.png"},
      {"cover.png", "cover.png"},
      {"http://img/covers/x.png?w=160", "x.png?w=160"},
      {"http://img/covers/", ""},
      {"", ""},
      {"http://img/.", ""},
      {"http://img/..", ""},
      {"..", ""},
      {"http://img/..\\..\\evil.png", ""},
      {"http://img/a\\b", ""},
      {"http://img/...", "..."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.name, PictureFileName::FromAddress(c.address)) << c.address;
    const QString path = PictureFileName::PathInFolder("/tmp/cache", c.address);
    // An empty expected name marks a refused address, so the path must be empty rather than the
    // bare folder.
    if (*c.name) {
      EXPECT_EQ(QString("/tmp/cache/") + c.name, path) << c.address;
    } else {
      EXPECT_TRUE(path.isEmpty()) << c.address;
    }
  }
  // The explicit length 5 keeps the embedded NUL inside the string, and a name holding it is
  // refused.
  EXPECT_TRUE(PictureFileName::FromAddress(std::string("a/b\0c", 5)).empty());
  // A name whose bytes are not valid UTF-8 also gives no path.
  EXPECT_TRUE(PictureFileName::PathInFolder("/tmp/cache", "http://img/\xff\xfe.png").isEmpty());
}

class FaceFileNameTest : public ArchiveTaskTest {};

TEST_F(FaceFileNameTest, RefusedFaceNameFetchesNothingAndGivesNoPath) {
  const std::string base = site_->HttpUrl("");
  // The last segments are "..", empty, and one built with backslashes, so each must be refused.
  for (const std::string& face : {base + "/face/..", base + "/face/", base + "/face/a\\..\\b.bmp"}) {
    site_->Route("GET", "/api/myinfo", [face](const FakeRequest&, httplib::Response& res) {
      FakeSite::ReplyJson(res, nlohmann::json({{"code", 0}, {"uname", "tester"}, {"face", face}}).dump());
    });
    site_->ClearRequests();
    const CaughtMessage& m = RunTask<GetUserInfoTask>(window());
    ASSERT_TRUE(m.result) << face;
    EXPECT_EQ("tester", m.result->user_name);
    EXPECT_TRUE(m.result->face_path.empty()) << face;
    // No request may go to a face address: a path starting with "/face/" would make find return 0.
    for (const FakeRequest& r : site_->Requests()) EXPECT_NE(0u, r.path.find("/face/")) << face;
  }
  // A plain name is kept in the user folder.
  site_->Route("GET", "/api/myinfo", [base](const FakeRequest&, httplib::Response& res) {
    FakeSite::ReplyJson(res, nlohmann::json({{"code", 0}, {"uname", "tester"},
                                             {"face", base + "/face/" + std::to_string(kMid) + ".bmp"}})
                                 .dump());
  });
  const CaughtMessage& m = RunTask<GetUserInfoTask>(window());
  ASSERT_TRUE(m.result);
  // An accepted face lands in the profile's user folder under its own file name, here "<user
  // dir>/<kMid>.bmp".
  EXPECT_EQ(QString::fromStdWString(Profile::GetInstance()->GetUserDir()) + "/" +
                QString::number(kMid) + ".bmp",
            QString::fromStdWString(m.result->face_path));
}
