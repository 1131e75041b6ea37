/*
 * Talks to the service's HTTP endpoints over libcurl. Most endpoint methods fill a ParamMap and
 * pass it to GetText or PostText, directly or through LoggedGet, LoggedPost, GetWithKey or
 * PostToArchiveApi. Those may sign it with Sign, run the transfer on a handle from impl_ under a
 * reply limit, and turn a failed transfer into the "{ \"code\":N}" text that IsTransferFailure
 * recognises. Uploads, the Kelmo POST and PostRecords instead borrow a handle from CurlHandlePool
 * and give it back with the result code. GlobalInit must run before any transfer and GlobalCleanup
 * after the last one; the GET and POST time-outs are process-wide and shared by all instances.
 */
#include "server/transport/QuorApi.h"

#include <QSysInfo>

#include <curl/curl.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "foundation/ClientInfo.h"
#include "foundation/Md5.h"
#include "foundation/MiniDump.h"
#include "foundation/SecretMask.h"
#include "foundation/Profile.h"
#include "foundation/submitInfo.h"
#include "foundation/videoInfo.h"
#include "platform/Logging.h"
#include "server/transport/CurlHandlePool.h"
#include "server/transport/QuorApiImpl.h"
#include "server/transport/ServerSettings.h"

namespace {

// Every QuorApi reads these at each transfer, so they are atomics that tests can change while
// other threads run. ResetTimeoutsForTesting writes the same 45000 and 10000 ms back, so the two
// places must change together.
std::atomic<long> g_get_timeout_ms{45000};
std::atomic<long> g_post_timeout_ms{10000};

// Takes every byte and keeps none. Returning size*count tells libcurl the whole chunk was
// consumed, and any other value would abort the transfer.
size_t DiscardBody(char*, size_t size, size_t count, void*) { return size * count; }

// { "code":N} - what a failed GET or form POST yields in place of a reply.
std::string TransferFailureText(int code) { return "{ \"code\":" + std::to_string(code) + "}"; }

// Header values from outside (the device id) must not split the header.
std::string HeaderSafe(const std::string& value) {
  // Drops CR, LF and NUL, so "ab\r\nX: y" becomes "abX: y" and the value cannot start a second
  // header line.
  std::string out;
  for (char c : value)
    if (c != '\r' && c != '\n' && c != '\0') out += c;
  return out;
}

// Reads the whole file to upload; logs missing_line when it is no regular
// file or cannot be opened and short_line when it cannot be read whole. (A
// folder opens like a file but reports a length no buffer can hold.)
bool ReadForUpload(const std::string& path, const std::string& missing_line,
                   const char* short_line, std::string* bytes) {
  // The stat check comes first, so only a regular file is ever opened; a folder or a missing path
  // leaves the stream closed and logs missing_line.
  struct stat info {};
  std::ifstream in;
  if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
    in.open(path, std::ios::binary);
  if (!in.is_open() || !in) {
    LOG(ERROR) << missing_line;
    return false;
  }
  in.seekg(0, std::ios::end);
  // A failed tellg yields -1, which leaves whole false and logs short_line.
  const std::streamoff length = in.tellg();
  bool whole = length >= 0;
  if (whole) {
    in.seekg(0, std::ios::beg);
    // An empty file gives length 0: nothing is read, gcount is 0, and the result is true with
    // empty bytes. A file that shrank since the seek reads short and fails.
    bytes->resize(static_cast<size_t>(length));
    in.read(&(*bytes)[0], length);
    whole = in.gcount() == length;
  }
  if (!whole) LOG(ERROR) << short_line;
  return whole;
}

// Sends the multipart form to url without a time-out (a dead transfer still
// ends), appending the reply up to the JSON reply limit.
CURLcode PerformUpload(CURL* handle, curl_slist* headers, curl_mime* form, const std::string& url,
                       std::string* received) {
  // The handle keeps pointers to headers, form and url, so the caller frees them only after this
  // returns.
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_MIMEPOST, form);
  BoundedReply reply = BoundedReply::InMemory(received, QuorApi::kJsonReplyLimit);
  return static_cast<CURLcode>(QuorApiImpl::PerformBounded(handle, &reply));
}

// Settings are looked up at every call, so a change of ServerSettings applies from the next
// request on.
std::string Url(ServerKind kind, const char* path) {
  return ServerSettings::Current().Url(kind, path);
}


// An endpoint call whose reply is logged (secrets masked) after its text.
std::string LoggedGet(QuorApi* api, ServerKind kind, const char* path, const ParamMap& params,
                      bool sign, const char* log_text) {
  std::string reply = api->GetText(Url(kind, path), params, sign);
  // TextForLog goes between the reply and the log, so the raw reply text is never logged directly.
  LOG(INFO) << log_text << TextForLog(reply);
  return reply;
}

