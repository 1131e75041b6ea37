/*
 * Runs a test account server: it hands out RSA public keys, checks logins whose password comes
 * encrypted under one of those keys, and issues captchas, access tokens, user info, face pictures,
 * notices and log uploads. All state lives in the site's FakeAccountState module, and each handler
 * reads or writes it while holding site.Lock(). A login needs a key from get_key first, and a key
 * is erased once it decrypts a login. Once failures pile up, a login also needs a captcha fetched
 * under the same sid cookie. Tokens from login or IssueKey are what MidForKey accepts, and
 * MidForKey guards myinfo, log upload and feedback.
 */
#include "fakesite/FakeAccountRoutes.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <nlohmann/json.hpp>

#include <ctime>
#include <fstream>
#include <sys/stat.h>

#include "fakesite/FakeSite.h"
#include "fakesite/FakeSiteRoutes.h"

using nlohmann::json;

namespace {

long long Now() { return static_cast<long long>(std::time(nullptr)); }

// Returns empty when the input is empty or not a multiple of 4 characters, or when decoding fails.
std::string Base64Decode(const std::string& text) {
  if (text.empty() || text.size() % 4 != 0) return std::string();
  std::string out(text.size() / 4 * 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(&out[0]),
                                reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
  if (n < 0) return std::string();
  // EVP_DecodeBlock counts padding as output bytes, so trailing '=' are taken off: "QUJDRA=="
  // gives n=6 and is cut to the 4 bytes "ABCD".
  size_t pad = 0;
  if (text[text.size() - 1] == '=') ++pad;
  if (text[text.size() - 2] == '=') ++pad;
  out.resize(static_cast<size_t>(n) - pad);
  return out;
}

// Decrypts the PKCS#1 v1.5 blocks of cipher; false when any block fails.
bool Decrypt(EVP_PKEY* key, const std::string& cipher, std::string* plain) {
  // The block size is the key size in bytes, for example 128 for a 1024-bit key. The cipher must
  // be a whole number of blocks, and each block is decrypted on its own and appended.
  const size_t block = static_cast<size_t>(EVP_PKEY_get_size(key));
  if (cipher.empty() || cipher.size() % block != 0) return false;
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key, nullptr);
  bool ok = ctx && EVP_PKEY_decrypt_init(ctx) > 0 &&
            EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) > 0;
  // Stops at the first block that fails, so on false plain may still hold the output of earlier
  // blocks.
  for (size_t offset = 0; ok && offset < cipher.size(); offset += block) {
    std::string out(block, '\0');
    size_t length = block;
    ok = EVP_PKEY_decrypt(ctx, reinterpret_cast<unsigned char*>(&out[0]), &length,
                          reinterpret_cast<const unsigned char*>(cipher.data()) + offset,
                          block) > 0;
    if (ok) plain->append(out.data(), length);
  }
  EVP_PKEY_CTX_free(ctx);
  return ok;
}

// Writes the public half as PEM into a memory BIO and copies it out before the BIO is freed,
// because data points into the BIO.
std::string PublicPem(EVP_PKEY* key) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_PUBKEY(bio, key);
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio, &data);
  std::string pem(data, static_cast<size_t>(length));
  BIO_free(bio);
  return pem;
}

// Uses one random byte per digit, taken mod 10. count may not exceed the 16 bytes drawn.
std::string Digits(int count) {
  unsigned char raw[16];
  RAND_bytes(raw, sizeof(raw));
  std::string out;
  for (int i = 0; i < count; ++i) out += static_cast<char>('0' + raw[i] % 10);
  return out;
}

// Returns a pointer into state.accounts, which is valid only while the lock is held and the vector
// is unchanged.
const FakeAccount* FindAccount(const FakeAccountState& state, const std::string& name) {
  for (const auto& a : state.accounts)
    if (a.name == name) return &a;
  return nullptr;
}

const FakeAccount* FindMid(const FakeAccountState& state, int mid) {
  for (const auto& a : state.accounts)
    if (a.mid == mid) return &a;
  return nullptr;
}

void Reply(httplib::Response& res, const json& body) { FakeSite::ReplyJson(res, body.dump()); }

void Fail(httplib::Response& res, int code, const char* message) {
  Reply(res, json{{"code", code}, {"message", message}});
}

