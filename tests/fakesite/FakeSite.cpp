#include "fakesite/FakeSite.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fakesite/FakeReplyGate.h"
#include "fakesite/FakeSiteRoutes.h"

namespace {

// Compares byte by byte ignoring ASCII case, as header names need.
bool EqualsNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Splits "a=1&&b" into (a,1) and (b,""): empty pieces between ampersands are skipped, a piece
// without '=' gets an empty value, and an empty text gives no pairs. Query strings are
// percent-decoded; form bodies are passed with decode false and keep their escapes.
std::vector<std::pair<std::string, std::string>> SplitPairs(const std::string& text, bool decode) {
  std::vector<std::pair<std::string, std::string>> out;
  size_t start = 0;
  while (start <= text.size() && !text.empty()) {
    size_t end = text.find('&', start);
    if (end == std::string::npos) end = text.size();
    const std::string pair = text.substr(start, end - start);
    if (!pair.empty()) {
      const size_t eq = pair.find('=');
      std::string key = pair.substr(0, eq);
      std::string value = eq == std::string::npos ? std::string() : pair.substr(eq + 1);
      if (decode) {
        key = FakeSite::PercentDecode(key);
        value = FakeSite::PercentDecode(value);
      }
      out.emplace_back(key, value);
    }
    // Steps past the ampersand; after the last piece start passes the size and the loop ends.
    start = end + 1;
  }
  return out;
}

void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  // The context names issuer and subject so that values such as "hash" can be worked out from the
  // certificates.
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) throw std::runtime_error("fakesite: bad certificate extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

X509* MakeCertificate(EVP_PKEY* key, EVP_PKEY* signer, X509* issuer, const char* common_name,
                      bool ca) {
  X509* cert = X509_new();
  // Version value 2 selects X.509 v3, which extensions require.
  X509_set_version(cert, 2);
  unsigned char serial[8];
  RAND_bytes(serial, sizeof(serial));
  // Clearing the top bit keeps the DER integer positive, as serial numbers must be.
  serial[0] &= 0x7F;
  BIGNUM* bn = BN_bin2bn(serial, sizeof(serial), nullptr);
  BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert));
  BN_free(bn);
  // Valid from an hour back, so a clock slightly behind still accepts it, for thirty days.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 60L * 60 * 24 * 30);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("zestrel stand-in site"), -1,
                             -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
  // With no issuer the certificate names itself as issuer and is signed by its own key, which is
  // how the CA is made.
  X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
  X509_set_pubkey(cert, key);
  X509* issuer_cert = issuer ? issuer : cert;
  AddExtension(cert, issuer_cert, NID_basic_constraints, ca ? "critical,CA:TRUE" : "critical,CA:FALSE");
  AddExtension(cert, issuer_cert, NID_key_usage,
               ca ? "critical,keyCertSign,cRLSign" : "critical,digitalSignature,keyEncipherment");
  AddExtension(cert, issuer_cert, NID_subject_key_identifier, "hash");
  if (!ca) {
    AddExtension(cert, issuer_cert, NID_ext_key_usage, "serverAuth");
    AddExtension(cert, issuer_cert, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  }
  X509_sign(cert, signer, EVP_sha256());
  return cert;
}

// The servers' worker pool, counting the connections handed to it: the
// server gives each accepted connection to one worker.
class CountingQueue : public httplib::TaskQueue {
 public:
  // Each connection the server accepts becomes one enqueued task, so the counter equals accepted
  // connections.
  CountingQueue(size_t workers, std::atomic<int>* accepted) : pool_(workers), accepted_(accepted) {}
  void enqueue(std::function<void()> fn) override {
    ++*accepted_;
    pool_.enqueue(std::move(fn));
  }
  void shutdown() override { pool_.shutdown(); }

 private:
  httplib::ThreadPool pool_;
  std::atomic<int>* accepted_;
};

}  // namespace

// --- FakeRequest --------------------------------------------------------------

bool FakeRequest::Has(const std::string& key) const {
  for (const auto& p : params)
    if (p.first == key) return true;
  return false;
}