std::string LoggedPost(QuorApi* api, ServerKind kind, const char* path, const ParamMap& params,
                       bool sign, const char* log_text) {
  std::string reply = api->PostText(Url(kind, path), params, sign);
  LOG(INFO) << log_text << TextForLog(reply);
  return reply;
}

}  // namespace

// --- Base64 -------------------------------------------------------------

int Base64Encode(const unsigned char* data, int length, char* out) {
  // Standard base64 with '=' padding. Each 3 input bytes become 4 characters.
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  int o = 0;
  int i = 0;
  // Only whole 3-byte groups are taken here. For length 5 the loop runs once (i=0) and stops at
  // i=3 with two bytes left.
  for (; i + 2 < length; i += 3) {
    const unsigned v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    out[o++] = kAlphabet[(v >> 18) & 63];
    out[o++] = kAlphabet[(v >> 12) & 63];
    out[o++] = kAlphabet[(v >> 6) & 63];
    out[o++] = kAlphabet[v & 63];
  }
  // One leftover byte gives two characters and "=="; two leftover bytes give three characters and
  // "=". The 5-byte example thus ends as 8 characters.
  if (i < length) {
    const bool two = i + 1 < length;
    const unsigned v = (data[i] << 16) | (two ? data[i + 1] << 8 : 0);
    out[o++] = kAlphabet[(v >> 18) & 63];
    out[o++] = kAlphabet[(v >> 12) & 63];
    out[o++] = two ? kAlphabet[(v >> 6) & 63] : '=';
    out[o++] = '=';
  }
  // out must hold 4*ceil(length/3)+1 bytes. The NUL is written but not counted in the returned
  // length.
  out[o] = '\0';
  return o;
}

std::string Base64Encode(const std::string& bytes) {
  // For 5 bytes this sizes 4*((5+2)/3)+1 = 9, which is the 8 characters plus the NUL the raw
  // overload writes.
  std::vector<char> out(4 * ((bytes.size() + 2) / 3) + 1);
  const int n = Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()),
                             static_cast<int>(bytes.size()), out.data());
  return std::string(out.data(), static_cast<size_t>(n));
}

// --- object ---------------------------------------------------------------

QuorApi::QuorApi() : impl_(std::make_unique<QuorApiImpl>()) {}
QuorApi::QuorApi(std::string cookie_jar)
    : impl_(std::make_unique<QuorApiImpl>(std::move(cookie_jar))) {}
QuorApi::~QuorApi() = default;

bool QuorApi::GlobalInit() {
  // Transfers run on many threads without libcurl's signal handling; a peer
  // that closes a TLS connection must not end the process with SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  // True only when curl_global_init reports success.
  return curl_global_init(CURL_GLOBAL_ALL) == 0;
}
void QuorApi::GlobalCleanup() {
  // The pooled handles are shut down first, while libcurl is still initialised;
  // curl_global_cleanup must come after every handle is gone.
  CurlHandlePool::Shutdown();
  curl_global_cleanup();
}

void QuorApi::SetTimeoutsForTesting(std::chrono::milliseconds get, std::chrono::milliseconds post) {
  g_get_timeout_ms = static_cast<long>(get.count());
  g_post_timeout_ms = static_cast<long>(post.count());
}

void QuorApi::SetStallTimeForTesting(std::chrono::seconds stall) {
  // ResetTimeoutsForTesting sets this back to 0.
  QuorApiImpl::SetStallSeconds(static_cast<long>(stall.count()));
}

void QuorApi::ResetTimeoutsForTesting() {
  g_get_timeout_ms = 45000;
  g_post_timeout_ms = 10000;
  QuorApiImpl::SetStallSeconds(0);
}

// --- signing and joining ------------------------------------------------

std::string QuorApi::JoinParams(const ParamMap& params) {
  // Names and values go in unescaped, in ParamMap's iteration order: {a=1, b=x y} gives "a=1&b=x
  // y".
  std::string out;
  for (const auto& pair : params) {
    if (!out.empty()) out += '&';
    out += pair.first + "=" + pair.second;
  }
  return out;
}

std::string QuorApi::JoinEscapedParams(CURL* handle, const ParamMap& params) {
  std::string out;
  for (const auto& pair : params) {
    // Only values are percent-encoded; names go in as they are. A value that curl_easy_escape
    // cannot encode drops the whole pair, not just the value.
    char* escaped = curl_easy_escape(handle, pair.second.data(), static_cast<int>(pair.second.size()));
    if (!escaped) continue;
    if (!out.empty()) out += '&';
    out += pair.first + "=" + escaped;
    curl_free(escaped);
  }
  return out;
}