// Reads key_bits under the lock but generates the key without it, so slow RSA generation does not
// hold up other routes.
void GetKey(FakeSite& site, const FakeRequest&, httplib::Response& res) {
  int bits = 1024;
  {
    auto lock = site.Lock();
    bits = site.Module<FakeAccountState>().key_bits;
  }
  EVP_PKEY* key = EVP_RSA_gen(static_cast<unsigned>(bits));
  if (!key) return Fail(res, -500, "no key");
  const std::string hash = FakeSite::RandomHex(8);
  const std::string pem = PublicPem(key);
  {
    auto lock = site.Lock();
    auto& keys = site.Module<FakeAccountState>().keys;
    // Drops the entry at begin() once more than 64 keys are held, so no more than 65 remain after
    // the insert.
    if (keys.size() > 64) keys.erase(keys.begin());
    // The deleter frees the EVP_PKEY when its entry is erased or replaced.
    keys[hash] = std::shared_ptr<void>(key, [](void* p) { EVP_PKEY_free(static_cast<EVP_PKEY*>(p)); });
  }
  Reply(res, json{{"code", 0}, {"hash", hash}, {"key", pem}});
}

// Tries the decoded pwd against every stored key. The plaintext must start with that key's hash,
// and the rest is the password: hash h with plaintext h+"secret" yields "secret". Failures are
// checked in this order: -662 key, -626 user, -105 captcha, -627 password.
void Login(FakeSite& site, const FakeRequest& req, httplib::Response& res) {
  const std::string name = req.Param("userid");
  const std::string cipher = Base64Decode(req.Param("pwd"));
  auto lock = site.Lock();
  auto& state = site.Module<FakeAccountState>();

  // Find the key this password was encrypted with; each key serves once.
  std::string password;
  bool found = false;
  for (auto it = state.keys.begin(); it != state.keys.end(); ++it) {
    std::string plain;
    if (!Decrypt(static_cast<EVP_PKEY*>(it->second.get()), cipher, &plain)) continue;
    if (plain.compare(0, it->first.size(), it->first) != 0) continue;
    password = plain.substr(it->first.size());
    // The key is erased before the account and password are checked, so even after a wrong
    // password a retry needs a fresh key.
    state.keys.erase(it);
    found = true;
    break;
  }
  if (!found) return Fail(res, -662, "hash expired or password not readable");

  const FakeAccount* account = FindAccount(state, name);
  if (!account) return Fail(res, -626, "no such user");

  // A captcha is needed when it is forced or when this name's failures have reached the threshold.
  // operator[] adds a count of 0 for a name not seen yet.
  const bool need_captcha =
      state.captcha_required || state.failures[name] >= state.captcha_after_failures;
  if (need_captcha) {
    const std::string sid = req.Cookie("sid");
    auto answer = state.captchas.find(sid);
    const bool right = !sid.empty() && answer != state.captchas.end() && !req.Param("captcha").empty() &&
                       answer->second == req.Param("captcha");
    // The stored answer is consumed whether it was right or wrong, so each captcha allows one
    // attempt.
    if (answer != state.captchas.end()) state.captchas.erase(answer);
    if (!right) return Fail(res, -105, "captcha wrong or missing");
  }
  if (account->password != password) {
    ++state.failures[name];
    return Fail(res, -627, "wrong password");
  }
  // A successful login clears the failure count, so the next login needs no captcha unless
  // captchas are forced.
  state.failures.erase(name);
  const std::string key = FakeSite::RandomHex(16);
  const long long expires = Now() + state.token_lifetime;
  state.tokens[key] = FakeToken{account->mid, expires};
  Reply(res, json{{"code", 0}, {"mid", account->mid}, {"access_key", key}, {"expires", expires}});
}

// Sets a new sid cookie when the request has none. It stores a 4-digit answer for that sid, also
// keeps it as the last answer, and sends the digits drawn as a GIF.
void Captcha(FakeSite& site, const FakeRequest& req, httplib::Response& res) {
  std::string sid = req.Cookie("sid");
  if (sid.empty()) {
    sid = FakeSite::RandomHex(12);
    res.set_header("Set-Cookie", "sid=" + sid + "; Path=/; HttpOnly");
  }
  const std::string answer = Digits(4);
  {
    auto lock = site.Lock();
    auto& state = site.Module<FakeAccountState>();
    state.captchas[sid] = answer;
    state.last_captcha = answer;
  }
  res.set_content(FakeSite::MakePicture(answer), "image/gif");
}

