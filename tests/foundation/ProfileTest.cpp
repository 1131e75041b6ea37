/*
 * Exercises the Profile singleton backed by the scrambled default.json in a per-test data folder
 * from ProfileFixture. GetInstance loads the file or starts fresh, setters that save rewrite it,
 * and DestroyProfile saves at exit. Most tests therefore change the profile, then read the file
 * text back or destroy and recreate the profile to see what survives a restart. The cases cover
 * the exact byte layout, file and folder modes, lenient reading of damaged files, clamping of
 * upload_count, per-user paths, the background kelmo fetch, a save that fails mid-write, and use
 * from several threads at once.
 */
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <atomic>
#include <csignal>
#include <thread>

#include "foundation/ProfileFixture.h"
#include "platform/Logging.h"

namespace {

using foundation_test::ProfileFixture;

// Returns only the permission bits; a failed stat gives 0, which matches none of the modes the
// tests expect.
mode_t ModeOf(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
  return st.st_mode & 0777;
}

// Builds the fixed part of the saved file up to the users list: keys in alphabetical order,
// three-space indent and CRLF line ends, with upload_count and the remind and tray flags at their
// defaults. For example Header(fts, -1, 1000) gives a current_mid of -1 and a runid of 1000.
std::string Header(const std::string& fts, int current_mid, int runid,
                   const std::string& kelmo = "") {
  return "{\r\n"
         "   \"close_to_tray\": true,\r\n"
         "   \"current_mid\": " + std::to_string(current_mid) + ",\r\n"
         "   \"fts\": \"" + fts + "\",\r\n"
         "   \"kelmo\": \"" + kelmo + "\",\r\n"
         "   \"remind_update\": true,\r\n"
         "   \"remind_with_unsubmitted\": true,\r\n"
         "   \"remind_with_uploaded\": true,\r\n"
         "   \"remind_with_uploading\": true,\r\n"
         "   \"runid\": " + std::to_string(runid) + ",\r\n"
         "   \"upload_count\": 5,\r\n";
}

class ProfileTest : public ProfileFixture {};

TEST_F(ProfileTest, FirstStartIsWrittenAtFirstSave) {
  Profile* profile = Profile::GetInstance();
  // A first start has no file and begins counting runs at 1000.
  EXPECT_EQ(profile->GetRunId(), 1000);
  const std::string fts = profile->GetFts();
  // Microseconds since 1601: now, give or take a minute.
  const long long now = (QDateTime::currentMSecsSinceEpoch() + 11644473600000LL) * 1000LL;
  // Compares fts to now in microseconds; 60 * 1000 * 1000 microseconds is the minute of slack.
  EXPECT_LT(std::llabs(std::stoll(fts) - now), 60LL * 1000 * 1000);
  const ProfileViewData view = profile->GetViewData();
  EXPECT_EQ(view.upload_count, 5);
  EXPECT_TRUE(view.close_to_tray && view.remind_with_uploading && view.remind_with_unsubmitted &&
              view.remind_with_uploaded && view.remind_update);
  EXPECT_EQ(profile->GetAccessKey(), "");
  EXPECT_EQ(profile->GetExpires(), -1);
  EXPECT_TRUE(profile->IsAutoLogin());
  EXPECT_FALSE(QFile::exists(home_.DataDir() + "/default.json"));  // nothing saved yet

  DestroyProfile();
  // An empty users list is written as "[  ]" with two blanks, and the saved runid is the unraised
  // 1000.
  EXPECT_EQ(ProfileText(), Header(fts, -1, 1000) + "   \"users\": [  ]\r\n}\r\n");
  // Owner-only modes: 0600 for the file and 0700 for the data folder, with no temporary file left
  // after the save.
  EXPECT_EQ(ModeOf(home_.DataDir() + "/default.json"), 0600u);
  EXPECT_EQ(ModeOf(home_.DataDir()), 0700u);
  EXPECT_FALSE(QFile::exists(home_.DataDir() + "/default.json.tmp"));
}

TEST_F(ProfileTest, FileIsByteExactAndScrambled) {
  Profile* profile = Profile::GetInstance();
  // Each SetCurrentUser saves, so the file is complete here without destroying the profile; the
  // quote and '<' in the name show the escaping expected in the file.
  profile->SetCurrentUser("a\"<", 1, 100, "k1", true);
  profile->SetCurrentUser("b", 2, 200, "k2", false);
  const std::string fts = profile->GetFts();
  const std::string expected = Header(fts, 2, 1000) +
                               "   \"users\": [ {\r\n"
                               "      \"access_key\": \"k1\",\r\n"
                               "      \"expires\": 100,\r\n"
                               "      \"is_auto_login\": true,\r\n"
                               "      \"mid\": 1,\r\n"
                               "      \"user_name\": \"a\\\"\\u003C\"\r\n"
                               "   }, {\r\n"
                               "      \"access_key\": \"k2\",\r\n"
                               "      \"expires\": 200,\r\n"
                               "      \"is_auto_login\": false,\r\n"
                               "      \"mid\": 2,\r\n"
                               "      \"user_name\": \"b\"\r\n"
                               "   } ]\r\n"
                               "}\r\n";
  EXPECT_EQ(ProfileText(), expected);

  // Every byte is scrambled with one key that is not the log's.
  EXPECT_NE(Profile::Mask(), logging::LogMask());
  const QByteArray raw = testutil::ReadFile(home_.DataDir() + "/default.json");
  ASSERT_EQ(static_cast<size_t>(raw.size()), expected.size());
  // The first byte equals '{' XOR the mask, so the file is not stored as plain text.
  EXPECT_EQ(static_cast<unsigned char>(raw[0]), static_cast<unsigned char>('{' ^ Profile::Mask()));

  // The next start reads it back and counts one more run.
  DestroyProfile();
  profile = Profile::GetInstance();
  // The stored run count of 1000 is raised by one on load, while fts is kept as first written.
  EXPECT_EQ(profile->GetRunId(), 1001);
  EXPECT_EQ(profile->GetFts(), fts);
  EXPECT_EQ(profile->GetCurrentMid(), 2);
  EXPECT_EQ(profile->GetAccessKey(), "k2");
  EXPECT_FALSE(profile->IsAutoLogin());
  // GetUserNames lists the most recently set user first, the reverse of the file order.
  EXPECT_EQ(profile->GetUserNames(), (std::vector<std::string>{"b", "a\"<"}));
}

TEST_F(ProfileTest, AProfileThatExistsButCannotBeReadIsNeverReplaced) {
  WriteProfileText(R"({"current_mid":7,"users":[{"mid":7,"user_name":"kept","access_key":"k"}]})");
  const QString path = home_.DataDir() + "/default.json";
  const QByteArray before = testutil::ReadFile(path);
  // Write-only rights make the file unreadable while it still exists.
  ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));  // no read right
  testutil::ScopedLogFile log;
  {
    testutil::ScopedObeyFileRights obey;
    Profile* profile = Profile::GetInstance();
    // The profile starts with no users, and both saves below must leave the unreadable file's
    // bytes untouched.
    EXPECT_TRUE(profile->GetUserNames().empty());
    profile->SetCurrentUser("other", 9, 0, "x", true);  // saves
    DestroyProfile();                                   // saves at exit
  }
  ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  EXPECT_EQ(before, testutil::ReadFile(path));
  EXPECT_TRUE(log.Contains("the profile cannot be read and is kept as it is")) << log.Text();
}