ParamMap QuorApi::Sign(const ParamMap& params) {
  // A copy of the settings is taken, so app_key and app_secret come from one consistent snapshot.
  const ServerSettings settings = ServerSettings::Current();
  ParamMap copy = params;
  // Any incoming "sign" is removed so it is not covered by the new signature.
  copy.erase("sign");
  // emplace does not overwrite, so a ts or appkey the caller already supplied is kept and signed
  // as given.
  copy.emplace("ts", std::to_string(static_cast<long long>(std::time(nullptr))));
  copy.emplace("appkey", settings.app_key);
  // The signed text is the escaped pairs, then app_secret appended with no separator; its MD5
  // becomes the signature.
  const std::string text = JoinEscapedParams(nullptr, copy) + settings.app_secret;
  // sign is inserted last, so it is never part of the text it signs.
  copy["sign"] = GetStringMd5(text.c_str());
  return copy;
}

// Only these eight characters are replaced. For example, "a b&c=1" becomes "a%20b%26c%3D1", and
// everything else passes through unchanged.
std::string QuorApi::EscapeSpecialChars(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case ' ': out += "%20"; break;
      case '#': out += "%23"; break;
      case '%': out += "%25"; break;
      case '&': out += "%26"; break;
      case '+': out += "%2B"; break;
      case '/': out += "%2F"; break;
      case '=': out += "%3D"; break;
      case '?': out += "%3F"; break;
      default: out += c;
    }
  }
  return out;
}

std::string QuorApi::BuildUrl(const std::string& url, const ParamMap& params, bool sign) {
  const ParamMap map = sign ? Sign(params) : params;
  // Only an unsigned, empty map returns url unchanged, with no '?'. A signed map always holds at
  // least ts, appkey and sign.
  if (map.empty()) return url;
  return url + "?" + JoinEscapedParams(nullptr, map);
}

std::string QuorApi::GetVersion() { return kClientVersion; }

QString QuorApi::GetOsVersion() {
  return QSysInfo::productType() + QStringLiteral(" ") + QSysInfo::productVersion();
}

std::string QuorApi::LogFileName(int mid, const std::tm& local_time) {
  // For example, mid 42 gives "42_" followed by MiniDump's time string and ".log".
  return std::to_string(mid) + "_" + MiniDump::GetTimeString(local_time) + ".log";
}

std::string QuorApi::MaskKey(const std::string& key) { return ::MaskKey(key); }

std::string QuorApi::MaskSecrets(const std::string& text) { return ::MaskSecrets(text); }

// --- RSA ------------------------------------------------------------------

std::string QuorApi::RsaEncrypt(const std::string& pem_public_key, const std::string& plain) {
  BIO* bio = BIO_new_mem_buf(pem_public_key.data(), static_cast<int>(pem_public_key.size()));
  if (!bio) {
    LOG(ERROR) << "init the bio error!";
    return std::string();
  }
  EVP_PKEY* key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
  // Anything that is not an RSA public key is refused. EVP_PKEY_free of a null key does nothing,
  // so both cases share this exit.
  if (!key || EVP_PKEY_base_id(key) != EVP_PKEY_RSA) {
    EVP_PKEY_free(key);
    BIO_free(bio);
    LOG(ERROR) << "RSA pubkey is empty!";
    return std::string();
  }
  // This is the modulus size in bytes, which is also the size of each encrypted block.
  const size_t block = static_cast<size_t>(EVP_PKEY_get_size(key));
  // PKCS#1 v1.5 padding takes 11 bytes of every block; a key with no room
  // left for the text (a modulus of 88 bits or less, from the server's reply)
  // would otherwise encrypt empty chunks without ever moving on.
  const size_t padding = 11;
  // For a 2048-bit key, block is 256 and chunk is 245. A 300-byte text then encrypts as 245 and 55
  // bytes into 512 cipher bytes, and that Base64-encodes to 684 characters.
  const size_t chunk = block > padding ? block - padding : 0;
  std::string cipher;
  bool ok = chunk > 0;
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key, nullptr);
  if (!ctx || EVP_PKEY_encrypt_init(ctx) <= 0 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) <= 0) {
    ok = false;
  }
  // An empty plain text skips the loop with ok still true, so the result is the Base64 of nothing:
  // an empty string.
  for (size_t offset = 0; ok && offset < plain.size();) {
    const size_t n = std::min(chunk, plain.size() - offset);
    std::string out(block, '\0');
    size_t out_length = block;
    if (EVP_PKEY_encrypt(ctx, reinterpret_cast<unsigned char*>(&out[0]), &out_length,
                         reinterpret_cast<const unsigned char*>(plain.data()) + offset, n) <= 0) {
      ok = false;
      break;
    }
    // out_length is what EVP_PKEY_encrypt actually wrote, so only those bytes are appended.
    cipher.append(out.data(), out_length);
    offset += n;
  }
  // The context, BIO and key are freed on every path that got past the key check, whether or not
  // encryption succeeded.
  EVP_PKEY_CTX_free(ctx);
  BIO_free(bio);
  EVP_PKEY_free(key);
  if (!ok) {
    LOG(ERROR) << "RSA encrypt error!";
    return std::string();
  }
  return Base64Encode(cipher);
}

