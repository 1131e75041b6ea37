// The client's web API: one operation per server endpoint, the transports
// they use (libcurl easy interface), request signing and the small helpers
// the endpoints share.
//
// A QuorApi is made for a single endpoint call on the calling thread and
// destroyed after it; it is never shared between threads. Every transport
// takes a kept handle (CurlHandlePool), so requests to a host reuse an open
// connection, its TLS session and the certificate store. The object's own
// handle (GET, form POST, picture GET) reads and writes the cookie jar; the
// other transports take a handle without cookies for their one transfer.
//
// Failures come back as values: a GET or form POST that fails in transport
// returns { "code":N} with libcurl's result code N, a picture GET {code:N},
// the cover upload {"code": N}, the others an empty text or the raw code.
#pragma once

#include <QString>

#include <chrono>
#include <cstddef>
#include <ctime>
#include <map>
#include <memory>
#include <string>

struct submitInfo;
struct videoInfo;
class QuorApiImpl;
typedef void CURL;

// Request parameters, ordered by byte-wise comparison of the keys.
using ParamMap = std::map<std::string, std::string>;

// Result of the raw transports: libcurl's result code (0 = success) and the
// body received.
struct RawReply {
  int code = 0;
  std::string body;
};

// Standard Base64 of length bytes at data into out (which must hold
// 4 * ((length + 2) / 3) + 1 bytes), zero-terminated; returns the text's
// length.
int Base64Encode(const unsigned char* data, int length, char* out);
std::string Base64Encode(const std::string& bytes);

class QuorApi {
 public:
  // Cookies from the current account's jar (none while no account is at
  // hand), or from the jar named (empty: none).
  QuorApi();
  explicit QuorApi(std::string cookie_jar);
  ~QuorApi();
  QuorApi(const QuorApi&) = delete;
  QuorApi& operator=(const QuorApi&) = delete;

  // libcurl's global set-up, once in main before any thread starts.
  static bool GlobalInit();
  static void GlobalCleanup();

  // The most a reply may bring: a JSON reply (every text endpoint and the
  // uploads' replies) and a picture. Above it the transfer fails with
  // CURLE_FILESIZE_EXCEEDED.
  static constexpr size_t kJsonReplyLimit = 8 * 1024 * 1024;
  static constexpr size_t kPictureReplyLimit = 16 * 1024 * 1024;

  // --- transports --------------------------------------------------------
  // GET of BuildUrl(url, params, sign) on the object's handle (45 s), the
  // reply bounded by limit.
  RawReply GetRaw(const std::string& url, const ParamMap& params, bool sign,
                  size_t limit = kJsonReplyLimit);
  // GetRaw's body, or { "code":N} on a transfer failure.
  std::string GetText(const std::string& url, const ParamMap& params, bool sign);
  // Form POST of JoinParams (values as they are) on the object's handle (10 s).
  RawReply PostRaw(const std::string& url, const ParamMap& params, bool sign);
  // PostRaw's body, or { "code":N} on a transfer failure.
  std::string PostText(const std::string& url, const ParamMap& params, bool sign);
  // Whether a text is what GetText or PostText give for a transfer failure:
  // the request may have reached the server, its reply did not come back.
  static bool IsTransferFailure(const std::string& text);
  // Form POST with the "Kelmo: " device-id header, own handle, no cookies,
  // no time-out (a dead transfer ends after the stall time); empty text
  // after most failures.
  std::string PostWithKelmo(const std::string& url, const ParamMap& params,
                            const std::string& kelmo, bool sign);
  // Multipart upload of the log file at path (UTF-8) to the main API
  // server's "/x/feedback/upload", params in the query; empty on a local
  // failure.
  std::string PostLogFile(const std::string& kelmo, const std::string& path,
                          const ParamMap& params, bool sign);

