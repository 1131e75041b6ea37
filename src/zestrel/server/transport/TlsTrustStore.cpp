#include "server/transport/TlsTrustStore.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <atomic>
#include <mutex>

#include "platform/Logging.h"
#include "server/transport/ServerSettings.h"

namespace {

// Never destroyed: a connection may still be set up on a task thread while
// the process runs its static destructors.
struct SharedStore {
  std::mutex mutex;
  std::string bundle;         // the file the store was loaded from
  X509_STORE* store = nullptr;  // one reference held here
  std::atomic<int> loads{0};
};

SharedStore& Shared() {
  static SharedStore* shared = new SharedStore;
  return *shared;
}

// A store loaded from bundle and libcurl's default CA folder, with the
// flags libcurl sets on its own; null (logged) when the bundle cannot be
// read, which fails the handshake as libcurl fails it.
X509_STORE* Load(const std::string& bundle) {
  X509_STORE* store = X509_STORE_new();
  if (!store) return nullptr;
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  bool ok = bundle.empty() || X509_STORE_load_file(store, bundle.c_str()) == 1;
  if (ok && info->capath) ok = X509_STORE_load_path(store, info->capath) == 1;
  if (!ok) {
    LOG(ERROR) << "error setting certificate file: " << bundle;
    X509_STORE_free(store);
    return nullptr;
  }
  X509_STORE_set_flags(store, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
  return store;
}

// A reference to the store for the bundle in force, loaded on first need
// and again only when the configured bundle changes.
X509_STORE* StoreInForce() {
  const std::string bundle = TlsTrustStore::BundleFor(ServerSettings::Current().ca_bundle);
  SharedStore& shared = Shared();
  std::lock_guard<std::mutex> guard(shared.mutex);
  if (!shared.store || shared.bundle != bundle) {
    X509_STORE* store = Load(bundle);
    ++shared.loads;
    if (!store) return nullptr;
    X509_STORE_free(shared.store);
    shared.store = store;
    shared.bundle = bundle;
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
