// A CA bundle file whose certificates are decoded only when a verification
// asks for them, the way OpenSSL's hashed-directory lookup treats a CA folder.
//
// Decoding a certificate with OpenSSL 3 also decodes its public key through
// the provider machinery, which makes loading the system's 144 certificates
// cost tens of milliseconds of CPU, while a handshake needs one or two of
// them. Reading the bundle here only finds the PEM blocks, decodes their
// base64 and takes each certificate's subject name out of the DER; the
// lookup installed on a store decodes the certificates with a name when the
// store is first asked for that name and adds them to the store, so that
// the store ends up holding what loading the whole file would have put
// there for every name it was asked about.
//
// Only plain "CERTIFICATE" blocks in the form OpenSSL writes them are read
// this way; anything else (another kind of block, headers, odd line lengths,
// a base64 or DER fault, no certificate at all) makes FromFile answer
// kNotUnderstood, and the caller loads the file with OpenSSL's own reader.
#pragma once

#include <openssl/x509_vfy.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class LazyCaBundle {
 public:
  enum class Read {
    kIndexed,        // every block understood, at least one certificate
    kNotUnderstood,  // read it with OpenSSL's own loader instead
    kTooLarge,       // over kMaxFileSize: refused
  };

  // A bundle larger than this is not read at all.
  static constexpr size_t kMaxFileSize = 16u << 20;

  ~LazyCaBundle();
  LazyCaBundle(const LazyCaBundle&) = delete;
  LazyCaBundle& operator=(const LazyCaBundle&) = delete;

  // Reads and indexes the bundle at path; *bundle is set on kIndexed only.
  static Read FromFile(const std::string& path, std::unique_ptr<LazyCaBundle>* bundle);
  // The same for the file's bytes.
  static Read FromText(const std::string& text, std::unique_ptr<LazyCaBundle>* bundle);

  // Makes bundle the first lookup of store, which owns it from then on and
  // frees it with itself; false (bundle freed) when OpenSSL refuses.
  static bool Install(std::unique_ptr<LazyCaBundle> bundle, X509_STORE* store);

  // Certificates in the bundle.
  size_t size() const { return entries_.size(); }
  // True once a certificate the reader accepted failed to decode when it
  // was needed: OpenSSL's reader refuses such a file, so the caller should
  // load it that way again.
  bool Failed() const { return failed_; }

  // Where the subject Name (its whole DER element) of the X.509 certificate
  // der[0, size) lies; false, touching nothing, unless the certificate's
  // DER structure is sound all the way through: definite lengths within
  // their parents, the fields of a certificate in their order with their
  // tags, nothing after the certificate.
  static bool SubjectOf(const unsigned char* der, size_t size, size_t* offset, size_t* length);

  // Certificates decoded by the lookups of all bundles so far (tests).
  static int DecodedCount();

 private:
  struct Entry {
    X509_NAME* subject = nullptr;
    std::string der;
    bool decoded = false;  // tried (once): now in the store unless it failed
  };

  LazyCaBundle() = default;

  // Decodes the certificates named name not decoded yet and adds them to
  // store; true when the bundle has a certificate of that name.
  bool AddCertificatesNamed(const X509_NAME* name, X509_STORE* store);

  // Adds the certificates of every name that several different
  // certificates share, before the store is in use. Once the store holds
  // one certificate of a name, OpenSSL answers that name from the store
  // without asking the lookup again, so a verification on another thread
  // could meet only the first of them while the lookup still adds the
  // others, and fail.
  void AddNamesOfSeveralCertificates(X509_STORE* store);

  static int GetBySubject(X509_LOOKUP* lookup, X509_LOOKUP_TYPE type, const X509_NAME* name,
                          X509_OBJECT* ret);
  static void FreeWithLookup(X509_LOOKUP* lookup);

  // Lookups run without the store's lock, on several threads at once.
  std::mutex mutex_;
  std::vector<Entry> entries_;
  std::atomic<bool> failed_{false};
};