TEST_F(ProfileTest, AccountsAndCurrentUser) {
  Profile* profile = Profile::GetInstance();
  profile->SetCurrentUser("alice", 1, 100, "ka", true);
  profile->SetCurrentUser("bob", 2, 200, "kb", true);
  // Setting an existing mid again replaces its key, expiry and auto-login flag and moves it to the
  // end of the list, so it leads GetUserNames.
  profile->SetCurrentUser("alice", 1, 150, "ka2", false);  // moves to the end
  EXPECT_EQ(profile->GetUserNames(), (std::vector<std::string>{"alice", "bob"}));
  EXPECT_EQ(profile->GetCurrentMid(), 1);
  EXPECT_EQ(profile->GetUserName(), "alice");
  EXPECT_EQ(profile->GetAccessKey(), "ka2");
  EXPECT_EQ(profile->GetExpires(), 150);

  // With no current mid the account getters return empty values, although alice stays in the list.
  profile->ClearCurrentMid();
  EXPECT_EQ(profile->GetAccessKey(), "");
  EXPECT_EQ(profile->GetUserName(), "");
  // Clearing alone does not write the file.
  EXPECT_NE(ProfileText().find("\"current_mid\": 1,"), std::string::npos);
}

TEST_F(ProfileTest, RemoveUnknownUserRewritesFileUnchanged) {
  Profile* profile = Profile::GetInstance();
  profile->SetCurrentUser("alice", 1, 100, "ka", true);
  const std::string before = ProfileText();
  // Deleting the file first shows that RemoveUser saves even when nothing is removed.
  ASSERT_TRUE(QFile::remove(home_.DataDir() + "/default.json"));
  profile->RemoveUser("Alice");  // byte for byte: no match
  EXPECT_EQ(ProfileText(), before);
  // Removing the matching name empties the list and saves again.
  profile->RemoveUser("alice");
  EXPECT_TRUE(profile->GetUserNames().empty());
  EXPECT_NE(ProfileText().find("\"users\": [  ]"), std::string::npos);
}