// Extends an unexpired token from now by the token lifetime and keeps the same key. Unknown or
// expired keys get -2.
void RenewToken(FakeSite& site, const FakeRequest& req, httplib::Response& res) {
  auto lock = site.Lock();
  auto& state = site.Module<FakeAccountState>();
  auto token = state.tokens.find(req.Param("access_key"));
  if (token == state.tokens.end() || token->second.expires <= Now())
    return Fail(res, -2, "access key wrong");
  token->second.expires = Now() + state.token_lifetime;
  Reply(res, json{{"code", 0}, {"access_key", token->first}, {"expires", token->second.expires}});
}

void MyInfo(FakeSite& site, const FakeRequest& req, httplib::Response& res) {
  // MidForKey takes the lock itself, so it is called before this handler locks. Its -1 matches no
  // account and leads to -101.
  const int mid = FakeAccounts::MidForKey(site, req.Param("access_key"));
  auto lock = site.Lock();
  const FakeAccount* account = FindMid(site.Module<FakeAccountState>(), mid);
  if (!account) return Fail(res, -101, "not logged in");
  const std::string face = account->default_face
                               ? site.HttpUrl("/images/member/noface.gif")
                               : site.HttpUrl("/face/" + std::to_string(mid) + ".bmp");
  Reply(res, json{{"code", 0}, {"mid", mid}, {"uname", account->uname}, {"face", face}});
}

void Notice(FakeSite& site, const FakeRequest&, httplib::Response& res) {
  std::string data;
  {
    auto lock = site.Lock();
    data = site.Module<FakeAccountState>().notices_data;
  }
  // notices_data is spliced raw into the reply text, so it must itself be valid JSON.
  FakeSite::ReplyJson(res, "{\"code\":0,\"message\":\"0\",\"data\":" + data + "}");
}

void UploadLog(FakeSite& site, const FakeRequest& req, httplib::Response& res) {
  if (FakeAccounts::MidForKey(site, req.Param("access_key")) < 0)
    return Fail(res, -101, "not logged in");
  const FakePart* file = req.Part("file");
  if (!file) return Fail(res, -400, "no file");
  // The index is the log count after the push, so the first log is 1. The file name and the
  // returned URL both use it.
  size_t index = 0;
  {
    auto lock = site.Lock();
    auto& logs = site.Module<FakeAccountState>().logs;
    logs.push_back(FakeStoredLog{file->filename, file->content, req.Param("mid")});
    index = logs.size();
  }
  const std::string dir = site.WorkDir() + "/logs";
  ::mkdir(dir.c_str(), 0700);
  std::ofstream(dir + "/" + std::to_string(index) + ".log", std::ios::binary) << file->content;
  Reply(res, json{{"code", 0},
                  {"data", {{"url", site.HttpUrl("/feedback/logs/" + std::to_string(index) + ".log")}}}});
}

void FeedbackAdd(FakeSite& site, const FakeRequest& req, httplib::Response& res) {
  if (FakeAccounts::MidForKey(site, req.Param("access_key")) < 0)
    return Fail(res, -101, "not logged in");
  Reply(res, json{{"code", 0}});
}

}  // namespace

// Seeds one demo account and two notices. kelmo is random hex with a fixed suffix, and /gv/ serves
// it.
FakeAccountState::FakeAccountState() {
  accounts.push_back(FakeAccount{FakeAccounts::kDemoName, FakeAccounts::kDemoPassword,
                                 FakeAccounts::kDemoMid, "演示用户", false});
  notices_data =
      R"({"b":[{"message":"notice b","link":"http://example.com/b"}],)"
      R"("a":[{"message":"notice a","link":"http://example.com/a"}]})";
  kelmo = FakeSite::RandomHex(16) + "ugcWin";
}

// Returns -1 for an empty, unknown or expired key, otherwise the mid the token was issued for.
int FakeAccounts::MidForKey(FakeSite& site, const std::string& access_key) {
  auto lock = site.Lock();
  auto& tokens = site.Module<FakeAccountState>().tokens;
  auto token = tokens.find(access_key);
  if (access_key.empty() || token == tokens.end() || token->second.expires <= Now()) return -1;
  return token->second.mid;
}

// Issues a token for any mid without a login, with the same lifetime a login gives.
std::string FakeAccounts::IssueKey(FakeSite& site, int mid) {
  auto lock = site.Lock();
  auto& state = site.Module<FakeAccountState>();
  const std::string key = FakeSite::RandomHex(16);
  state.tokens[key] = FakeToken{mid, Now() + state.token_lifetime};
  return key;
}