  // --- signing and joining ----------------------------------------------
  // url, or url + "?" + the escaped pairs of the (signed) map.
  std::string BuildUrl(const std::string& url, const ParamMap& params, bool sign);
  // Copy of params with "ts", "appkey" and "sign" (MD5 of the escaped pairs
  // followed by the application secret).
  static ParamMap Sign(const ParamMap& params);
  // key=value pairs joined by "&", nothing escaped.
  static std::string JoinParams(const ParamMap& params);
  // key=escaped value pairs joined by "&"; a value that cannot be escaped is
  // left out with its key. handle may be null.
  static std::string JoinEscapedParams(CURL* handle, const ParamMap& params);
  // Percent-escapes " # % & + / = ?" and copies every other byte.
  static std::string EscapeSpecialChars(const std::string& text);

  static std::string GetVersion();
  static QString GetOsVersion();

  // Base64 of the RSA PKCS#1 v1.5 encryption of plain with the PEM public
  // key, in chunks of RSA_size - 11 bytes; empty on failure.
  static std::string RsaEncrypt(const std::string& pem_public_key, const std::string& plain);

  // Name of an uploaded log: mid + "_" + "%d%02d%02d%2d%2d%2d" + ".log".
  static std::string LogFileName(int mid, const std::tm& local_time);

  // Masks the values of secret members ("access_key" ...) in a reply text
  // before it is logged.
  static std::string MaskSecrets(const std::string& text);
  // Keeps the first four characters of a secret and hides the rest.
  static std::string MaskKey(const std::string& key);

  // --- endpoints ------------------------------------------------------------
  std::string GetKey();
  std::string Login(const std::string& user_name, const std::string& password,
                    const std::string& hash, const std::string& public_key,
                    const std::string& captcha = std::string());
  std::string GetCaptcha();
  std::string RenewToken(const std::string& access_key);
  std::string Logout();
  std::string GetMyInfo(const std::string& access_key);
  std::string GetFace(const std::string& face_url);
  std::string GetNotice(int count);
  std::string GetUploadUrl(const std::string& access_key);
  std::string GetMissionList(const std::string& access_key);
  std::string GetPartion(const std::string& access_key);
  std::string GetUserTemplate(const std::string& access_key);
  std::string GetUserUgc(int page, const std::string& access_key);
  std::string SearchUploadedVideo(const std::string& keyword, const std::string& access_key,
                                  int page_size, int page);
  std::string GetUgcInfo(qint64 aid, const std::string& access_key);
  std::string GetVideoStat(qint64 aid, const std::string& access_key);
  std::string CommitVideo(const std::string& access_key, const submitInfo& info);
  // aid is not sent: the record's own aid is.
  std::string ModifyVideo(const std::string& access_key, qint64 aid, const submitInfo& info);
  std::string SubmitVideo(const std::string& access_key, const std::string& aid);
  // path is the local picture (UTF-8).
  std::string UploadCover(const std::string& access_key, const std::string& path);
  std::string AddPart(const std::string& access_key, qint64 aid, const videoInfo& part);
  std::string EditPartInfo(qint64 aid, const std::string& file_name, const std::string& eptitle,
                           const std::string& description, const std::string& access_key,
                           int index);
  std::string DelPartion(qint64 aid, const std::string& file_name, const std::string& access_key);
  std::string DelVideo(qint64 aid, const std::string& access_key);
  std::string ModifyVideoIndex(qint64 aid, const std::string& orders, const std::string& access_key);
  std::string FeedbackAdd(const std::string& access_key, const std::string& feedback,
                          const std::string& log_url);
  std::string UploadLogFile(const std::string& access_key, const std::string& kelmo,
                            const std::string& mid, const std::string& path);
  std::string CheckOutUpdate(const std::string& url);
  std::string GetKelmo();
  // GetKelmo on a fresh object: the profile's device-id fetcher.
  static std::string FetchKelmo();
  // libcurl's result code, -1 when no handle could be made.
  int PostRecords(const std::string& body);

  // --- seams for tests ----------------------------------------------------
  // Time-outs of GET and form POST (45 s and 10 s unless changed).
  static void SetTimeoutsForTesting(std::chrono::milliseconds get, std::chrono::milliseconds post);
  // Seconds without a byte moved after which any transfer ends (60).
  static void SetStallTimeForTesting(std::chrono::seconds stall);
  // Back to 45 s, 10 s and 60 s.
  static void ResetTimeoutsForTesting();

 private:
  std::unique_ptr<QuorApiImpl> impl_;
};