TEST_F(ProfileTest, SetExpires) {
  Profile* profile = Profile::GetInstance();
  EXPECT_FALSE(profile->SetExpires(5));  // no current account, still saved
  EXPECT_NE(ProfileText().find("\"users\": [  ]"), std::string::npos);

  profile->SetCurrentUser("alice", 1, 100, "ka", true);
  // With a current account the new expiry is stored and saved.
  EXPECT_TRUE(profile->SetExpires(777));
  EXPECT_EQ(profile->GetExpires(), 777);
  EXPECT_NE(ProfileText().find("\"expires\": 777,"), std::string::npos);
}

TEST_F(ProfileTest, ViewDataIsSaved) {
  Profile* profile = Profile::GetInstance();
  ProfileViewData data;
  data.upload_count = 3;
  data.close_to_tray = false;
  data.remind_update = false;
  // Fields left at their ProfileViewData defaults are saved too, so remind_with_uploaded reads
  // back true after the restart.
  profile->SetViewData(data);
  const std::string text = ProfileText();
  EXPECT_NE(text.find("\"upload_count\": 3,"), std::string::npos);
  EXPECT_NE(text.find("\"close_to_tray\": false,"), std::string::npos);
  EXPECT_NE(text.find("\"remind_update\": false,"), std::string::npos);
  DestroyProfile();
  const ProfileViewData back = Profile::GetInstance()->GetViewData();
  EXPECT_EQ(back.upload_count, 3);
  EXPECT_FALSE(back.close_to_tray);
  EXPECT_FALSE(back.remind_update);
  EXPECT_TRUE(back.remind_with_uploaded);
}

