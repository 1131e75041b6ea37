// The stand-in site: HTTP and HTTPS servers on 127.0.0.1 (ephemeral ports)
// that answer the client's requests the way the real servers do, record
// every request and check the signature of signed ones.
//
// Usable in-process (tests) and standalone (build/fakesite). Routes live in
// separate files (FakeSiteRoutes.h); a route file keeps its state in a
// module object reached through Module<T>(), guarded by Lock().
//
//   FakeSite site;
//   site.Route("GET", "/x/hello", [](const FakeRequest& req, httplib::Response& res) {
//     FakeSite::ReplyJson(res, R"({"code":0})");
//   });
//   ... client requests ...
//   auto seen = site.RequestsTo("/x/hello");
#pragma once

#include <httplib.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <typeindex>
#include <utility>
#include <vector>

struct FakePart {
  std::string name;
  std::string filename;
  std::string content_type;
  std::string content;
};

// One request as the site saw it.
struct FakeRequest {
  std::string method;
  std::string path;
  std::string query;   // raw text after "?", empty when none
  bool https = false;  // arrived on the HTTPS server
  // Parameters in wire order: query pairs percent-decoded, then the pairs of
  // a form body exactly as sent (the client sends form values unescaped; use
  // FakeSite::PercentDecode for free texts it escaped itself).
  std::vector<std::pair<std::string, std::string>> params;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::vector<FakePart> parts;  // multipart form parts
  bool has_signature = false;   // a "sign" parameter was present
  bool signature_ok = false;    // ... and it matched appkey + secret

  bool Has(const std::string& key) const;
  // First value of key, empty when absent.
  std::string Param(const std::string& key) const;
  // Header by case-insensitive name, empty when absent.
  std::string Header(const std::string& name) const;
  // Value of a cookie sent in the "Cookie" header, empty when absent.
  std::string Cookie(const std::string& name) const;
  const FakePart* Part(const std::string& name) const;
};

using FakeHandler = std::function<void(const FakeRequest&, httplib::Response&)>;

// How a hostile or broken server answers every request (FakeSite::SetDamage);
// the secret given with it stands in the replies where a leak would show.
enum class FakeDamage {
  kNone,            // the routes answer
  kHugeSecret,      // "access_key", "refresh_token" ... of 100,000 characters
  kHugeBody,        // a JSON text that never ends (256 MiB, chunked)
  kTruncated,       // a JSON object cut off inside the secret's value
  kNotObject,       // a JSON array holding the object
  kWrongTypes,      // every field of the wrong type
  kCodeOutOfRange,  // "code" and "error"."code" of 4294967296
  kStall,           // the request is taken and never answered
};

class FakeSite {
 public:
  // Starts both servers and installs every route file's routes. Each server
  // takes the port given (> 0) when it is free, else any free port; see
  // HttpPort() / HttpsPort() for the ones taken.
  FakeSite();
  FakeSite(int http_port, int https_port);
  ~FakeSite();
  FakeSite(const FakeSite&) = delete;
  FakeSite& operator=(const FakeSite&) = delete;

  // "127.0.0.1:port" of each server.
  std::string HttpHost() const;
  std::string HttpsHost() const;
  int HttpPort() const { return http_port_; }
  int HttpsPort() const { return https_port_; }
  std::string HttpUrl(const std::string& path) const { return "http://" + HttpHost() + path; }
  std::string HttpsUrl(const std::string& path) const { return "https://" + HttpsHost() + path; }
  // PEM file of the CA that issued the HTTPS server's certificate.
  const std::string& CaFile() const { return ca_file_; }
  // The key the site's installers are signed with: its public half as the
  // client's "publisher_key" setting (base64 of the DER public key), and a
  // detached signature (SHA-256) over bytes.
  std::string PublisherKey() const;
  std::string SignAsPublisher(const std::string& bytes) const;
  // A folder of the site's own for files it keeps (uploaded logs ...).
  const std::string& WorkDir() const { return work_dir_; }

  const std::string& AppKey() const { return app_key_; }
  const std::string& AppSecret() const { return app_secret_; }
  std::string FeedbackAddress() const { return "feedback@example.com"; }

  // Adds a route for method ("GET", "POST") and a path pattern (a regular
  // expression matched against the whole path). A later route with the same
  // method and pattern replaces the earlier one. With require_signature, a
  // request without a valid signature gets {"code":-3,...} and the handler
  // is not called.
  void Route(const std::string& method, const std::string& pattern, FakeHandler handler,
             bool require_signature = false);

