// The certificates the API requests trust: which bundles let a request to
// the stand-in site through, how few certificates a handshake decodes, and
// that a damaged or unusual bundle fails or works exactly as OpenSSL's own
// loading of the whole file makes it.
#include <gtest/gtest.h>

#include <curl/curl.h>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fakesite/FakeSite.h"
#include "foundation/Profile.h"
#include "platform/Singleton.h"
#include "server/transport/LazyCaBundle.h"
#include "server/transport/QuorApi.h"
#include "server/transport/ServerSettings.h"
#include "server/transport/TlsTrustStore.h"
#include "support/FakeSiteClient.h"
#include "support/TestUtil.h"

namespace {

constexpr const char kSystemBundle[] = "/etc/ssl/certs/ca-certificates.crt";


std::string Reply(int code) { return "{ \"code\":" + std::to_string(code) + "}"; }
const std::string kAnswer = R"({"code":0})";

// The site's CA certificate as DER.
std::string SiteCaDer(const std::string& ca_file) {
  BIO* bio = BIO_new_file(ca_file.c_str(), "r");
  X509* ca = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  unsigned char* der = nullptr;
  const int n = i2d_X509(ca, &der);
  std::string out(reinterpret_cast<char*>(der), static_cast<size_t>(n));
  OPENSSL_free(der);
  X509_free(ca);
  return out;
}

// Certificates of a PEM text whose name another, different certificate of
// it has too: a trust store decodes those when it is made.
int CertificatesSharingAName(const std::string& pem) {
  std::vector<X509*> all;
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  while (X509* x = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) all.push_back(x);
  BIO_free(bio);
  int sharing = 0;
  for (X509* a : all) {
    for (X509* b : all) {
      if (a != b && X509_NAME_cmp(X509_get_subject_name(a), X509_get_subject_name(b)) == 0 &&
          X509_cmp(a, b) != 0) {
        ++sharing;
        break;
      }
    }
  }
  for (X509* x : all) X509_free(x);
  return sharing;
}

// The site's CA with the issuer's common name marked as a BMPString of an
// odd length: every length and tag in place, but OpenSSL cannot decode it.
std::string IssuerOfAnOddBmpString(std::string der) {
  const std::string name = "zestrel stand-in CA";
  const size_t at = der.find(name);  // the issuer's comes before the subject's
  if (at == std::string::npos || at < 2 || name.size() % 2 == 0) return std::string();
  der[at - 2] = '\x1E';
  return der;
}

struct BundleCase {
  const char* name;
  // The bundle's bytes from the site's CA (DER) and the system's bundle.
  std::function<std::string(const std::string& ca, const std::string& system)> bundle;
  int first_code;    // the first request's curl code (0: answered)
  int later_code;    // a later request's
  bool decoded;      // the site's CA decoded at the handshake (read lazily)
  bool whole_loads;  // OpenSSL's loading of the whole file succeeds
};

void PrintTo(const BundleCase& c, std::ostream* os) { *os << c.name; }

class TlsTrustStoreTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    QuorApi::GlobalInit();
    site_ = new FakeSite;
    site_->Route("GET", "/test/echo", [](const FakeRequest&, httplib::Response& res) {
      FakeSite::ReplyJson(res, R"({"code":0})");
    });
    ca_der_ = new std::string(SiteCaDer(site_->CaFile()));
    system_ = new std::string(testutil::ReadFileText(kSystemBundle));
  }
  static void TearDownTestSuite() {
    delete site_;
    site_ = nullptr;
    delete ca_der_;
    delete system_;
  }
  void SetUp() override { site_->ClearRequests(); }
  void TearDown() override { Singleton<Profile>::Destroy(); }

  // Trusts the bundle at path from now on.
  static void Trust(const std::string& path) {
    ServerSettings settings = testutil::SettingsFor(*site_);
    settings.ca_bundle = path;
    ServerSettings::SetCurrent(settings);
  }
  std::string WriteBundle(const std::string& name, const std::string& bytes) {
    const std::string path = (home_.Home() + "/").toStdString() + name + ".pem";
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string Get() {
    QuorApi api;
    return api.GetText(site_->HttpsUrl("/test/echo"), ParamMap(), false);
  }

  static FakeSite* site_;
  static std::string* ca_der_;
  static std::string* system_;
  testutil::ScopedDataHome home_;
  testutil::ScopedSiteSettings settings_{*site_};
  testutil::ScopedLogFile log_;
};
FakeSite* TlsTrustStoreTest::site_ = nullptr;
std::string* TlsTrustStoreTest::ca_der_ = nullptr;
std::string* TlsTrustStoreTest::system_ = nullptr;