TEST_F(ProfileTest, UploadCountOutsideOneToFiveIsFive) {
  struct Case {
    const char* stored;
    int read;
  } const cases[] = {{"0", 5}, {"-3", 5}, {"6", 5}, {"1", 1}, {"3", 3}, {"5", 5}};
  for (const Case& c : cases) {
    // Each case writes a file holding only upload_count; 1 to 5 are read as written, anything else
    // reads as 5.
    WriteProfileText(std::string("{\"upload_count\": ") + c.stored + "}");
    EXPECT_EQ(Profile::GetInstance()->GetViewData().upload_count, c.read) << c.stored;
    DestroyProfile();
  }
  // Never saved outside 1..5 either.
  for (int count : {0, 6, -1}) {
    ProfileViewData data;
    data.upload_count = count;
    // A count outside 1..5 is saved as 5.
    Profile::GetInstance()->SetViewData(data);
    EXPECT_NE(ProfileText().find("\"upload_count\": 5,"), std::string::npos) << count;
    DestroyProfile();
  }
}

TEST_F(ProfileTest, LogoutForgetsTheKeyButNotTheName) {
  Profile* profile = Profile::GetInstance();
  profile->SetCurrentUser("alice", 1, 100, "alice-key", true);
  profile->SetCurrentUser("bob", 2, 100, "bob-key", true);
  // Logout clears the current mid and drops only bob's key from the saved file; his name and
  // alice's key stay.
  profile->LogoutCurrentUser();
  EXPECT_EQ(profile->GetCurrentMid(), -1);
  const std::string text = ProfileText();
  EXPECT_EQ(text.find("bob-key"), std::string::npos);
  EXPECT_NE(text.find("alice-key"), std::string::npos);
  EXPECT_NE(text.find("\"bob\""), std::string::npos);
  DestroyProfile();
  // After the restart the names keep their order and no account is current, so the access key is
  // empty.
  EXPECT_EQ(Profile::GetInstance()->GetUserNames(), (std::vector<std::string>{"bob", "alice"}));
  EXPECT_EQ(Profile::GetInstance()->GetAccessKey(), "");
}

TEST_F(ProfileTest, UserPaths) {
  Profile* profile = Profile::GetInstance();
  // With no current account every per-user path is empty.
  EXPECT_EQ(profile->GetUserDir(), std::wstring());
  EXPECT_EQ(profile->GetCoverCacheDir(), QString());
  EXPECT_EQ(profile->GetNewCoverPath(), QString());

  // No current account: the cookie jar follows the typed login name.
  profile->SetCurrentUser("alice", 31, 100, "ka", true);
  profile->ClearCurrentMid();
  EXPECT_EQ(profile->GetCookiePath(), "");  // no login name yet
  // The cookie path follows the stored account whose name equals the login name; an unknown name
  // gives an empty path.
  profile->SetLoginName("nobody");
  EXPECT_EQ(profile->GetCookiePath(), "");
  profile->SetLoginName("alice");
  // A matched login name gives the folder named after that account's mid, 31, created with mode
  // 0700.
  EXPECT_EQ(profile->GetCookiePath(), (home_.DataDir() + "/31/cookie.txt").toStdString());
  EXPECT_EQ(ModeOf(home_.DataDir() + "/31"), 0700u);

  profile->SetCurrentUser("bob", 42, 100, "kb", true);
  const QString user_dir = home_.DataDir() + "/42";
  EXPECT_EQ(QString::fromStdWString(profile->GetUserDir()), user_dir);
  EXPECT_EQ(ModeOf(user_dir), 0700u);
  EXPECT_EQ(profile->GetCookiePath(), (user_dir + "/cookie.txt").toStdString());
  // The cover cache folder is created inside the user folder.
  EXPECT_EQ(profile->GetCoverCacheDir(), user_dir + "/LocalCoverCache");
  EXPECT_TRUE(QFileInfo(user_dir + "/LocalCoverCache").isDir());
  // A new cover path is ten digits and ".png" inside that cache folder.
  EXPECT_TRUE(QRegularExpression("^" + QRegularExpression::escape(user_dir) +
                                 "/LocalCoverCache/\\d{10}\\.png$")
                  .match(profile->GetNewCoverPath())
                  .hasMatch());
}

