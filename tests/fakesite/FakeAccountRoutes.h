// The stand-in site's account side: account servers (key, login, captcha,
// token renewal, logout, account info), the main API's notices, log upload,
// feedback and archive statistics, the statistics server (device id, usage
// reports) and the pictures these hand out.
//
// Other route files validate access keys with FakeAccounts::MidForKey; tests
// reach the state with site.Module<FakeAccountState>() under site.Lock().
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

class FakeSite;

struct FakeAccount {
  std::string name;      // what the user types
  std::string password;
  int mid = 0;
  std::string uname;     // shown name
  bool default_face = false;  // hands out the static CDN's default face
};

struct FakeToken {
  int mid = 0;
  long long expires = 0;  // Unix seconds
};

struct FakeStoredLog {
  std::string file_name;  // as the client named the part
  std::string content;
  std::string mid;        // from the query
};

struct FakeAccountState {
  FakeAccountState();
  std::vector<FakeAccount> accounts;
  // Private keys handed out by get_key, by hash; each is used once.
  std::map<std::string, std::shared_ptr<void>> keys;
  int key_bits = 1024;
  // Captcha answers by session cookie ("sid").
  std::map<std::string, std::string> captchas;
  std::string last_captcha;
  bool captcha_required = false;    // every login needs a captcha
  int captcha_after_failures = 3;   // failed logins of a name before one is needed
  std::map<std::string, int> failures;
  std::map<std::string, FakeToken> tokens;  // by access key
  long long token_lifetime = 30LL * 24 * 3600;
  // The "data" object of the notice reply (JSON text).
  std::string notices_data;
  std::vector<FakeStoredLog> logs;
  std::string kelmo;                 // body of "/gv/"
  std::vector<std::string> reports;  // bodies of "/vv/pc"
};

namespace FakeAccounts {
// The demo account of `make run` (see README).
constexpr const char kDemoName[] = "demo";
constexpr const char kDemoPassword[] = "demo1234";
constexpr int kDemoMid = 10001;

// The user id an access key belongs to, -1 when unknown or expired.
int MidForKey(FakeSite& site, const std::string& access_key);
// Hands out a fresh access key for mid (tests that skip the login).
std::string IssueKey(FakeSite& site, int mid);
// The captcha answer last handed to the session, empty when none.
std::string CaptchaAnswer(FakeSite& site, const std::string& sid);
// The answer of the newest captcha handed out.
std::string LastCaptchaAnswer(FakeSite& site);
// The face picture of mid (0: the default face): a square GIF of 96 x 96,
// a head and shoulders in a colour of its own.
std::string FacePicture(int mid);
}  // namespace FakeAccounts