class TrustedBundleTest : public TlsTrustStoreTest,
                          public ::testing::WithParamInterface<BundleCase> {};

TEST_P(TrustedBundleTest, TrustsWhatTheWholeFileTrusts) {
  const BundleCase c = GetParam();
  const std::string text = c.bundle(*ca_der_, *system_);
  const std::string path = WriteBundle(c.name, text);
  // A bundle read lazily has the certificates that share a name decoded
  // when its store is made.
  std::unique_ptr<LazyCaBundle> lazy;
  const int with_the_store = LazyCaBundle::FromText(text, &lazy) == LazyCaBundle::Read::kIndexed
                                 ? CertificatesSharingAName(text)
                                 : 0;
  {
    X509_STORE* whole = X509_STORE_new();
    EXPECT_EQ(X509_STORE_load_file(whole, path.c_str()) == 1, c.whole_loads);
    X509_STORE_free(whole);
  }
  Trust(path);
  const int decoded = TlsTrustStore::DecodedCountForTesting();
  EXPECT_EQ(Get(), c.first_code ? Reply(c.first_code) : kAnswer);
  const int decoded_by_handshake =
      TlsTrustStore::DecodedCountForTesting() - decoded - with_the_store;
  if (c.decoded) {
    // The site's CA; not the system's 144 certificates.
    EXPECT_GE(decoded_by_handshake, 1);
    EXPECT_LE(decoded_by_handshake, 3);
  } else {
    EXPECT_EQ(decoded_by_handshake, 0);
  }
  EXPECT_EQ(Get(), c.later_code ? Reply(c.later_code) : kAnswer);
  const bool refused = c.later_code == CURLE_SSL_CACERT_BADFILE;
  EXPECT_EQ(log_.Contains("error setting certificate file: " + path), refused);
  EXPECT_EQ(site_->RequestsTo("/test/echo").size(), c.later_code ? 0u : 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Bundles, TrustedBundleTest,
    ::testing::Values(
        BundleCase{"SiteCaAfterTheSystems",
                   [](const std::string& ca, const std::string& system) {
                     return system + testutil::PemBlock("CERTIFICATE", ca);
                   },
                   0, 0, true, true},
        BundleCase{"SiteCaAmongNotesWithCrLf",
                   [](const std::string& ca, const std::string& system) {
                     std::string pem = testutil::PemBlock("CERTIFICATE", ca);
                     for (size_t at = pem.find('\n'); at != std::string::npos;
                          at = pem.find('\n', at + 2))
                       pem.replace(at, 1, "\r\n");
                     return "# the site\n" + pem + "# the system\n" + system;
                   },
                   0, 0, true, true},
        BundleCase{"WithoutTheSiteCa",
                   [](const std::string&, const std::string& system) { return system; },
                   CURLE_PEER_FAILED_VERIFICATION, CURLE_PEER_FAILED_VERIFICATION, false, true},
        BundleCase{"SiteCaBase64Damaged",
                   [](const std::string& ca, const std::string& system) {
                     std::string pem = testutil::PemBlock("CERTIFICATE", ca);
                     pem[pem.find('\n') + 20] = '*';
                     return system + pem;
                   },
                   CURLE_SSL_CACERT_BADFILE, CURLE_SSL_CACERT_BADFILE, false, false},
        BundleCase{"SiteCaDerDamaged",
                   [](const std::string& ca, const std::string& system) {
                     std::string der = ca;
                     der[4] = '\x31';  // tbsCertificate is no SEQUENCE
                     return system + testutil::PemBlock("CERTIFICATE", der);
                   },
                   CURLE_SSL_CACERT_BADFILE, CURLE_SSL_CACERT_BADFILE, false, false},
        // Sound lengths and tags: only decoding finds the fault, when the
        // handshake asks for the CA; that handshake fails, and the file is
        // then loaded whole, which fails as it always did.
        BundleCase{"SiteCaDamagedInsideAName",
                   [](const std::string& ca, const std::string& system) {
                     return system + testutil::PemBlock("CERTIFICATE", IssuerOfAnOddBmpString(ca));
                   },
                   CURLE_PEER_FAILED_VERIFICATION, CURLE_SSL_CACERT_BADFILE, true, false},
        // OpenSSL writes a certificate without trust settings as its DER.
        BundleCase{"SiteCaAsTrustedCertificate",
                   [](const std::string& ca, const std::string& system) {
                     return system + testutil::PemBlock("TRUSTED CERTIFICATE", ca);
                   },
                   0, 0, false, true},
        BundleCase{"APublicKeyBlockAmongThem",
                   [](const std::string& ca, const std::string& system) {
                     const unsigned char* p = reinterpret_cast<const unsigned char*>(ca.data());
                     X509* x = d2i_X509(nullptr, &p, static_cast<long>(ca.size()));
                     unsigned char* key = nullptr;
                     const int n = i2d_PUBKEY(X509_get0_pubkey(x), &key);
                     const std::string der(reinterpret_cast<char*>(key), static_cast<size_t>(n));
                     OPENSSL_free(key);
                     X509_free(x);
                     return testutil::PemBlock("PUBLIC KEY", der) + system +
                            testutil::PemBlock("CERTIFICATE", ca);
                   },
                   0, 0, false, true},
        BundleCase{"Empty", [](const std::string&, const std::string&) { return std::string(); },
                   CURLE_SSL_CACERT_BADFILE, CURLE_SSL_CACERT_BADFILE, false, false},
        BundleCase{"NoCertificate",
                   [](const std::string&, const std::string&) {
                     return std::string("# nothing here\n");
                   },
                   CURLE_SSL_CACERT_BADFILE, CURLE_SSL_CACERT_BADFILE, false, false}),
    [](const ::testing::TestParamInfo<BundleCase>& info) { return std::string(info.param.name); });

struct UnusablePath {
  const char* name;
  std::function<std::string(const QString& home)> path;
};

void PrintTo(const UnusablePath& c, std::ostream* os) { *os << c.name; }

class UnusableBundleTest : public TlsTrustStoreTest,
                           public ::testing::WithParamInterface<UnusablePath> {};

TEST_P(UnusableBundleTest, FailsTheRequestAndIsLogged) {
  const std::string path = GetParam().path(home_.Home());
  Trust(path);
  EXPECT_EQ(Get(), Reply(CURLE_SSL_CACERT_BADFILE));
  EXPECT_TRUE(log_.Contains("error setting certificate file: " + path));
  EXPECT_TRUE(site_->RequestsTo("/test/echo").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Paths, UnusableBundleTest,
    ::testing::Values(
        UnusablePath{"Missing",
                     [](const QString& home) { return (home + "/missing.pem").toStdString(); }},
        UnusablePath{"AFolder", [](const QString& home) { return home.toStdString(); }},
        UnusablePath{"OverTheSizeBound",
                     [](const QString& home) {
                       const std::string path = (home + "/huge.pem").toStdString();
                       std::ofstream out(path, std::ios::binary);
                       out << testutil::ReadFileText(kSystemBundle);
                       const std::string notes(1 << 20, '#');
                       for (int i = 0; i < 17; ++i) out << notes << "\n";
                       return path;
                     }}),
    [](const ::testing::TestParamInfo<UnusablePath>& info) { return std::string(info.param.name); });

// Eight threads make their first request at once with a store no handshake
// has used yet: every one is answered, and the site's CA is decoded once
// (besides the certificates that share a name, decoded with the store).
TEST_F(TlsTrustStoreTest, HandshakesAtOnceOnAFreshStoreDecodeTheCaOnce) {
  Trust(WriteBundle("many", *system_ + testutil::PemBlock("CERTIFICATE", *ca_der_)));
  const int decoded = TlsTrustStore::DecodedCountForTesting();
  const int loads = TlsTrustStore::LoadCountForTesting();
  std::atomic<int> answered{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      while (!go) std::this_thread::yield();
      if (Get() == kAnswer) ++answered;
    });
  }
  go = true;
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(answered, 8);
  EXPECT_EQ(TlsTrustStore::DecodedCountForTesting() - decoded, 1 + CertificatesSharingAName(*system_));
  EXPECT_EQ(TlsTrustStore::LoadCountForTesting() - loads, 1);
}

}  // namespace