// The first occurrence wins, so a key in both the query and a form body yields the query's value,
// since Dispatch appends body pairs after query pairs. An absent key and an empty value both give
// an empty string.
std::string FakeRequest::Param(const std::string& key) const {
  for (const auto& p : params)
    if (p.first == key) return p.second;
  return std::string();
}

std::string FakeRequest::Header(const std::string& name) const {
  for (const auto& h : headers)
    if (EqualsNoCase(h.first, name)) return h.second;
  return std::string();
}

// Looks in every Cookie header, splitting on ';' and dropping leading spaces: "a=1; b=2" gives "2"
// for b, and a name found nowhere gives an empty string.
std::string FakeRequest::Cookie(const std::string& name) const {
  for (const auto& h : headers) {
    if (!EqualsNoCase(h.first, "Cookie")) continue;
    std::string text = h.second;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find(';', start);
      if (end == std::string::npos) end = text.size();
      std::string item = text.substr(start, end - start);
      while (!item.empty() && item.front() == ' ') item.erase(0, 1);
      const size_t eq = item.find('=');
      if (eq != std::string::npos && item.substr(0, eq) == name) return item.substr(eq + 1);
      start = end + 1;
    }
  }
  return std::string();
}

const FakePart* FakeRequest::Part(const std::string& name) const {
  for (const auto& p : parts)
    if (p.name == name) return &p;
  return nullptr;
}

// --- FakeSite -------------------------------------------------------------------

struct FakeSite::RouteEntry {
  std::string method;
  std::string pattern;
  std::regex regex;
  FakeHandler handler;
  // When set, Dispatch refuses requests whose sign does not check before the gate or the handler
  // sees them.
  bool require_signature;
};

FakeSite::FakeSite() : FakeSite(0, 0) {}