// --- transports -------------------------------------------------------------

RawReply QuorApi::GetRaw(const std::string& url, const ParamMap& params, bool sign,
                         size_t limit) {
  RawReply reply;
  const std::string full = BuildUrl(url, params, sign);
  // GetRaw: the full URL, query included, is built before the handle is requested, since HandleFor
  // is given it.
  CURL* handle = impl_->HandleFor(full);
  if (!handle) {
    // The missing-handle case is reported as CURLE_FAILED_INIT, so callers see a normal curl code.
    reply.code = CURLE_FAILED_INIT;
    LOG(ERROR) << "error is " << curl_easy_strerror(CURLE_FAILED_INIT);
    return reply;
  }
  // GET is set explicitly, because PostRaw switches the handles it gets from impl_ to POST.
  curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, g_get_timeout_ms.load());
  curl_easy_setopt(handle, CURLOPT_URL, full.c_str());
  // limit caps how much of the reply goes into reply.body.
  BoundedReply bounded = BoundedReply::InMemory(&reply.body, limit);
  reply.code = QuorApiImpl::PerformBounded(handle, &bounded);
  // impl_ is told the result after every transfer, before the body is checked.
  impl_->Finished(reply.code);
  if (reply.code != CURLE_OK) {
    LOG(ERROR) << "error is " << curl_easy_strerror(static_cast<CURLcode>(reply.code));
    // A failed transfer returns an empty body, never a partial one.
    reply.body.clear();
  }
  return reply;
}

std::string QuorApi::GetText(const std::string& url, const ParamMap& params, bool sign) {
  RawReply reply = GetRaw(url, params, sign);
  if (reply.code == CURLE_OK) return reply.body;
  LOG(ERROR) << "get error, " << curl_easy_strerror(static_cast<CURLcode>(reply.code));
  // The failure text carries the curl code, so callers can test it with IsTransferFailure.
  return TransferFailureText(reply.code);
}

bool QuorApi::IsTransferFailure(const std::string& text) {
  static const std::string kPrefix = "{ \"code\":";
  if (text.size() < kPrefix.size() + 2 || text.compare(0, kPrefix.size(), kPrefix) != 0)
    return false;
  // For "{ \"code\":28}", the prefix is 9 characters long and the text 12, so digits = substr(9,
  // 2) = "28".
  const std::string digits = text.substr(kPrefix.size(), text.size() - kPrefix.size() - 1);
  const auto is_digit = [](unsigned char c) { return std::isdigit(c) != 0; };
  // At most four digits keep std::stoi in range.
  if (digits.empty() || digits.size() > 4 || !std::all_of(digits.begin(), digits.end(), is_digit))
    return false;
  const int code = std::stoi(digits);
  // Rebuilding the text rejects leading zeros and anything other than a closing brace: "{
  // \"code\":028}" rebuilds as "{ \"code\":28}" and fails. Code 0 never counts as a failure.
  return code != CURLE_OK && text == TransferFailureText(code);
}

RawReply QuorApi::PostRaw(const std::string& url, const ParamMap& params, bool sign) {
  RawReply reply;
  CURL* handle = impl_->HandleFor(url);
  if (!handle) {
    reply.code = CURLE_FAILED_INIT;
    LOG(ERROR) << "post error, the url is " << url << ", error is "
               << curl_easy_strerror(CURLE_FAILED_INIT);
    return reply;
  }
  // The body is built with JoinParams, so the values travel unescaped in the form body.
  const std::string body = JoinParams(sign ? Sign(params) : params);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, g_post_timeout_ms.load());
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_POST, 1L);
  // The length is set explicitly so libcurl does not measure the body itself.
  curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.c_str());
  BoundedReply bounded = BoundedReply::InMemory(&reply.body, kJsonReplyLimit);
  reply.code = QuorApiImpl::PerformBounded(handle, &bounded);
  impl_->Finished(reply.code);
  // libcurl keeps the POSTFIELDS pointer without copying it, and body dies when this returns. The
  // pointer is cleared so the handle impl_ keeps holds no pointer into freed memory.
  curl_easy_setopt(handle, CURLOPT_POSTFIELDS, nullptr);
  if (reply.code != CURLE_OK) {
    LOG(ERROR) << "post error, the url is " << url << ", error is "
               << curl_easy_strerror(static_cast<CURLcode>(reply.code));
    reply.body.clear();
  }
  return reply;
}

std::string QuorApi::PostText(const std::string& url, const ParamMap& params, bool sign) {
  RawReply reply = PostRaw(url, params, sign);
  if (reply.code == CURLE_OK) return reply.body;
  LOG(ERROR) << "post error, " << curl_easy_strerror(static_cast<CURLcode>(reply.code));
  return TransferFailureText(reply.code);
}

