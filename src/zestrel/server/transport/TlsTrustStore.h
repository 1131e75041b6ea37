// The certificates the API requests trust, loaded once for the process.
//
// libcurl builds a certificate store for every new TLS connection (its
// per-handle cache is not used while a CA folder is set, which Debian's
// libcurl sets by default), and parsing a full CA bundle costs tens of
// milliseconds of CPU. The kept API handles (CurlHandlePool) instead hand
// every connection one shared store through libcurl's SSL context callback.
// It holds what libcurl would have loaded: the configured CA bundle, else
// libcurl's default bundle, and libcurl's default CA folder, with the same
// verification flags. Both are looked up as certificates are needed: the
// bundle is read once and its certificates are decoded when a handshake
// asks for their names (LazyCaBundle).
#pragma once

#include <string>

typedef void CURL;

class TlsTrustStore {
 public:
  // Sets handle up to verify peers against the shared store: libcurl loads
  // no CA file or folder itself, and its SSL context callback puts the store
  // in place before each handshake. Peer and host verification stay on.
  static void Use(CURL* handle);

  // The bundle file the store is loaded from for the configured bundle
  // (ca_bundle, empty: libcurl's default).
  static std::string BundleFor(const std::string& ca_bundle);

  // How often a store has been loaded so far (tests).
  static int LoadCountForTesting();
  // How many of the bundles' certificates were decoded so far (tests): the
  // store decodes a certificate of the bundle only when a verification asks
  // for its name.
  static int DecodedCountForTesting();
};
