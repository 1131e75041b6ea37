/*
 * Checks a stored installer against the publisher's detached signature and, only when it verifies,
 * writes the verified bytes into a fresh owner-only folder from which it can be run. PrepareCopy
 * goes through the key, the installer, the signature, the verification, the removal of stale
 * copies and then the copy, and stops at the first failure with a Result that Describe turns into
 * text. The copy is made from the very bytes that were verified, so later changes to the stored
 * file cannot alter what runs. Discard deletes a stored installer and its signature; RemoveCopy
 * deletes a prepared copy's folder.
 */
#include "server/update/InstallerTrust.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include "platform/Logging.h"
#include "server/update/GetUpdateInfoTask.h"

namespace {

// The whole file, without following a symbolic link; false when it cannot
// be read.
bool ReadWhole(const QString& path, QByteArray* bytes) {
  // O_NOFOLLOW makes the open fail when path itself is a symbolic link; O_CLOEXEC keeps the
  // descriptor out of programs started later.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  // The regular-file check rejects folders, devices and pipes before anything is read.
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  bytes->clear();
  char buffer[64 * 1024];
  while (ok) {
    const ssize_t n = ::read(fd, buffer, sizeof(buffer));
    // A read interrupted by a signal is retried; a zero return is end of file and ends the loop
    // with ok still true.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    bytes->append(buffer, static_cast<int>(n));
  }
  ::close(fd);
  return ok;
}

bool WriteAll(int fd, const QByteArray& bytes) {
  const char* p = bytes.constData();
  qint64 left = bytes.size();
  while (left > 0) {
    // write may take fewer bytes than asked, so the loop advances by what was written; a zero
    // return counts as failure, so the loop cannot spin.
    const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= n;
  }
  return true;
}

// Writes bytes as an owner-only executable in a new owner-only folder below
// root; the file's path in *copy, the folder's in *folder.
bool WritePrivateCopy(const QByteArray& bytes, const QString& root, const QString& name,
                      QString* copy, QString* folder) {
  QByteArray pattern = QFile::encodeName(root + QStringLiteral("/installer-XXXXXX"));
  // mkdtemp makes a new, uniquely named folder, so nothing can already sit at the path built from
  // it.
  if (!::mkdtemp(pattern.data())) return false;  // mode 0700
  const QString dir = QFile::decodeName(pattern);
  const QString path = dir + QLatin1Char('/') + name;
  // O_EXCL with O_NOFOLLOW refuses an existing file or link at path.
  const int fd = ::open(QFile::encodeName(path).constData(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
  bool ok = fd >= 0;
  if (ok) {
    // open's mode is reduced by the umask, so fchmod sets 0700 explicitly; fsync puts the bytes on
    // disk before the copy is reported ready.
    ok = ::fchmod(fd, 0700) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // close runs even when an earlier step failed, so the descriptor is always released, and its
    // failure also fails the copy.
    ok = ::close(fd) == 0 && ok;
  }
  if (!ok) {
    // On any failure the whole folder is removed, so no partial copy is left.
    QDir(dir).removeRecursively();
    return false;
  }
  *copy = path;
  *folder = dir;
  return true;
}

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// The publisher's key from its setting; null when it cannot be read.
KeyPtr LoadPublicKey(const std::string& public_key) {
  // Any character outside Base64 aborts decoding instead of being skipped.
  const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(public_key),
                                                      QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.isEmpty()) return KeyPtr(nullptr, &EVP_PKEY_free);
  const auto* der = reinterpret_cast<const unsigned char*>(decoded.decoded.constData());
  // d2i_PUBKEY reads a DER SubjectPublicKeyInfo; malformed input yields null, which callers treat
  // as no key.
  return KeyPtr(d2i_PUBKEY(nullptr, &der, decoded.decoded.size()), &EVP_PKEY_free);
}

bool VerifyWith(EVP_PKEY* key, const QByteArray& data, const QByteArray& signature) {
  if (signature.isEmpty()) return false;
  const int type = EVP_PKEY_get_base_id(key);
  // Ed25519 and Ed448 sign the message itself and take no separate digest, so they get none; every
  // other key type verifies a SHA-256 digest.
  const EVP_MD* digest = type == EVP_PKEY_ED25519 || type == EVP_PKEY_ED448 ? nullptr : EVP_sha256();
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                  &EVP_MD_CTX_free);
  // EVP_DigestVerify returns 1 only for a valid signature; 0 and negative error values both give
  // false.
  return context &&
         EVP_DigestVerifyInit(context.get(), nullptr, digest, nullptr, key) == 1 &&
         EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                          static_cast<size_t>(signature.size()),
                          reinterpret_cast<const unsigned char*>(data.constData()),
                          static_cast<size_t>(data.size())) == 1;
}

}  // namespace