std::string QuorApi::PostWithKelmo(const std::string& url, const ParamMap& params,
                                   const std::string& kelmo, bool sign) {
  // PostWithKelmo: an empty reply means no handle could be taken. Otherwise whatever was received
  // is returned, failure or not.
  CURL* handle = CurlHandlePool::Take(url);
  if (!handle) return std::string();
  curl_slist* headers = curl_slist_append(nullptr, ("Kelmo: " + HeaderSafe(kelmo)).c_str());
  const std::string body = JoinParams(sign ? Sign(params) : params);
  std::string received;
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.c_str());
  BoundedReply bounded = BoundedReply::InMemory(&received, kJsonReplyLimit);
  const CURLcode code = static_cast<CURLcode>(QuorApiImpl::PerformBounded(handle, &bounded));
  if (code != CURLE_OK) {
    LOG(ERROR) << "post error, the url is " << url << ", error is " << curl_easy_strerror(code);
  }
  // Every path past Take gives the handle back with the result code. The header list is freed only
  // after that.
  CurlHandlePool::Give(handle, code);
  curl_slist_free_all(headers);
  return received;
}

std::string QuorApi::PostLogFile(const std::string& kelmo, const std::string& path,
                                 const ParamMap& params, bool sign) {
  LOG(INFO) << "upload logfile start, path is " << path;
  std::string bytes;
  // The file is read before a handle is taken, so a failed read never touches the pool.
  if (!ReadForUpload(path, "logfile path NOT exists! ", "Read logfile error! ", &bytes))
    return std::string();
  const ParamMap query = sign ? Sign(params) : params;
  std::string url = Url(ServerKind::kMainApi, "/x/feedback/upload");
  // The query string is joined with JoinParams, so its values go into the URL unescaped.
  if (!query.empty()) url += "?" + JoinParams(query);
  CURL* handle = CurlHandlePool::Take(url);
  if (!handle) return std::string();
  curl_slist* headers = curl_slist_append(nullptr, ("Kelmo: " + HeaderSafe(kelmo)).c_str());

  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills a caller-owned tm and shares no static buffer with other threads.
  localtime_r(&now, &local);
  const std::string file_name =
      LogFileName(Profile::GetInstance()->GetCurrentMid(), local);

  curl_mime* form = curl_mime_init(handle);
  curl_mimepart* part = curl_mime_addpart(form);
  curl_mime_name(part, "file");
  // curl_mime_data copies the bytes into the part, so the part does not depend on bytes
  // afterwards.
  curl_mime_data(part, bytes.data(), bytes.size());
  curl_mime_filename(part, file_name.c_str());

  std::string received;
  const CURLcode code = PerformUpload(handle, headers, form, url, &received);
  if (code != CURLE_OK) LOG(ERROR) << "upload log fail";
  CurlHandlePool::Give(handle, code);
  curl_mime_free(form);
  curl_slist_free_all(headers);
  return received;
}

// --- endpoints --------------------------------------------------------------

std::string QuorApi::GetKey() {
  // There are no parameters, so the signed query holds only ts, appkey and sign.
  return GetText(Url(ServerKind::kAccount, "/api/login/get_key"), ParamMap(), true);
}

std::string QuorApi::Login(const std::string& user_name, const std::string& password,
                           const std::string& hash, const std::string& public_key,
                           const std::string& captcha) {
  ParamMap params;
  params.emplace("userid", user_name);
  // The password is sent only RSA-encrypted, with hash placed in front of it, under the key that
  // the caller got from GetKey.
  params.emplace("pwd", RsaEncrypt(public_key, hash + password));
  // The captcha is sent only when one was typed.
  if (!captcha.empty()) params.emplace("captcha", captcha);
  return LoggedGet(this, ServerKind::kAccount, "/api/login/v2", params, true, "login result ");
}

std::string QuorApi::GetCaptcha() {
  // The picture reply is limited by kPictureReplyLimit instead of the JSON limit.
  RawReply reply =
      GetRaw(Url(ServerKind::kAccount, "/captcha"), ParamMap(), false, kPictureReplyLimit);
  if (reply.code != CURLE_OK) {
    LOG(ERROR) << "get captcha error, " << curl_easy_strerror(static_cast<CURLcode>(reply.code));
    // A failed fetch returns "{code:N}" in place of the picture bytes.
    return "{code:" + std::to_string(reply.code) + "}";
  }
  // The picture is binary: its size stands in for the bytes in the log line.
  LOG(INFO) << "captcha is " << reply.body.size() << " bytes";
  return reply.body;
}

