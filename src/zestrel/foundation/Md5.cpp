#include "foundation/Md5.h"

#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct DigestContextDeleter {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextDeleter>;

// The algorithm is looked up once for the process: looking it up for each
// digest searches the crypto library's provider tables under their locks,
// which costs more than digesting a request's parameters.
const EVP_MD* Md5Algorithm() {
  static const EVP_MD* md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
  return md5 ? md5 : EVP_md5();
}

DigestContext NewMd5Context() {
  DigestContext context(EVP_MD_CTX_new());
  if (context && EVP_DigestInit_ex(context.get(), Md5Algorithm(), nullptr) != 1) context.reset();
  return context;
}

std::string FinishHex(EVP_MD_CTX* context) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context, digest, &length) != 1) return std::string();
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 0x0F];
  }
  return out;
}

}  // namespace

std::string GetFileMd5(const std::string& path) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return std::string();
  DigestContext context = NewMd5Context();
  if (!context) return std::string();
  unsigned char buffer[1024];
  size_t read = 0;
  while ((read = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
    EVP_DigestUpdate(context.get(), buffer, read);
  }
  // A read error (a folder, a failing disk) gives no digest rather than the
  // digest of whatever was read before it.
  if (std::ferror(file.get())) return std::string();
  return FinishHex(context.get());
}

std::string GetStringMd5(const char* text) {
  DigestContext context = NewMd5Context();
  if (!context) return std::string();
  if (text) EVP_DigestUpdate(context.get(), text, std::strlen(text));
  return FinishHex(context.get());
}
