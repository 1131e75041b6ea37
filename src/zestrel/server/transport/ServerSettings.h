// Where the client talks to: the host of every kind of server, the
// application key and secret that sign requests, the account server's web
// host, the feedback address and an optional CA bundle for TLS.
//
// Compiled-in defaults, overridden by the optional settings file
// "zestrel.ini" in the data folder (read once, on first use):
//
//   [servers]
//   account=account.example.com        ; https
//   account_info=account.example.com   ; https
//   member=member.example.com
//   archive=archive.example.com
//   main_api=api.example.com
//   statistics=stats.example.com
//   image_cdn=img.example.com
//   static_cdn=static.example.com
//   download_cdn=dl.example.com
//   account_web=account.example.com    ; web pages opened in the browser
//   [app]
//   key=0123456789abcdef
//   secret=0123456789abcdef0123456789abcdef
//   [feedback]
//   address=feedback@example.com
//   [tls]
//   ca_bundle=/path/to/ca.pem          ; trusted besides the system's certificates
//   [update]
//   publisher_key=<base64>             ; the publisher's public key (DER
//                                      ; SubjectPublicKeyInfo, the body of a
//                                      ; PEM "PUBLIC KEY"); an installer runs
//                                      ; only with a valid signature by it
//
// A host may carry a port ("127.0.0.1:8443"). Missing keys keep their
// defaults. TLS peer and host verification is always on.
#pragma once

#include <QString>

#include <string>

enum class ServerKind {
  kAccount = 0,   // https: key, login, captcha, token renewal, logout
  kAccountInfo,   // https: account information
  kMember,        // upload address of a file
  kArchiveApi,    // archives, parts, partitions, events, templates, covers
  kMainApi,       // notices, feedback, log upload, archive statistics
  kStatistics,    // device id, usage reports
  kImageCdn,      // archive cover pictures
  kStaticCdn,     // the default face picture
  kDownloadCdn,   // update configuration
};
constexpr int kServerKindCount = 9;

struct ServerSettings {
  std::string hosts[kServerKindCount];
  std::string account_web_host;
  std::string app_key;
  std::string app_secret;
  std::string feedback_address;
  std::string ca_bundle;  // empty: the system's trust store
  // Base64 of the DER public key that signs installers; empty: no installer
  // is trusted.
  std::string publisher_key;
  // Seconds between two passes of the archive-state monitor ([review]
  // poll_seconds, 1 to 3600); the stand-in site of `make run` shortens it.
  static constexpr int kDefaultReviewPollSeconds = 300;
  int review_poll_seconds = kDefaultReviewPollSeconds;

  // The compiled-in values.
  static ServerSettings Defaults();
  // Defaults overridden by what the file holds (missing file: defaults).
  static ServerSettings FromFile(const QString& path);
  // Writes every value to path in the file format above.
  bool WriteFile(const QString& path) const;

  // The settings in force: loaded from the data folder's "zestrel.ini" on
  // first use. Thread-safe; returns a copy.
  static ServerSettings Current();
  // Replaces the settings in force (tests); Reset forgets them so the next
  // Current() reads the file again.
  static void SetCurrent(const ServerSettings& settings);
  static void Reset();

  // The settings file's name in the data folder.
  static QString FilePath();

  // "http://host" or "https://host" by the server kind's fixed scheme.
  std::string BaseUrl(ServerKind kind) const;
  // BaseUrl(kind) + path.
  std::string Url(ServerKind kind, const std::string& path) const;
  // A cover address the site gave: a relative one is a path on the image
  // server; full and empty ones stay as they are.
  std::string CoverUrl(std::string cover) const;
  // "https://" + account_web_host + path: the account pages (registration,
  // password reset, licence) opened in the browser.
  std::string AccountWebUrl(const std::string& path) const;
  // The key names of the [servers] group, by kind.
  static const char* KeyName(ServerKind kind);
};