std::string QuorApi::RenewToken(const std::string& access_key) {
  ParamMap params;
  params.emplace("access_key", access_key);
  return LoggedGet(this, ServerKind::kAccount, "/api/login/renewToken", params, true,
                   "renew token result ");
}

std::string QuorApi::Logout() {
  return LoggedGet(this, ServerKind::kAccount, "/api/login/logout", ParamMap(), true,
                   "logout result ");
}

std::string QuorApi::GetMyInfo(const std::string& access_key) {
  ParamMap params;
  params.emplace("access_key", access_key);
  std::string reply = GetText(Url(ServerKind::kAccountInfo, "/api/myinfo"), params, true);
  // Only the reply's length is logged, never its text.
  LOG(INFO) << "myinfo result length is " << reply.size();
  return reply;
}

std::string QuorApi::GetFace(const std::string& face_url) {
  // The full face URL is used as given, unsigned, under the picture limit.
  RawReply reply = GetRaw(face_url, ParamMap(), false, kPictureReplyLimit);
  if (reply.code != CURLE_OK) {
    LOG(ERROR) << "get face error, " << curl_easy_strerror(static_cast<CURLcode>(reply.code));
    return "{code:" + std::to_string(reply.code) + "}";
  }
  // The picture is binary: its size stands in for the bytes in the log line.
  LOG(INFO) << "face is " << reply.body.size() << " bytes";
  return reply.body;
}

std::string QuorApi::GetNotice(int count) {
  ParamMap params;
  params.emplace("tp", "uptool");
  params.emplace("count", std::to_string(count));
  return LoggedGet(this, ServerKind::kMainApi, "/x/web-show/notice", params, false,
                   "get notice result ");
}

namespace {
// The GET endpoints that send the access key alone.
std::string GetWithKey(QuorApi* api, ServerKind kind, const char* path, const std::string& key,
                       const char* log_text) {
  ParamMap params;
  params.emplace("access_key", key);
  return LoggedGet(api, kind, path, params, false, log_text);
}
}  // namespace

std::string QuorApi::GetUploadUrl(const std::string& access_key) {
  return GetWithKey(this, ServerKind::kMember, "/get_vupload_url", access_key,
                    "upload url result ");
}

std::string QuorApi::GetMissionList(const std::string& access_key) {
  return GetWithKey(this, ServerKind::kArchiveApi, "/api/archive/missionlist", access_key,
                    "get activity info ");
}

std::string QuorApi::GetPartion(const std::string& access_key) {
  return GetWithKey(this, ServerKind::kArchiveApi, "/api/archive/typelist", access_key,
                    "get partion info ");
}

std::string QuorApi::GetUserTemplate(const std::string& access_key) {
  return GetWithKey(this, ServerKind::kArchiveApi, "/api/atp/all", access_key,
                    "get user template result ");
}

std::string QuorApi::GetUserUgc(int page, const std::string& access_key) {
  ParamMap params;
  params.emplace("pn", std::to_string(page));
  // The page size is fixed at 12 results.
  params.emplace("ps", "12");
  params.emplace("access_key", access_key);
  return LoggedGet(this, ServerKind::kArchiveApi, "/api/archive/all", params, false,
                   "get ugc info result ");
}

std::string QuorApi::SearchUploadedVideo(const std::string& keyword, const std::string& access_key,
                                         int page_size, int page) {
  ParamMap params;
  params.emplace("keyword", keyword);
  params.emplace("access_key", access_key);
  params.emplace("pagesize", std::to_string(page_size));
  params.emplace("page", std::to_string(page));
  // This search is one of the few signed GETs, so ts, appkey and sign are added to the four
  // parameters.
  return LoggedGet(this, ServerKind::kArchiveApi, "/api/search/adminSubVideo", params, true,
                   "search uploaded video result ");
}

std::string QuorApi::GetUgcInfo(qint64 aid, const std::string& access_key) {
  ParamMap params;
  params.emplace("aid", std::to_string(aid));
  params.emplace("access_key", access_key);
  return LoggedGet(this, ServerKind::kArchiveApi, "/api/archive/view", params, false,
                   "get video info result ");
}

std::string QuorApi::GetVideoStat(qint64 aid, const std::string& access_key) {
  ParamMap params;
  params.emplace("aid", std::to_string(aid));
  params.emplace("access_key", access_key);
  return LoggedGet(this, ServerKind::kMainApi, "/archive_stat/stat", params, false,
                   "get video stat result ");
}

std::string QuorApi::SubmitVideo(const std::string& access_key, const std::string& aid) {
  ParamMap params;
  params.emplace("access_key", access_key);
  params.emplace("aid", aid);
  return LoggedGet(this, ServerKind::kArchiveApi, "/api/archive/submit", params, false,
                   "submit video result ");
}

