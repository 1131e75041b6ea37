// Decides whether a downloaded installer may run: it must carry a detached
// signature (the file beside it with ".sig" appended) made over exactly its
// bytes by the publisher's key (the "publisher_key" setting: base64 of the
// DER public key; RSA and EC keys sign a SHA-256 digest, Ed25519 keys the
// bytes themselves). The check fails closed: no key, no signature, a bad
// signature or another signer mean the installer does not run.
//
// The bytes are read once, checked, and written to a fresh owner-only
// folder as an owner-only executable; that copy is what runs, so a change
// to the downloaded file after the check cannot reach the process.
#pragma once

#include <QByteArray>
#include <QString>

#include <string>

class InstallerTrust {
 public:
  enum class Result {
    kTrusted,       // the copy is ready
    kNoKey,         // no publisher key set, or it cannot be read
    kNoInstaller,   // the installer cannot be read
    kNoSignature,   // no signature file, or an empty one
    kBadSignature,  // not made by the publisher's key over these bytes
    kNoCopy,        // the private copy could not be written
  };

  struct Prepared {
    Result result = Result::kNoInstaller;
    QString copy;    // the executable copy (kTrusted only)
    QString folder;  // the owner-only folder that holds it (kTrusted only)
  };

  // Checks installer against its signature and public_key and, when it is
  // trusted, writes the checked bytes into a new folder below copies_root
  // ("installer-XXXXXX"; older such folders there are removed first).
  // Does file and crypto work: call it off the GUI thread.
  static Prepared PrepareCopy(const QString& installer, const std::string& public_key,
                              const QString& copies_root);

  // Whether signature is public_key's signature over data.
  static bool Verify(const QByteArray& data, const QByteArray& signature,
                     const std::string& public_key);

  // Deletes the installer and its signature (a rejected download).
  static void Discard(const QString& installer);
  // Deletes a copy's folder once the copy has run.
  static void RemoveCopy(const Prepared& prepared);

  // A short text for the log.
  static const char* Describe(Result result);
};