// Ports of 0 ask for any free port. The app secret is random per site, so signatures only match a
// client given this site's settings.
FakeSite::FakeSite(int http_port, int https_port)
    : app_key_("4eb51f83ada49df3"), app_secret_(RandomHex(16)) {
  // A client that drops a TLS connection must not end the site's process.
  std::signal(SIGPIPE, SIG_IGN);
  // mkdtemp fills in the Xs in place; the folder holds the CA file and is removed in the
  // destructor.
  char dir_template[] = "/tmp/fakesite-XXXXXX";
  if (!mkdtemp(dir_template)) throw std::runtime_error("fakesite: no work folder");
  work_dir_ = dir_template;
  MakeCertificates();

  // The HTTPS server is built from the certificate and key made just above, so MakeCertificates
  // must run first.
  http_ = std::make_unique<httplib::Server>();
  https_ = std::make_unique<httplib::SSLServer>(static_cast<X509*>(server_cert_),
                                                static_cast<EVP_PKEY*>(server_key_));
  if (!https_->is_valid()) throw std::runtime_error("fakesite: HTTPS server not valid");

  auto install = [this](httplib::Server& server, bool https) {
    auto handler = [this, https](const httplib::Request& req, httplib::Response& res) {
      Dispatch(req, res, https);
    };
    server.Get(".*", handler);
    server.Post(".*", handler);
    server.Put(".*", handler);
    server.Delete(".*", handler);
    // Answers go out at once (no wait for the peer's delayed ACK), a kept
    // connection serves many blocks, and idle kept connections, which each
    // hold a worker, leave enough workers for new ones.
    server.set_tcp_nodelay(true);
    server.set_keep_alive_max_count(1000);
    // The hook is copied under the lock and called outside it, so it may call back into the site;
    // returning 100 lets the client send the body.
    server.set_expect_100_continue_handler(
        [this](const httplib::Request& req, httplib::Response&) {
          std::function<void(const std::string&)> hook;
          {
            std::lock_guard<std::recursive_mutex> guard(mutex_);
            hook = before_body_;
          }
          if (hook) hook(req.path);
          return 100;
        });
    std::atomic<int>* accepted = https ? &https_connections_ : &http_connections_;
    // Each server counts into its own counter; 32 workers per server bound how many connections
    // are served at once.
    server.new_task_queue = [accepted] { return new CountingQueue(32, accepted); };
    // Only SO_REUSEADDR: with the library's SO_REUSEPORT a port another
    // running site listens on would be shared instead of refused.
    server.set_socket_options([](socket_t sock) {
      int yes = 1;
      setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
  };
  install(*http_, false);
  install(*https_, true);

  // A requested port that cannot be bound falls back to any free port, so callers read the port
  // back instead of assuming it.
  auto bind = [](httplib::Server& server, int port) {
    if (port > 0 && server.bind_to_port("127.0.0.1", port)) return port;
    return server.bind_to_any_port("127.0.0.1");
  };
  http_port_ = bind(*http_, http_port);
  https_port_ = bind(*https_, https_port);
  if (http_port_ <= 0 || https_port_ <= 0) throw std::runtime_error("fakesite: cannot bind");
  // The routes may hand out addresses of the site (covers): ports first.
  InstallAccountRoutes(*this);
  InstallUploadRoutes(*this);
  InstallArchiveRoutes(*this);
  http_thread_ = std::thread([this] { http_->listen_after_bind(); });
  https_thread_ = std::thread([this] { https_->listen_after_bind(); });
  // Polls every millisecond and gives up after about ten seconds.
  for (int waited = 0; !http_->is_running() || !https_->is_running(); ++waited) {
    if (waited > 10000) throw std::runtime_error("fakesite: servers did not start");
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

FakeSite::~FakeSite() {
  // Held requests are let go first; otherwise their workers would stay blocked in Pass and the
  // server threads could not be joined.
  FakeReplyGate::Of(*this).OpenAll();
  {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    // stopping_ ends any stall in AnswerDamaged at its next wake.
    stopping_ = true;
  }
  damage_changed_.notify_all();
  http_->stop();
  https_->stop();
  // Stopping the listeners leaves accepted keep-alive connections whose workers wait for a next
  // request; shutting their read side ends those waits so the joins return.
  EndKeptConnections();
  if (http_thread_.joinable()) http_thread_.join();
  if (https_thread_.joinable()) https_thread_.join();
  // The servers go before the modules, whose routes they call, and before the certificates and
  // keys they were built from.
  https_.reset();
  http_.reset();
  {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    modules_.clear();
  }
  X509_free(static_cast<X509*>(server_cert_));
  X509_free(static_cast<X509*>(ca_cert_));
  EVP_PKEY_free(static_cast<EVP_PKEY*>(server_key_));
  EVP_PKEY_free(static_cast<EVP_PKEY*>(ca_key_));
  EVP_PKEY_free(static_cast<EVP_PKEY*>(publisher_key_));
  std::error_code ignored;
  std::filesystem::remove_all(work_dir_, ignored);
}

// Walks /proc/self/fd, so this works only where that folder exists, for sockets whose local port
// is one of the site's. Client sockets in this same process have other local ports, so only
// connections the site accepted match.
void FakeSite::EndKeptConnections() {
  DIR* fds = opendir("/proc/self/fd");
  if (!fds) return;
  while (dirent* entry = readdir(fds)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    const int fd = std::atoi(entry->d_name);
    sockaddr_in local{};
    socklen_t length = sizeof(local);
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0 ||
        local.sin_family != AF_INET)
      continue;
    const int port = ntohs(local.sin_port);
    if (port != http_port_ && port != https_port_) continue;
    sockaddr_in peer{};
    length = sizeof(peer);
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) continue;  // listening
    // Nothing more is read: a waiting worker ends at once; an answer being
    // written still goes out.
    shutdown(fd, SHUT_RD);
  }
  closedir(fds);
}

void FakeSite::MakeCertificates() {
  // Three P-256 keys: the CA's, the server's and a separate publisher key for signing updates. The
  // CA signs the server certificate, and only the CA certificate is written out.
  EVP_PKEY* ca_key = EVP_EC_gen("P-256");
  EVP_PKEY* server_key = EVP_EC_gen("P-256");
  if (!ca_key || !server_key) throw std::runtime_error("fakesite: no keys");
  X509* ca = MakeCertificate(ca_key, ca_key, nullptr, "zestrel stand-in CA", true);
  X509* server = MakeCertificate(server_key, ca_key, ca, "127.0.0.1", false);
  ca_key_ = ca_key;
  server_key_ = server_key;
  ca_cert_ = ca;
  server_cert_ = server;

  publisher_key_ = EVP_EC_gen("P-256");
  if (!publisher_key_) throw std::runtime_error("fakesite: no publisher key");

  // Clients trust this file through the ca_bundle line of ClientSettingsIni.
  ca_file_ = work_dir_ + "/ca.pem";
  FILE* out = std::fopen(ca_file_.c_str(), "w");
  if (!out) throw std::runtime_error("fakesite: cannot write the CA file");
  PEM_write_X509(out, ca);
  std::fclose(out);
}

// Base64 of the DER public key on one line; the buffer is the 4*ceil(n/3) base64 size plus one for
// the NUL that EVP_EncodeBlock writes, then trimmed to the written count. A P-256 key's 91 DER
// bytes give 124 characters.
std::string FakeSite::PublisherKey() const {
  unsigned char* der = nullptr;
  const int length = i2d_PUBKEY(static_cast<EVP_PKEY*>(publisher_key_), &der);
  if (length <= 0) return std::string();
  std::string text(static_cast<size_t>(4 * ((length + 2) / 3)) + 1, '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&text[0]), der, length);
  OPENSSL_free(der);
  text.resize(static_cast<size_t>(written));
  return text;
}

// Signs with SHA-256 under the publisher key. The first DigestSign call only sizes the buffer, and
// the second's length, which can be smaller for ECDSA, trims it. Any failure gives an empty
// string.
std::string FakeSite::SignAsPublisher(const std::string& bytes) const {
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  std::string signature;
  size_t length = 0;
  if (context &&
      EVP_DigestSignInit(context, nullptr, EVP_sha256(), nullptr,
                         static_cast<EVP_PKEY*>(publisher_key_)) == 1 &&
      EVP_DigestSign(context, nullptr, &length,
                     reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) == 1) {
    signature.resize(length);
    if (EVP_DigestSign(context, reinterpret_cast<unsigned char*>(&signature[0]), &length,
                       reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) == 1)
      signature.resize(length);
    else
      signature.clear();
  }
  EVP_MD_CTX_free(context);
  return signature;
}

std::string FakeSite::HttpHost() const { return "127.0.0.1:" + std::to_string(http_port_); }
std::string FakeSite::HttpsHost() const { return "127.0.0.1:" + std::to_string(https_port_); }

// Registering the same method and pattern again replaces the handler in place, keeping its
// position; new routes go last, and Dispatch takes the first match in that order.
void FakeSite::Route(const std::string& method, const std::string& pattern, FakeHandler handler,
                     bool require_signature) {
  auto entry = std::make_shared<RouteEntry>();
  entry->method = method;
  entry->pattern = pattern;
  // The pattern must match the whole path (regex_match in Dispatch), and a malformed pattern
  // throws here.
  entry->regex = std::regex(pattern);
  entry->handler = std::move(handler);
  entry->require_signature = require_signature;
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  for (auto& existing : routes_) {
    if (existing->method == method && existing->pattern == pattern) {
      existing = entry;
      return;
    }
  }
  routes_.push_back(entry);
}

void FakeSite::Dispatch(const httplib::Request& req, httplib::Response& res, bool https) {
  FakeRequest record;
  record.method = req.method;
  record.https = https;
  // The path excludes the query; query parameters come first in params, percent-decoded.
  const size_t question = req.target.find('?');
  record.path = req.target.substr(0, question);
  if (question != std::string::npos) record.query = req.target.substr(question + 1);
  record.params = SplitPairs(record.query, true);
  for (const auto& h : req.headers) record.headers.emplace_back(h.first, h.second);
  record.body = req.body;
  const std::string type = req.get_header_value("Content-Type");
  // Multipart fields go to parts, not params; only urlencoded POST bodies, or POST bodies with no
  // Content-Type, add their pairs to params, undecoded.
  if (req.is_multipart_form_data()) {
    for (const auto& f : req.files)
      record.parts.push_back(FakePart{f.second.name, f.second.filename, f.second.content_type,
                                      f.second.content});
  } else if (req.method == "POST" &&
             (type.empty() || type.find("application/x-www-form-urlencoded") == 0)) {
    for (auto& pair : SplitPairs(req.body, false)) record.params.push_back(pair);
  }
  // The signature is checked over query and body parameters together, and appkey must also equal
  // this site's key.
  const std::string sign = record.Param("sign");
  record.has_signature = record.Has("sign");
  record.signature_ok = record.has_signature && record.Param("appkey") == app_key_ &&
                        sign == SignatureFor(record.params);

  std::shared_ptr<RouteEntry> route;
  {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    // Recording comes before any damage, 404 or refusal, so tests see every request that reached
    // the site.
    if (recording_) requests_.push_back(record);
    for (const auto& entry : routes_) {
      if (entry->method == req.method && std::regex_match(record.path, entry->regex)) {
        route = entry;
        break;
      }
    }
  }
  // Damage answers every path, ahead of the route lookup and the signature check, and skips the
  // gate.
  if (AnswerDamaged(res)) return;
  if (!route) {
    res.status = 404;
    ReplyJson(res, R"({"code":-404,"message":"no such page"})");
    return;
  }
  // Signature failures get an error body without reaching the gate or the handler.
  if (route->require_signature && !record.signature_ok) {
    ReplyJson(res, R"({"code":-3,"message":"sign error"})");
    return;
  }
  // The gate may block here until a test releases the request; kLoseAnswer runs the handler, so
  // its changes take effect, and then cuts the reply.
  switch (FakeReplyGate::Of(*this).Pass(record)) {
    case FakeReplyGate::Outcome::kAnswer:
      route->handler(record, res);
      return;
    case FakeReplyGate::Outcome::kRefuse:
      ReplyJson(res, R"({"code":-500,"message":"server busy"})");
      return;
    case FakeReplyGate::Outcome::kDrop:
      CutReply(res);
      return;
    case FakeReplyGate::Outcome::kLoseAnswer:
      route->handler(record, res);
      CutReply(res);
      return;
  }
}

std::vector<FakeRequest> FakeSite::Requests() const {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  return requests_;
}

std::vector<FakeRequest> FakeSite::RequestsTo(const std::string& path) const {
  std::vector<FakeRequest> out;
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  for (const auto& r : requests_)
    if (r.path == path) out.push_back(r);
  return out;
}

FakeRequest FakeSite::LastRequestTo(const std::string& path) const {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  for (auto it = requests_.rbegin(); it != requests_.rend(); ++it)
    if (it->path == path) return *it;
  return FakeRequest();
}

// The notify wakes stalled requests so they re-check the new damage.
void FakeSite::SetDamage(FakeDamage damage, const std::string& secret) {
  {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    damage_ = damage;
    damage_secret_ = secret;
  }
  damage_changed_.notify_all();
}

// Builds the malformed body for a damage kind around the secret: kHugeSecret pads it past 100000
// bytes in five fields, kTruncated stops mid-string, kNotObject wraps it in an array, kWrongTypes
// gives each field the wrong JSON type and kCodeOutOfRange uses 2^32 as the code. Kinds handled in
// AnswerDamaged give an empty string.
std::string FakeSite::DamagedReply(FakeDamage damage, const std::string& secret) {
  const std::string huge = secret + std::string(100000, 'x');
  switch (damage) {
    case FakeDamage::kHugeSecret:
      return R"({"code":-101,"message":"hostile","access_key":")" + huge +
             R"(","refresh_token":")" + huge + R"(","data":{"secret":")" + huge +
             R"(","password":")" + huge + R"(","pwd":")" + huge + R"("}})";
    case FakeDamage::kTruncated:
      return R"({"code":0,"data":{"mid":1,"access_key":")" + secret;
    case FakeDamage::kNotObject:
      return R"([{"code":0,"access_key":")" + secret + R"(","expires":1}])";
    case FakeDamage::kWrongTypes:
      return R"({"code":"0","message":0,"error":{"code":"0","message":[]},"access_key":[")" +
             secret + R"("],"refresh_token":{"t":")" + secret +
             R"("},"mid":"1","expires":"x","url":5,"file_name":6,"face":7,"uname":8,)"
             R"("status":"x","version":9,"exeurl":10,"infourl":11,"md5":12,)"
             R"("data":"x","list":"x","pages":"x","page":"x","count":"x"})";
    case FakeDamage::kCodeOutOfRange:
      return R"({"code":4294967296,"message":"out of range",)"
             R"("error":{"code":4294967296,"message":"out of range"},"access_key":")" +
             secret + R"(","data":{}})";
    default:
      return std::string();
  }
}