std::string QuorApi::UploadCover(const std::string& access_key, const std::string& path) {
  LOG(INFO) << "upload cover pix start, path is " << path;
  std::string bytes;
  // Unlike the log upload, the missing-file line here also names the path.
  if (!ReadForUpload(path, "Cover path NOT exists! " + path, "Read cover path error! ", &bytes))
    return std::string();
  const std::string url = Url(ServerKind::kArchiveApi, "/api/archive/cover");
  CURL* handle = CurlHandlePool::Take(url);
  if (!handle) return std::string();
  // The Content-Disposition header goes on the request as a whole, in addition to the file name of
  // the cover part.
  curl_slist* headers =
      curl_slist_append(nullptr, "Content-Disposition: attachment; filename=\"cover.png\"");
  curl_mime* form = curl_mime_init(handle);
  curl_mimepart* part = curl_mime_addpart(form);
  curl_mime_name(part, "access_key");
  curl_mime_data(part, access_key.data(), access_key.size());
  part = curl_mime_addpart(form);
  curl_mime_name(part, "cover");
  curl_mime_data(part, bytes.data(), bytes.size());
  curl_mime_filename(part, "cover.png");
  curl_mime_type(part, "image/png");

  std::string received;
  const CURLcode code = PerformUpload(handle, headers, form, url, &received);
  if (code != CURLE_OK) {
    LOG(ERROR) << "Upload cover failed! error is " << curl_easy_strerror(code);
    char text[32];
    // The text is "{\"code\": N}". 32 bytes hold it for any int code.
    std::snprintf(text, sizeof(text), "{\"code\": %d}", static_cast<int>(code));
    received = text;
  }
  CurlHandlePool::Give(handle, code);
  curl_mime_free(form);
  curl_slist_free_all(headers);
  LOG(INFO) << "upload cover pix end";
  return received;
}

namespace {
// The form POSTs of the archive API server that are not signed.
std::string PostToArchiveApi(QuorApi* api, const char* path, const ParamMap& params,
                             const char* log_text) {
  // Settings are read at each call, and the form is posted unsigned.
  std::string reply =
      api->PostText(ServerSettings::Current().Url(ServerKind::kArchiveApi, path), params, false);
  LOG(INFO) << log_text << TextForLog(reply);
  return reply;
}
}  // namespace

namespace {
// "description" of a commit or edit: the reprint source, a blank and the
// description, escaped as one text.
std::string SubmitDescription(const submitInfo& info) {
  // The text from SentDescription is escaped as one piece.
  return QuorApi::EscapeSpecialChars(info.SentDescription());
}
}  // namespace

std::string QuorApi::CommitVideo(const std::string& access_key, const submitInfo& info) {
  ParamMap params;
  params.emplace("mid", std::to_string(info.mid));
  params.emplace("copyright", info.copyright);
  // cover is sent only when set, and mission_id only when it is not -1.
  if (!info.cover.empty()) params.emplace("cover", info.cover);
  params.emplace("videos", EscapeSpecialChars(info.videos));
  params.emplace("title", EscapeSpecialChars(info.title));
  params.emplace("typeid", std::to_string(info.type_id));
  params.emplace("tags", EscapeSpecialChars(info.tags));
  params.emplace("keywords_change", std::to_string(info.keywords_change));
  params.emplace("description", SubmitDescription(info));
  if (info.mission_id != -1) params.emplace("mission_id", std::to_string(info.mission_id));
  params.emplace("access_key", access_key);
  return LoggedPost(this, ServerKind::kArchiveApi, "/api/archive/add", params, true,
                    "commit video result ");
}

std::string QuorApi::ModifyVideo(const std::string& access_key, qint64, const submitInfo& info) {
  ParamMap params;
  params.emplace("aid", std::to_string(info.aid));
  params.emplace("copyright", info.copyright);
  if (!info.cover.empty()) params.emplace("cover", info.cover);
  params.emplace("title", EscapeSpecialChars(info.title));
  params.emplace("typeid", std::to_string(info.type_id));
  params.emplace("tags", EscapeSpecialChars(info.tags));
  params.emplace("keywords_change", std::to_string(info.keywords_change));
  params.emplace("description", SubmitDescription(info));
  if (info.mission_id != -1) params.emplace("mission_id", std::to_string(info.mission_id));
  params.emplace("access_key", access_key);
  return LoggedPost(this, ServerKind::kArchiveApi, "/api/archive/edit", params, true,
                    "modify video result ");
}

std::string QuorApi::AddPart(const std::string& access_key, qint64 aid, const videoInfo& part) {
  ParamMap params;
  params.emplace("access_key", access_key);
  params.emplace("aid", std::to_string(aid));
  // eptitle and description are escaped, but the file name goes as it is.
  params.emplace("eptitle", EscapeSpecialChars(part.eptitle));
  params.emplace("description", EscapeSpecialChars(part.description));
  params.emplace("filename", part.upload.filename);
  params.emplace("index", std::to_string(part.index_order));
  return PostToArchiveApi(this, "/api/archive/video/add", params, "add part result ");
}