// One file text and what a fresh profile should read from it; runid holds the value after loading,
// so a stored 5 shows as 6.
struct LoadCase {
  const char* name;
  const char* text;
  int runid;
  int current_mid;
  int upload_count;
  bool close_to_tray;
  std::vector<std::string> names;
};

TEST_F(ProfileTest, ReadingTheFile) {
  const LoadCase cases[] = {
      {"trailing commas", R"({"runid": 5, "current_mid": 9, "users": [ {"mid": 9, "user_name": "u",}, ],})",
       6, 9, 5, true, {"u"}},
      {"keys of another type keep defaults",
       R"({"runid": "5", "current_mid": 1.5, "upload_count": true, "close_to_tray": 0, "users": {}})",
       1000, -1, 5, true, {}},
      {"array file", "[1, 2]", 1000, -1, 5, true, {}},
      {"damaged file", "{\"runid\": 5", 1000, -1, 5, true, {}},
      {"non-object users are skipped",
       R"({"upload_count": 2, "close_to_tray": false, "users": [1, "x", {"user_name": "v"}, null]})",
       1000, -1, 2, false, {"v"}},
      {"comma inside a string stays", R"({"users": [{"user_name": "a,}"}]})", 1000, -1, 5, true,
       {"a,}"}},
  };
  // Trailing commas before } and ] are tolerated while commas inside strings are kept. Values of
  // the wrong type, a top-level array or a truncated file leave the defaults, including a runid of
  // 1000 that is not raised.
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with no live profile so GetInstance reloads the file just written.
    DestroyProfile();
    WriteProfileText(c.text);
    Profile* profile = Profile::GetInstance();
    EXPECT_EQ(profile->GetRunId(), c.runid);
    EXPECT_EQ(profile->GetCurrentMid(), c.current_mid);
    EXPECT_EQ(profile->GetViewData().upload_count, c.upload_count);
    EXPECT_EQ(profile->GetViewData().close_to_tray, c.close_to_tray);
    EXPECT_EQ(profile->GetUserNames(), c.names);
  }
  // A user read from the file starts from its own defaults.
  DestroyProfile();
  WriteProfileText(R"({"current_mid": -1, "users": [{"user_name": "v"}]})");
  Profile* profile = Profile::GetInstance();
  EXPECT_EQ(profile->GetAccessKey(), "");
  EXPECT_EQ(profile->GetExpires(), -1);
  EXPECT_TRUE(profile->IsAutoLogin());
}

TEST_F(ProfileTest, DeviceIdentifier) {
  // Each case sets what the fetcher returns and whether the file already holds a kelmo.
  struct KelmoCase {
    const char* name;
    const char* in_file;  // null: no file
    std::string fetched;
    bool expect_fetched;  // else a local identifier (or the file's)
  };
  // Only a plain one-line identifier such as "dev-1234" is taken. A JSON reply, an empty text, an
  // HTML page or text ending in a line break is refused and a local identifier is made instead.
  const KelmoCase cases[] = {
      {"fetched", nullptr, "dev-1234", true},
      {"failed request", nullptr, "{ \"code\":7}", false},
      {"empty reply", nullptr, "", false},
      {"error page", nullptr, "<html><body>502 Bad Gateway</body></html>", false},
      {"text with a line break", nullptr, "Service Unavailable\r\n", false},
      {"already known", R"({"kelmo": "from-file"})", "dev-9", false},
  };
  for (const KelmoCase& c : cases) {
    SCOPED_TRACE(c.name);
    DestroyProfile();
    QFile::remove(home_.DataDir() + "/default.json");
    if (c.in_file) WriteProfileText(c.in_file);
    std::atomic<int> calls{0};
    const std::string fetched = c.fetched;
    // The fetcher counts its calls so the test can wait for the background fetch and check that a
    // kelmo from the file causes none.
    ProfileImpl::SetKelmoFetcher([&calls, fetched] {
      ++calls;
      return fetched;
    });
    Profile* profile = Profile::GetInstance();
    // The fetch runs in the background; ending the profile waits for a
    // fetch under way (one not yet started is dropped).
    if (!c.in_file) { ASSERT_TRUE(testutil::WaitUntil([&] { return calls.load() > 0; })); }
    // Restarting shows the kelmo chosen in the first run was saved.
    DestroyProfile();
    profile = Profile::GetInstance();
    const std::string kelmo = profile->GetKelmo();
    if (c.expect_fetched) {
      EXPECT_EQ(kelmo, c.fetched);
    } else if (c.in_file) {
      EXPECT_EQ(kelmo, "from-file");
      EXPECT_EQ(calls.load(), 0);
    } else {
      // A local identifier is a braced lowercase UUID followed by "ugcWin".
      EXPECT_TRUE(QRegularExpression("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-"
                                     "[0-9a-f]{12}\\}ugcWin$")
                      .match(QString::fromStdString(kelmo))
                      .hasMatch())
          << kelmo;
    }
    EXPECT_EQ(profile->GetKelmo(), kelmo);  // stable once made
    // The fetcher refers to the loop-local calls, so it is cleared before calls goes out of scope.
    ProfileImpl::SetKelmoFetcher(nullptr);
  }
}