bool InstallerTrust::Verify(const QByteArray& data, const QByteArray& signature,
                            const std::string& public_key) {
  const KeyPtr key = LoadPublicKey(public_key);
  return key && VerifyWith(key.get(), data, signature);
}

InstallerTrust::Prepared InstallerTrust::PrepareCopy(const QString& installer,
                                                     const std::string& public_key,
                                                     const QString& copies_root) {
  Prepared prepared;
  const KeyPtr key = LoadPublicKey(public_key);
  if (!key) {
    prepared.result = Result::kNoKey;
    return prepared;
  }
  QByteArray bytes;
  if (!ReadWhole(installer, &bytes)) {
    prepared.result = Result::kNoInstaller;
    return prepared;
  }
  QByteArray signature;
  // An empty signature file counts as missing.
  if (!ReadWhole(GetUpdateInfoTask::SignaturePath(installer), &signature) || signature.isEmpty()) {
    prepared.result = Result::kNoSignature;
    return prepared;
  }
  if (!VerifyWith(key.get(), bytes, signature)) {
    prepared.result = Result::kBadSignature;
    return prepared;
  }
  // Copies left by a client that ended while its installer ran go first
  // (a program that still runs keeps its file open and is not disturbed).
  const QStringList stale =
      QDir(copies_root).entryList({QStringLiteral("installer-*")}, QDir::Dirs | QDir::NoSymLinks);
  // Only folders named installer-* that are not symbolic links are removed, and this runs before
  // the new copy is made, so the new folder is never among them.
  for (const QString& name : stale) QDir(copies_root + QLatin1Char('/') + name).removeRecursively();
  if (!WritePrivateCopy(bytes, copies_root, QFileInfo(installer).fileName(), &prepared.copy,
                        &prepared.folder)) {
    prepared.result = Result::kNoCopy;
    return prepared;
  }
  prepared.result = Result::kTrusted;
  return prepared;
}

void InstallerTrust::Discard(const QString& installer) {
  for (const QString& path : {installer, GetUpdateInfoTask::SignaturePath(installer)}) {
    // exists() follows links, so a dangling link reports false; checking isSymLink as well lets
    // such a link be deleted.
    if (QFileInfo(path).exists() || QFileInfo(path).isSymLink()) {
      if (!QFile::remove(path)) LOG(ERROR) << "fail to delete update file";
    }
  }
}

void InstallerTrust::RemoveCopy(const Prepared& prepared) {
  // An empty folder means PrepareCopy stopped before making a copy, and then nothing is removed.
  if (!prepared.folder.isEmpty()) QDir(prepared.folder).removeRecursively();
}

const char* InstallerTrust::Describe(Result result) {
  switch (result) {
    case Result::kTrusted: return "trusted";
    case Result::kNoKey: return "no publisher key";
    case Result::kNoInstaller: return "installer unreadable";
    case Result::kNoSignature: return "no signature";
    case Result::kBadSignature: return "bad signature";
    case Result::kNoCopy: return "private copy failed";
  }
  // Reached only for a value outside the enumerators.
  return "unknown";
}