// Returns true when damage decides the response. The lock is released before replies are built;
// only kStall keeps it, inside wait_for, which lets it go while waiting.
bool FakeSite::AnswerDamaged(httplib::Response& res) {
  std::unique_lock<std::recursive_mutex> lock(mutex_);
  const FakeDamage damage = damage_;
  const std::string secret = damage_secret_;
  switch (damage) {
    case FakeDamage::kNone:
      return false;
    case FakeDamage::kStall:
      // Bounded, so that a client without a time-out cannot hold the site
      // for good either.
      damage_changed_.wait_for(lock, std::chrono::seconds(120),
                               [this] { return stopping_ || damage_ != FakeDamage::kStall; });
      // Reached on stop, on a change of damage or after 120 seconds; the stalled request ends as
      // 503 in every case.
      res.status = 503;
      return true;
    case FakeDamage::kHugeBody: {
      lock.unlock();
      // 256 MiB in chunks of 65536 padding bytes plus a short prefix, about 4096 writes. The count
      // lives in a shared_ptr because the provider is copied and called again for each chunk; a
      // failed write stops the transfer.
      constexpr size_t kTotal = 256u * 1024 * 1024;
      auto sent = std::make_shared<size_t>(0);
      res.set_chunked_content_provider(
          "application/json", [sent](size_t, httplib::DataSink& sink) {
            if (*sent >= kTotal) {
              sink.done();
              return true;
            }
            static const std::string kChunk = R"({"code":0,"message":")" + std::string(65536, 'x');
            if (!sink.write(kChunk.data(), kChunk.size())) return false;
            *sent += kChunk.size();
            return true;
          });
      return true;
    }
    default:
      lock.unlock();
      ReplyJson(res, DamagedReply(damage, secret));
      return true;
  }
}