// A disk that fills up in the middle of a save must leave the old profile
// whole: simulated with a file-size limit that makes the write fail.
TEST_F(ProfileTest, FailedSaveKeepsTheOldFile) {
  Profile* profile = Profile::GetInstance();
  profile->SetCurrentUser("alice", 1, 100, "key-of-alice", true);
  const std::string before = ProfileText();
  // The file must be well over the 100-byte limit set below so that the write surely fails.
  ASSERT_GT(before.size(), 300u);

  struct rlimit old_limit {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  // SIGXFSZ is ignored so that passing the limit makes the write fail instead of ending the test
  // process.
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old_limit;
  small.rlim_cur = 100;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  profile->SetCurrentUser("bob", 2, 200, "key-of-bob", true);
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_EQ(ProfileText(), before);
  // A failed save leaves neither a changed file nor the temporary file.
  EXPECT_FALSE(QFile::exists(home_.DataDir() + "/default.json.tmp"));
  // The settings stay in memory and reach the file with the next save.
  profile->Save();
  EXPECT_NE(ProfileText().find("key-of-bob"), std::string::npos);
}

// Logins, renewals and reads from several threads at once: an unguarded
// account list would be torn (and crash) here.
TEST_F(ProfileTest, ConcurrentUseKeepsAccountsWhole) {
  Profile* profile = Profile::GetInstance();
  constexpr int kThreads = 4;
  constexpr int kRounds = 40;
  std::vector<std::thread> threads;
  std::atomic<int> torn{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        // Each thread uses five mids of its own range, so at most 4 * 5 = 20 accounts can exist,
        // the bound checked at the end.
        const int mid = t * 1000 + i % 5;
        profile->SetCurrentUser("user" + std::to_string(mid), mid, i, "key" + std::to_string(mid),
                                true);
        for (int r = 0; r < 20; ++r) {
          const std::string key = profile->GetAccessKey();
          // A key that is not empty and does not start with "key" would show a torn read of the
          // account data.
          if (!key.empty() && key.compare(0, 3, "key") != 0) ++torn;
          profile->GetUserNames();
          profile->GetKelmo();
          profile->GetCookiePath();
        }
        profile->SetExpires(i);
        // Every seventh round removes this thread's account while other threads may still be
        // reading.
        if (i % 7 == 0) profile->RemoveUser("user" + std::to_string(mid));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(torn.load(), 0);
  const std::vector<std::string> names = profile->GetUserNames();
  DestroyProfile();
  // The file holds exactly what memory held, and reads back.
  EXPECT_EQ(Profile::GetInstance()->GetUserNames(), names);
  EXPECT_LE(names.size(), static_cast<size_t>(kThreads * 5));
}

}  // namespace