  // Answers every request (after recording it) the damaged way instead of
  // by its route, with secret in the replies; kNone ends it and lets
  // stalled requests go (they then get a 503).
  void SetDamage(FakeDamage damage, const std::string& secret = std::string());
  // The reply text of a damage mode (not kHugeBody or kStall).
  static std::string DamagedReply(FakeDamage damage, const std::string& secret);
  // Called with the path of each request that announces its body with
  // "Expect: 100-continue", after its headers arrived and before the site
  // lets the client send the body (null: none).
  void SetBeforeBody(std::function<void(const std::string& path)> hook);

  // Connections each server has accepted so far (a kept connection counts
  // once, however many requests it carries).
  int AcceptedConnections(bool https) const;

  // Whether requests are kept for Requests() (on by default). The
  // standalone site turns it off: a long session of block uploads would
  // otherwise keep every block in memory.
  void SetRecording(bool on);

  // Every request so far, oldest first (copies).
  std::vector<FakeRequest> Requests() const;
  std::vector<FakeRequest> RequestsTo(const std::string& path) const;
  // The newest request to path; an empty record (method "") when none.
  FakeRequest LastRequestTo(const std::string& path) const;
  void ClearRequests();
  // The requests to path so far, removed from the record in the same step
  // (a request that arrives meanwhile is either returned or kept).
  std::vector<FakeRequest> TakeRequestsTo(const std::string& path);

  // State of a route file, made on first use. Guard access with Lock().
  template <class T>
  T& Module() {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    auto& slot = modules_[std::type_index(typeid(T))];
    if (!slot) slot = std::shared_ptr<void>(new T(), [](void* p) { delete static_cast<T*>(p); });
    return *static_cast<T*>(slot.get());
  }
  std::unique_lock<std::recursive_mutex> Lock() const {
    return std::unique_lock<std::recursive_mutex>(mutex_);
  }

  // The client's settings file (zestrel.ini) that points every server kind at
  // this site and trusts its CA; `extra` (whole groups) is added at its end.
  std::string ClientSettingsIni() const;
  bool WriteClientSettings(const std::string& path, const std::string& extra = std::string()) const;

  // --- helpers for route files -------------------------------------------
  // The "sign" value the client must send for params (any "sign" ignored).
  std::string SignatureFor(const std::vector<std::pair<std::string, std::string>>& params) const;
  static std::string Md5Hex(const std::string& bytes);
  static std::string UrlEscape(const std::string& text);  // like curl_easy_escape
  static std::string PercentDecode(const std::string& text);
  static std::string RandomHex(int bytes);
  static void ReplyJson(httplib::Response& res, const std::string& json);
  // The headers go out announcing a reply of that length, then the
  // connection ends without it: the client sees the transfer break in the
  // middle of the answer.
  static void CutReply(httplib::Response& res, std::size_t length = 64);
  // A small GIF picture showing text (digits), as the site's captcha and
  // face pictures are.
  static std::string MakePicture(const std::string& text);
  // A GIF of width x height pixels, each an index into the four colours
  // (0xRRGGBB).
  static std::string MakeGif(int width, int height, const std::vector<unsigned char>& pixels,
                             const std::array<unsigned, 4>& palette);

 private:
  struct RouteEntry;
  void Dispatch(const httplib::Request& req, httplib::Response& res, bool https);
  // Answers by the damage mode; false when there is none.
  bool AnswerDamaged(httplib::Response& res);
  void MakeCertificates();
  // Stops reading on the connections the servers accepted and still hold
  // (a client's idle kept connections), so that their workers end now
  // instead of after the keep-alive time.
  void EndKeptConnections();

  mutable std::recursive_mutex mutex_;
  std::vector<std::shared_ptr<RouteEntry>> routes_;
  std::function<void(const std::string& path)> before_body_;
  std::vector<FakeRequest> requests_;
  bool recording_ = true;
  FakeDamage damage_ = FakeDamage::kNone;
  std::string damage_secret_;
  bool stopping_ = false;
  std::condition_variable_any damage_changed_;
  std::map<std::type_index, std::shared_ptr<void>> modules_;

  std::string app_key_;
  std::string app_secret_;
  std::string work_dir_;
  std::string ca_file_;
  void* ca_key_ = nullptr;       // EVP_PKEY*
  void* ca_cert_ = nullptr;      // X509*
  void* server_key_ = nullptr;   // EVP_PKEY*
  void* server_cert_ = nullptr;  // X509*
  void* publisher_key_ = nullptr;  // EVP_PKEY*

  std::atomic<int> http_connections_{0};
  std::atomic<int> https_connections_{0};
  std::unique_ptr<httplib::Server> http_;
  std::unique_ptr<httplib::SSLServer> https_;
  int http_port_ = 0;
  int https_port_ = 0;
  std::thread http_thread_;
  std::thread https_thread_;
};