// Moves matching requests out and leaves the rest in their order; the predicate moves each match
// before remove_if discards it.
std::vector<FakeRequest> FakeSite::TakeRequestsTo(const std::string& path) {
  std::vector<FakeRequest> taken;
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  auto kept = std::remove_if(requests_.begin(), requests_.end(), [&](FakeRequest& r) {
    if (r.path != path) return false;
    taken.push_back(std::move(r));
    return true;
  });
  requests_.erase(kept, requests_.end());
  return taken;
}

void FakeSite::SetBeforeBody(std::function<void(const std::string& path)> hook) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  before_body_ = std::move(hook);
}

int FakeSite::AcceptedConnections(bool https) const {
  return https ? https_connections_.load() : http_connections_.load();
}

void FakeSite::SetRecording(bool on) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  recording_ = on;
}

void FakeSite::ClearRequests() {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  requests_.clear();
}

// Account-side hosts use HTTPS and the rest plain HTTP; the file also carries the app key and
// secret, the quoted CA path and the base64 publisher key.
std::string FakeSite::ClientSettingsIni() const {
  const std::string secure = HttpsHost();
  const std::string plain = HttpHost();
  std::string ini;
  ini += "[servers]\n";
  ini += "account=" + secure + "\n";
  ini += "account_info=" + secure + "\n";
  ini += "member=" + plain + "\n";
  ini += "archive=" + plain + "\n";
  ini += "main_api=" + plain + "\n";
  ini += "statistics=" + plain + "\n";
  ini += "image_cdn=" + plain + "\n";
  ini += "static_cdn=" + plain + "\n";
  ini += "download_cdn=" + plain + "\n";
  ini += "account_web=" + secure + "\n";
  ini += "\n[app]\n";
  ini += "key=" + app_key_ + "\n";
  ini += "secret=" + app_secret_ + "\n";
  ini += "\n[feedback]\n";
  ini += "address=" + FeedbackAddress() + "\n";
  ini += "\n[tls]\n";
  ini += "ca_bundle=\"" + ca_file_ + "\"\n";
  ini += "\n[update]\n";
  ini += "publisher_key=" + PublisherKey() + "\n";
  return ini;
}

