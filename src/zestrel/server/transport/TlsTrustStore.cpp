#include "server/transport/TlsTrustStore.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/Logging.h"
#include "server/transport/LazyCaBundle.h"
#include "server/transport/ServerSettings.h"

namespace {

// Never destroyed: a connection may still be set up on a task thread while
// the process runs its static destructors.
struct SharedStore {
  std::mutex mutex;
  std::string bundle;         // the file the store was loaded from
  X509_STORE* store = nullptr;  // one reference held here
  // The store's lazily read bundle (owned by the store), null when the
  // file was loaded whole.
  LazyCaBundle* lazy = nullptr;
  std::atomic<int> loads{0};
};

SharedStore& Shared() {
  static SharedStore* shared = new SharedStore;
  return *shared;
}

// Puts bundle's certificates into store: indexed, to be decoded when a
// verification asks for them, or, for a file the lazy reader does not take
// as a whole (or when whole is set), loaded by OpenSSL at once. *lazy is set
// to the index the store then owns, or null.
bool AddBundle(X509_STORE* store, const std::string& bundle, bool whole, LazyCaBundle** lazy) {
  *lazy = nullptr;
  if (bundle.empty()) return true;
  std::unique_ptr<LazyCaBundle> index;
  const LazyCaBundle::Read read =
      whole ? LazyCaBundle::Read::kNotUnderstood : LazyCaBundle::FromFile(bundle, &index);
  switch (read) {
    case LazyCaBundle::Read::kIndexed:
      *lazy = index.get();
      if (LazyCaBundle::Install(std::move(index), store)) return true;
      *lazy = nullptr;
      return false;
    case LazyCaBundle::Read::kTooLarge:
      return false;
    case LazyCaBundle::Read::kNotUnderstood:
      break;
  }
  return X509_STORE_load_file(store, bundle.c_str()) == 1;
}

// A store for bundle and libcurl's default CA folder (both looked up as
// certificates are needed), with the flags libcurl sets on its own; null
// (logged) when the bundle cannot be read, which fails the handshake as
// libcurl fails it.
X509_STORE* Load(const std::string& bundle, bool whole, LazyCaBundle** lazy) {
  X509_STORE* store = X509_STORE_new();
  if (!store) return nullptr;
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  // The bundle's lookup comes first: a name it has is never looked for in
  // the folder, as when the bundle's certificates were all in the store.
  bool ok = AddBundle(store, bundle, whole, lazy);
  if (ok && info->capath) ok = X509_STORE_load_path(store, info->capath) == 1;
  if (!ok) {
    LOG(ERROR) << "error setting certificate file: " << bundle;
    X509_STORE_free(store);
    *lazy = nullptr;
    return nullptr;
  }
  X509_STORE_set_flags(store, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
  return store;
}

// A reference to the store for the bundle in force, loaded on first need
// and again only when the configured bundle changes, or, loaded whole, when
// a certificate of the lazily read bundle failed to decode: OpenSSL refuses
// such a file, and so the handshakes fail from then on as they did when the
// file was loaded whole from the start.
X509_STORE* StoreInForce() {
  const std::string bundle = TlsTrustStore::BundleFor(ServerSettings::Current().ca_bundle);
  SharedStore& shared = Shared();
  std::lock_guard<std::mutex> guard(shared.mutex);
  const bool same = shared.store && shared.bundle == bundle;
  const bool failed = same && shared.lazy && shared.lazy->Failed();
  if (!same || failed) {
    LazyCaBundle* lazy = nullptr;
    X509_STORE* store = Load(bundle, failed, &lazy);
    ++shared.loads;
    if (!store) return nullptr;
    X509_STORE_free(shared.store);
    shared.store = store;
    shared.bundle = bundle;
    shared.lazy = lazy;
  }
  X509_STORE_up_ref(shared.store);
  return shared.store;
}

CURLcode InstallStore(CURL*, void* ssl_context, void*) {
  X509_STORE* store = StoreInForce();
  if (!store) return CURLE_SSL_CACERT_BADFILE;
  // The context takes over the reference.
  SSL_CTX_set_cert_store(static_cast<SSL_CTX*>(ssl_context), store);
  return CURLE_OK;
}

}  // namespace

void TlsTrustStore::Use(CURL* handle) {
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(handle, CURLOPT_CAINFO, nullptr);
  curl_easy_setopt(handle, CURLOPT_CAPATH, nullptr);
  curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, InstallStore);
  curl_easy_setopt(handle, CURLOPT_SSL_CTX_DATA, nullptr);
}

std::string TlsTrustStore::BundleFor(const std::string& ca_bundle) {
  if (!ca_bundle.empty()) return ca_bundle;
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  return info->cainfo ? info->cainfo : std::string();
}

int TlsTrustStore::LoadCountForTesting() { return Shared().loads; }

int TlsTrustStore::DecodedCountForTesting() { return LazyCaBundle::DecodedCount(); }