std::string FakeAccounts::CaptchaAnswer(FakeSite& site, const std::string& sid) {
  auto lock = site.Lock();
  auto& captchas = site.Module<FakeAccountState>().captchas;
  auto it = captchas.find(sid);
  return it == captchas.end() ? std::string() : it->second;
}

std::string FakeAccounts::LastCaptchaAnswer(FakeSite& site) {
  auto lock = site.Lock();
  return site.Module<FakeAccountState>().last_captcha;
}

// Draws a 96x96 picture of palette indices: a head circle of radius 18 centred at (48,38), and a
// circle of radius 38 centred at (48,100), below the picture, so only its top shows as shoulders.
std::string FakeAccounts::FacePicture(int mid) {
  const unsigned seed = static_cast<unsigned>(mid);
  const int size = 96;
  std::vector<unsigned char> pixels(static_cast<size_t>(size * size), 0);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int hx = x - size / 2, hy = y - 38, sy = y - 100;
      const bool head = hx * hx + hy * hy <= 18 * 18;
      const bool shoulders = hx * hx + sy * sy <= 38 * 38;
      if (head || shoulders) pixels[static_cast<size_t>(y * size + x)] = 1;
    }
  }
  // Each colour channel is a base plus seed times a constant mod 0x60. mid 0 gives 0x906040, and
  // mid 1 gives 0xB59587.
  const unsigned ink = (0x90u + seed * 37u % 0x60u) << 16 | (0x60u + seed * 53u % 0x60u) << 8 |
                       (0x40u + seed * 71u % 0x60u);
  return FakeSite::MakeGif(size, size, pixels, {0xF2F2F2u, ink, 0xFFFFFFu, 0x000000u});
}

void InstallAccountRoutes(FakeSite& site) {
  FakeSite* s = &site;
  // Wraps each free handler with the site pointer so it fits the route callback.
  auto bind = [s](void (*fn)(FakeSite&, const FakeRequest&, httplib::Response&)) {
    return [s, fn](const FakeRequest& req, httplib::Response& res) { fn(*s, req, res); };
  };
  // Account server (HTTPS).
  site.Route("GET", "/api/login/get_key", bind(GetKey), true);
  site.Route("GET", "/api/login/v2", bind(Login), true);
  site.Route("GET", "/captcha", bind(Captcha));
  site.Route("GET", "/api/login/renewToken", bind(RenewToken), true);
  site.Route("GET", "/api/login/logout", [](const FakeRequest&, httplib::Response& res) {
    FakeSite::ReplyJson(res, R"({"code":0})");
  }, true);
  // Account-info server (HTTPS).
  site.Route("GET", "/api/myinfo", bind(MyInfo), true);
  // Pictures handed out by the account info.
  site.Route("GET", "/face/([0-9]+)\\.bmp", [](const FakeRequest& req, httplib::Response& res) {
    // For "/face/123.bmp", substr drops the 6 characters of "/face/" and the 4 of ".bmp", leaving
    // "123". Only the first 9 digits go to stoi, which keeps the value inside int range.
    const std::string name = req.path.substr(6, req.path.size() - 10);
    res.set_content(FakeAccounts::FacePicture(std::stoi(name.substr(0, 9))), "image/gif");
  });
  site.Route("GET", "/images/member/noface.gif", [](const FakeRequest&, httplib::Response& res) {
    res.set_content(FakeAccounts::FacePicture(0), "image/gif");
  });
  // Main API server.
  site.Route("GET", "/x/web-show/notice", bind(Notice));
  site.Route("POST", "/x/feedback/upload", bind(UploadLog), true);
  site.Route("POST", "/x/feedback/add", bind(FeedbackAdd), true);
  // Statistics server.
  site.Route("GET", "/gv/", [s](const FakeRequest&, httplib::Response& res) {
    auto lock = s->Lock();
    res.set_content(s->Module<FakeAccountState>().kelmo, "text/plain");
  });
  // Each posted body is kept in reports, in arrival order.
  site.Route("POST", "/vv/pc", [s](const FakeRequest& req, httplib::Response& res) {
    {
      auto lock = s->Lock();
      s->Module<FakeAccountState>().reports.push_back(req.body);
    }
    res.set_content("", "text/plain");
  });
}