bool FakeSite::WriteClientSettings(const std::string& path, const std::string& extra) const {
  // It holds the app secret: owner-only from the start.
  const std::string temp = path + ".part";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const std::string text = ClientSettingsIni() + extra;
  // The mode given to open applies only to a new file and is reduced by umask; fchmod sets 0600
  // either way.
  bool ok = ::fchmod(fd, 0600) == 0;
  // write may take fewer bytes than asked, so the loop goes on until all are written; a zero or
  // negative return fails.
  for (size_t done = 0; ok && done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  ok = ::close(fd) == 0 && ok;
  // The rename makes the complete file appear under its name at once.
  return ok && std::rename(temp.c_str(), path.c_str()) == 0;
}

// Sorts the parameters by key, drops sign, escapes values and appends the secret before MD5: ts=1
// and appkey=k give md5("appkey=k&ts=1" + secret). emplace keeps the first value of a repeated
// key.
std::string FakeSite::SignatureFor(
    const std::vector<std::pair<std::string, std::string>>& params) const {
  std::map<std::string, std::string> sorted;
  for (const auto& p : params)
    if (p.first != "sign") sorted.emplace(p.first, p.second);
  std::string text;
  for (const auto& p : sorted) {
    if (!text.empty()) text += '&';
    text += p.first + "=" + UrlEscape(p.second);
  }
  return Md5Hex(text + app_secret_);
}

// Lower-case hex of the MD5 digest, 32 characters.
std::string FakeSite::Md5Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 0xF];
  }
  return out;
}