std::string QuorApi::EditPartInfo(qint64 aid, const std::string& file_name, const std::string& eptitle,
                                  const std::string& description, const std::string& access_key,
                                  int index) {
  ParamMap params;
  params.emplace("aid", std::to_string(aid));
  params.emplace("filename", file_name);
  params.emplace("eptitle", EscapeSpecialChars(eptitle));
  params.emplace("description", EscapeSpecialChars(description));
  params.emplace("access_key", access_key);
  params.emplace("index", std::to_string(index));
  return PostToArchiveApi(this, "/api/archive/video/edit", params, "edit part info result ");
}

std::string QuorApi::DelPartion(qint64 aid, const std::string& file_name,
                                const std::string& access_key) {
  ParamMap params;
  params.emplace("aid", std::to_string(aid));
  params.emplace("filename", file_name);
  params.emplace("access_key", access_key);
  return PostToArchiveApi(this, "/api/archive/video/del", params, "del partion result ");
}

std::string QuorApi::DelVideo(qint64 aid, const std::string& access_key) {
  ParamMap params;
  params.emplace("aid", std::to_string(aid));
  params.emplace("access_key", access_key);
  return PostToArchiveApi(this, "/api/archive/del", params, "del video result ");
}

std::string QuorApi::ModifyVideoIndex(qint64 aid, const std::string& orders,
                                      const std::string& access_key) {
  ParamMap params;
  params.emplace("aid", std::to_string(aid));
  params.emplace("orders", orders);
  params.emplace("access_key", access_key);
  return PostToArchiveApi(this, "/api/archive/updateIndex", params, "modify video index result ");
}

std::string QuorApi::FeedbackAdd(const std::string& access_key, const std::string&,
                                 const std::string& log_url) {
  Profile* profile = Profile::GetInstance();
  ParamMap params;
  params.emplace("version", kClientVersion);
  params.emplace("log_url", log_url);
  params.emplace("platform", "ugcWin");
  params.emplace("system", GetOsVersion().toStdString());
  params.emplace("mid", std::to_string(profile->GetCurrentMid()));
  params.emplace("access_key", access_key);
  // The Kelmo header comes from the Profile, and the signed form goes through the pooled handle in
  // PostWithKelmo.
  std::string reply = PostWithKelmo(Url(ServerKind::kMainApi, "/x/feedback/add"), params,
                                    profile->GetKelmo(), true);
  LOG(INFO) << "feed back add result " << TextForLog(reply);
  return reply;
}

std::string QuorApi::UploadLogFile(const std::string& access_key, const std::string& kelmo,
                                   const std::string& mid, const std::string& path) {
  ParamMap params;
  params.emplace("access_key", access_key);
  params.emplace("mid", mid);
  // access_key and mid become the signed query of the upload URL.
  std::string reply = PostLogFile(kelmo, path, params, true);
  LOG(INFO) << "upload logfile result " << TextForLog(reply);
  return reply;
}

std::string QuorApi::CheckOutUpdate(const std::string& url) {
  std::string reply = GetText(url, ParamMap(), false);
  LOG(INFO) << "check out update result " << TextForLog(reply);
  return reply;
}

std::string QuorApi::FetchKelmo() {
  // Runs on a QuorApi of its own, so callers need no instance.
  QuorApi api;
  return api.GetKelmo();
}

std::string QuorApi::GetKelmo() {
  std::string reply = GetText(Url(ServerKind::kStatistics, "/gv/"), ParamMap(), false);
  LOG(INFO) << "get kelmo result " << TextForLog(reply);
  return reply;
}

int QuorApi::PostRecords(const std::string& body) {
  LOG(INFO) << "post records start, data is " << TextForLog(body);
  const std::string url = Url(ServerKind::kStatistics, "/vv/pc");
  CURL* handle = CurlHandlePool::Take(url);
  // Returns -1 when no handle is free, otherwise the CURLcode as an int.
  if (!handle) return -1;
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/octet-stream;");
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  // The size is set before COPYPOSTFIELDS, so libcurl copies exactly body.size() bytes, embedded
  // NULs included. body may then go away before the transfer ends.
  curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  curl_easy_setopt(handle, CURLOPT_COPYPOSTFIELDS, body.c_str());
  // The reply is not read; without a sink libcurl would print it.
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, DiscardBody);
  const CURLcode code = curl_easy_perform(handle);
  if (code != CURLE_OK) LOG(ERROR) << "error is " << curl_easy_strerror(code);
  // The handle goes back to the pool even after a failure. The header list is freed only
  // afterwards.
  CurlHandlePool::Give(handle, code);
  curl_slist_free_all(headers);
  LOG(INFO) << "post records end ";
  return code;
}