// Keeps only letters, digits and "-._~"; every other byte, each byte of a UTF-8 character on its
// own, becomes %XX in upper-case hex, so a space becomes %20.
std::string FakeSite::UrlEscape(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

// Turns %XX into its byte, accepting either case of hex; a '%' without two hex digits after it
// stays as it is, and '+' is not turned into a space.
std::string FakeSite::PercentDecode(const std::string& text) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() + 0 && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Gives bytes random bytes as 2*bytes lower-case hex characters; 16 gives the 32-character app
// secret.
std::string FakeSite::RandomHex(int bytes) {
  std::vector<unsigned char> raw(static_cast<size_t>(bytes));
  RAND_bytes(raw.data(), bytes);
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : raw) {
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
  }
  return out;
}

void FakeSite::ReplyJson(httplib::Response& res, const std::string& json) {
  res.set_content(json, "application/json; charset=utf-8");
}

// Declares a body of the given length and then fails the provider at once, so the connection
// breaks after the headers and the client sees a failed transfer.
void FakeSite::CutReply(httplib::Response& res, std::size_t length) {
  res.body.clear();
  res.set_content_provider(length, "application/json",
                           [](size_t, size_t, httplib::DataSink&) { return false; });
}

// Writes a GIF89a with one image and a four-colour global table taken from palette as 0xRRGGBB;
// pixels are colour indices masked to two bits, and missing ones are 0.
std::string FakeSite::MakeGif(int width, int height, const std::vector<unsigned char>& pixels,
                             const std::array<unsigned, 4>& palette) {
  std::string gif = "GIF89a";
  // GIF stores sizes low byte first: width 56 becomes 0x38 then 0x00.
  auto put16 = [&gif](int value) {
    gif += static_cast<char>(value & 0xFF);
    gif += static_cast<char>((value >> 8) & 0xFF);
  };
  put16(width);
  put16(height);
  gif += static_cast<char>(0x81);  // a global table of four colours
  gif += '\0';
  gif += '\0';
  for (unsigned rgb : palette) {
    gif += static_cast<char>((rgb >> 16) & 0xFF);
    gif += static_cast<char>((rgb >> 8) & 0xFF);
    gif += static_cast<char>(rgb & 0xFF);
  }
  // ',' starts the image descriptor: position 0,0, full size and a zero flag byte for no local
  // table and no interlace.
  gif += ',';
  put16(0);
  put16(0);
  put16(width);
  put16(height);
  gif += '\0';
  gif += '\2';  // the smallest code size: codes of three bits, clear 4, end 5
  // Every pixel is a literal code; a clear code before every second one
  // keeps the decoder's table, and so the code size, from growing.
  std::string data;
  unsigned bits = 0;
  int count = 0;
  // Packs 3-bit codes least significant bit first: clear 4 then pixel 1 give bits 4 | 1<<3 = 12
  // with count 6, and a byte is emitted each time eight bits collect.
  auto code = [&](unsigned value) {
    bits |= value << count;
    count += 3;
    while (count >= 8) {
      data += static_cast<char>(bits & 0xFF);
      bits >>= 8;
      count -= 8;
    }
  };
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
    if (i % 2 == 0) code(4);
    code(i < pixels.size() ? pixels[i] & 3u : 0u);
  }
  // The end code, then any leftover bits padded into a last byte.
  code(5);
  if (count > 0) data += static_cast<char>(bits & 0xFF);
  // Data goes out in sub-blocks of at most 255 bytes, each led by its length; a zero-length block
  // ends the image and ';' ends the file.
  for (size_t at = 0; at < data.size(); at += 255) {
    const std::string block = data.substr(at, 255);
    gif += static_cast<char>(block.size());
    gif += block;
  }
  gif += '\0';
  gif += ';';
  return gif;
}

// Renders the digits of text as 5x7 glyphs scaled four times, each in a 24-pixel cell with a gap
// column, inside a four-pixel margin; other characters leave their cell blank. For "12" the width
// is 2*24+8 = 56 and the height 36.
std::string FakeSite::MakePicture(const std::string& text) {
  // 5x7 glyphs, one row per byte (low 5 bits, leftmost pixel in bit 4).
  static const std::map<char, std::array<unsigned char, 7>> kGlyphs = {
      {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
      {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
      {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
      {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
      {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
      {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
      {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
      {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
      {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
      {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
  };
  const int scale = 4;
  const int glyph_w = 6 * scale;
  const int width = std::max(1, static_cast<int>(text.size())) * glyph_w + 2 * scale;
  const int height = 9 * scale;
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      bool ink = false;
      const int gx = x - scale;
      const int gy = y - scale;  // from the top
      // gy stops at 28 rows, leaving the bottom margin blank; on the right, gx past the last cell
      // gives an index beyond the text and no glyph.
      if (gx >= 0 && gy >= 0 && gy < 7 * scale) {
        const size_t index = static_cast<size_t>(gx / glyph_w);
        const int col = (gx % glyph_w) / scale;
        auto glyph = index < text.size() ? kGlyphs.find(text[index]) : kGlyphs.end();
        // Column col is bit 4-col of the row byte, leftmost in bit 4, so row 0x0E inks columns 1
        // to 3; col 5 is the gap.
        if (glyph != kGlyphs.end() && col < 5) ink = (glyph->second[gy / scale] >> (4 - col)) & 1;
      }
      pixels[static_cast<size_t>(y) * width + x] = ink ? 1 : 0;
    }
  }
  // Index 0 is the light background and 1 the dark ink; the other two table entries are not used
  // by these pixels.
  return MakeGif(width, height, pixels, {0xF4E8F0, 0x202060, 0, 0});
}
