// Wire-level tests of the transports, signing and helpers against the
// stand-in site.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "fakesite/FakeSite.h"
#include "foundation/DataDir.h"
#include "foundation/Profile.h"
#include "server/transport/QuorApi.h"
#include "server/ServerTestUtil.h"
#include "server/transport/ServerSettings.h"
#include "support/FakeSiteClient.h"
#include "support/TestUtil.h"

namespace {

// Expected signatures come from the site's own MD5 helper, so they are computed apart from
// QuorApi's signing code.
std::string Md5(const std::string& text) { return FakeSite::Md5Hex(text); }

using servertest::ClosedPort;

// One FakeSite serves the whole suite and is made once in SetUpTestSuite; each test gets its own
// data home and site settings, and its recorded requests are cleared.
class QuorApiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    QuorApi::GlobalInit();
    // The site must exist before any test object is built, because the settings_ member
    // dereferences site_ in its initializer.
    site_ = new FakeSite;
    site_->Route("POST", "/test/echo", [](const FakeRequest&, httplib::Response& res) {
      FakeSite::ReplyJson(res, R"({"code":0})");
    });
    site_->Route("GET", "/test/echo", [](const FakeRequest&, httplib::Response& res) {
      FakeSite::ReplyJson(res, R"({"code":0})");
    });
    // The slow routes sleep 600 ms, well past the 100 ms timeouts the timeout test sets, so the
    // client gives up first.
    site_->Route("GET", "/test/slow", [](const FakeRequest&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(600));
      FakeSite::ReplyJson(res, R"({"code":0})");
    });
    site_->Route("POST", "/test/slow", [](const FakeRequest&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(600));
      FakeSite::ReplyJson(res, R"({"code":0})");
    });
  }
  static void TearDownTestSuite() {
    delete site_;
    site_ = nullptr;
  }
  // Clearing requests makes LastRequestTo and RequestsTo see only this test's traffic on the
  // shared site.
  void SetUp() override { site_->ClearRequests(); }
  void TearDown() override {
    // The timeouts are global to QuorApi, so the 100 ms test values must not reach later tests.
    QuorApi::ResetTimeoutsForTesting();
    Singleton<Profile>::Destroy();  // made by the requests; belongs to this data folder
  }

  FakeSite& site() { return *site_; }

  static FakeSite* site_;
  testutil::ScopedDataHome home_;
  testutil::ScopedSiteSettings settings_{*site_};
};
FakeSite* QuorApiTest::site_ = nullptr;

// GetKey is a signed GET with no parameters of its own; the signer adds appkey and ts, then sign,
// and the query lists them in key order.
TEST_F(QuorApiTest, SignedRequestWithoutParametersCarriesAppkeySignAndTsInThatOrder) {
  QuorApi api;
  api.GetKey();
  FakeRequest req = site().LastRequestTo("/api/login/get_key");
  ASSERT_EQ(req.method, "GET");
  EXPECT_TRUE(req.https);
  ASSERT_EQ(req.params.size(), 3u);
  EXPECT_EQ(req.params[0].first, "appkey");
  EXPECT_EQ(req.params[1].first, "sign");
  EXPECT_EQ(req.params[2].first, "ts");
  EXPECT_EQ(req.Param("appkey"), site().AppKey());
  // The signature is the MD5 of the escaped pairs followed by the secret.
  const std::string text = "appkey=" + site().AppKey() + "&ts=" + req.Param("ts");
  EXPECT_EQ(req.Param("sign"), Md5(text + site().AppSecret()));
  EXPECT_TRUE(req.signature_ok);
}

TEST_F(QuorApiTest, SigningTextOrdersKeysBytewiseAndEscapesValues) {
  // Bytewise order puts "A" (0x41) before every lowercase key, and "access_key" before "aid"
  // because 'c' < 'i'.
  ParamMap params{{"b", "1"}, {"aid", "2"}, {"access_key", "k"}, {"A", "x y"}};
  ParamMap signed_map = QuorApi::Sign(params);
  std::vector<std::string> keys;
  for (const auto& p : signed_map) keys.push_back(p.first);
  EXPECT_EQ(keys, (std::vector<std::string>{"A", "access_key", "aid", "appkey", "b", "sign", "ts"}));
  const ServerSettings s = ServerSettings::Current();
  // The space in "x y" enters the signing text as "x%20y", even though the returned map keeps the
  // raw values.
  const std::string text = "A=x%20y&access_key=k&aid=2&appkey=" + s.app_key + "&b=1&ts=" +
                           signed_map.at("ts") + s.app_secret;
  EXPECT_EQ(signed_map.at("sign"), Md5(text));
}

TEST_F(QuorApiTest, AmpersandIsSignedEscapedButSentRawInAFormBody) {
  QuorApi api;
  std::string reply = api.PostText(site().HttpUrl("/test/echo"), ParamMap{{"q", "x&y"}}, true);
  EXPECT_EQ(reply, R"({"code":0})");
  FakeRequest req = site().LastRequestTo("/test/echo");
  ASSERT_EQ(req.method, "POST");
  EXPECT_TRUE(req.query.empty());
  // Every pair travels in the body and none in the query; the raw "&" in q is followed by the
  // separator before the next pair.
  EXPECT_NE(req.body.find("q=x&y&"), std::string::npos) << req.body;
  EXPECT_EQ(req.body.find("%26"), std::string::npos);
  // Take ts and sign out of the body by hand: the raw "&" splits the value.
  auto value_of = [&](const std::string& key) {
    size_t at = req.body.find(key + "=");
    size_t end = req.body.find('&', at);
    return req.body.substr(at + key.size() + 1, end == std::string::npos ? end : end - at - key.size() - 1);
  };
  // The signature covers the escaped "x%26y", so the signed text differs from the body that is
  // sent.
  const std::string text =
      "appkey=" + site().AppKey() + "&q=x%26y&ts=" + value_of("ts") + site().AppSecret();
  EXPECT_EQ(value_of("sign"), Md5(text));
}

TEST_F(QuorApiTest, EmptyUnsignedMapGivesTheBareAddress) {
  QuorApi api;
  // An unsigned empty map adds no "?" to the address.
  EXPECT_EQ(api.BuildUrl("http://h/p", ParamMap(), false), "http://h/p");
  api.GetText(site().HttpUrl("/test/echo"), ParamMap(), false);
  FakeRequest req = site().LastRequestTo("/test/echo");
  EXPECT_EQ(req.method, "GET");
  EXPECT_TRUE(req.query.empty());
  EXPECT_TRUE(req.params.empty());
  // A query's values are escaped, keys are not.
  EXPECT_EQ(api.BuildUrl("http://h/p", ParamMap{{"k", "a b&c/ü"}}, false),
            "http://h/p?k=a%20b%26c%2F%C3%BC");
}

TEST_F(QuorApiTest, RefusedConnectionYieldsTheFailureTexts) {
  // ClosedPort gives a loopback port with no listener, so each call fails on connect; the text
  // methods wrap the error code as "{ \"code\":N}", while GetRaw returns the code as a number with
  // an empty body.
  const std::string url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x";
  QuorApi get;
  EXPECT_EQ(get.GetText(url, ParamMap{{"a", "1"}}, true), "{ \"code\":7}");
  QuorApi post;
  EXPECT_EQ(post.PostText(url, ParamMap{{"a", "1"}}, false), "{ \"code\":7}");
  QuorApi raw;
  RawReply reply = raw.GetRaw(url, ParamMap(), false);
  EXPECT_EQ(reply.code, 7);
  EXPECT_TRUE(reply.body.empty());
}

TEST_F(QuorApiTest, TimeOutsYieldCode28ThroughTheSeam) {
  // Both timeouts are cut to 100 ms, so GET and POST each time out with code 28 before the 600 ms
  // route answers.
  QuorApi::SetTimeoutsForTesting(std::chrono::milliseconds(100), std::chrono::milliseconds(100));
  QuorApi get;
  EXPECT_EQ(get.GetText(site().HttpUrl("/test/slow"), ParamMap(), false), "{ \"code\":28}");
  QuorApi post;
  EXPECT_EQ(post.PostText(site().HttpUrl("/test/slow"), ParamMap{{"a", "b"}}, false),
            "{ \"code\":28}");
}

TEST_F(QuorApiTest, TlsIsVerifiedAgainstTheConfiguredCa) {
  // An empty CA bundle lets no certificate verify; the error may surface as 60 or 77, so either is
  // accepted.
  ServerSettings untrusted = testutil::SettingsFor(site());
  untrusted.ca_bundle = (home_.Home() + "/none.pem").toStdString();
  QFile none(QString::fromStdString(untrusted.ca_bundle));
  ASSERT_TRUE(none.open(QIODevice::WriteOnly));
  none.close();
  ServerSettings::SetCurrent(untrusted);
  QuorApi api;
  const std::string reply = api.GetKey();
  EXPECT_TRUE(reply == "{ \"code\":60}" || reply == "{ \"code\":77}") << reply;
  // The TLS handshake fails before any HTTP request is made, so the route never records one.
  EXPECT_TRUE(site().RequestsTo("/api/login/get_key").empty());
}

// The device id is the statistics server's reply body: line breaks in it
// must not start headers of their own.
TEST_F(QuorApiTest, DeviceIdCannotAddHeaders) {
  QuorApi api;
  // The device id goes into the Kelmo header; its CR and LF are removed, so the rest stays part of
  // that one header value.
  api.PostWithKelmo(site().HttpUrl("/test/echo"), ParamMap{{"a", "1"}}, "dev\r\nX-Injected: 1", false);
  FakeRequest req = site().LastRequestTo("/test/echo");
  ASSERT_EQ(req.method, "POST");
  EXPECT_EQ(req.Header("Kelmo"), "devX-Injected: 1");
  EXPECT_EQ(req.Header("X-Injected"), "");
  // With signing off, the body holds just the given pair.
  EXPECT_EQ(req.body, "a=1");
}

TEST_F(QuorApiTest, EscapeSpecialCharsEscapesExactlyEightCharacters) {
  // Only these eight characters are escaped, each as "%" and two uppercase hex digits.
  EXPECT_EQ(QuorApi::EscapeSpecialChars(" #%&+/=?"), "%20%23%25%26%2B%2F%3D%3F");
  // Everything else passes through unchanged, including punctuation, non-ASCII bytes and a line
  // feed.
  EXPECT_EQ(QuorApi::EscapeSpecialChars("a-b_c.d~e,f;g:h@ü\n"), "a-b_c.d~e,f;g:h@ü\n");
}

TEST_F(QuorApiTest, JoinParamsKeepsValuesAsTheyAre) {
  // Pairs come out in key order, joined with "&" and "=" with no escaping; an empty map gives an
  // empty string, while JoinEscapedParams escapes the values.
  EXPECT_EQ(QuorApi::JoinParams(ParamMap{{"b", "x y"}, {"a", "1&2"}}), "a=1&2&b=x y");
  EXPECT_EQ(QuorApi::JoinParams(ParamMap()), "");
  EXPECT_EQ(QuorApi::JoinEscapedParams(nullptr, ParamMap{{"b", "x y"}, {"a", "1&2"}}),
            "a=1%262&b=x%20y");
}

// These are the RFC 4648 test vectors: the output is padded with "=" to a multiple of four
// characters.
TEST(Base64Test, EncodesWithPadding) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
               {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
               {"foobar", "Zm9vYmFy"}};
  for (const auto& c : cases) EXPECT_EQ(Base64Encode(std::string(c.in)), c.out) << c.in;
  // The bytes FB FF 00 reach the "+" and "/" of the alphabet; the buffer overload returns the
  // character count, 4, and ends the text with NUL.
  const unsigned char bytes[] = {0xFB, 0xFF, 0x00};
  char out[5];
  EXPECT_EQ(Base64Encode(bytes, 3, out), 4);
  EXPECT_STREQ(out, "+/8A");
}

TEST(LogFileNameTest, PadsTheTimeOfDayWithBlanks) {
  std::tm t{};
  t.tm_year = 2016 - 1900;
  // tm_mon counts from 0, so 2 is March and prints as "03".
  t.tm_mon = 2;
  t.tm_mday = 4;
  t.tm_hour = 5;
  t.tm_min = 6;
  t.tm_sec = 7;
  // Hour, minute and second are padded to two places with a blank rather than a zero, so 5:06:07
  // gives " 5 6 7".
  EXPECT_EQ(QuorApi::LogFileName(123, t), "123_20160304 5 6 7.log");
  t.tm_hour = 15;
  t.tm_min = 16;
  t.tm_sec = 17;
  // Two-digit fields fill their width, and a negative id is printed with its sign.
  EXPECT_EQ(QuorApi::LogFileName(-1, t), "-1_20160304151617.log");
}

// --- RSA ----------------------------------------------------------------------

struct RsaKey {
  EVP_PKEY* key = nullptr;
  std::string public_pem;
  std::string private_pem;
  // A fresh key pair is generated for each RsaKey, and both PEM forms are kept; the key is freed
  // in the destructor.
  explicit RsaKey(unsigned bits) : key(EVP_RSA_gen(bits)) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, key);
    char* data = nullptr;
    long n = BIO_get_mem_data(bio, &data);
    public_pem.assign(data, static_cast<size_t>(n));
    BIO_free(bio);
    bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    n = BIO_get_mem_data(bio, &data);
    private_pem.assign(data, static_cast<size_t>(n));
    BIO_free(bio);
  }
  ~RsaKey() { EVP_PKEY_free(key); }

  // Base64-decodes and decrypts block by block.
  std::string Decrypt(const std::string& text) const {
    // Decoded bytes never exceed three quarters of the text length.
    std::string cipher(text.size() / 4 * 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(&cipher[0]),
                            reinterpret_cast<const unsigned char*>(text.data()),
                            static_cast<int>(text.size()));
    // EVP_DecodeBlock counts "=" padding as zero bytes, so 172 characters decode to 129 bytes; the
    // loop takes whole blocks only, so the extra byte is never read.
    cipher.resize(static_cast<size_t>(n));  // 128-byte blocks need no padding
    std::string plain;
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key, nullptr);
    EVP_PKEY_decrypt_init(ctx);
    EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING);
    // The block is the modulus size in bytes: 128 for a 1024-bit key.
    const size_t block = static_cast<size_t>(EVP_PKEY_get_size(key));
    for (size_t at = 0; at + block <= cipher.size(); at += block) {
      std::string out(block, '\0');
      size_t length = block;
      if (EVP_PKEY_decrypt(ctx, reinterpret_cast<unsigned char*>(&out[0]), &length,
                           reinterpret_cast<const unsigned char*>(cipher.data()) + at, block) <= 0)
        return "<decrypt failed>";
      plain.append(out.data(), length);
    }
    EVP_PKEY_CTX_free(ctx);
    return plain;
  }
};

// PKCS#1 v1.5 padding takes 11 bytes of each 128-byte block, leaving 117 for text: 117 bytes fit
// one block, 118 need two, 234 fill two, and 235 need three; the joined cipher of 128, 256 or 384
// bytes encodes to 172, 344 or 512 characters.
TEST(RsaEncryptTest, ChunksAtTheBlockSizeMinusEleven) {
  RsaKey key(1024);
  struct Case {
    size_t length;
    size_t text_length;
  } cases[] = {{1, 172}, {117, 172}, {118, 344}, {234, 344}, {235, 512}};
  for (const auto& c : cases) {
    std::string plain(c.length, 'p');
    // A repeating a-z pattern means chunks joined in the wrong order would fail the decrypt
    // comparison.
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<char>('a' + i % 26);
    const std::string text = QuorApi::RsaEncrypt(key.public_pem, plain);
    EXPECT_EQ(text.size(), c.text_length) << c.length;
    EXPECT_EQ(key.Decrypt(text), plain) << c.length;
  }
  // An empty text gives an empty result, not a block of padding alone.
  EXPECT_EQ(QuorApi::RsaEncrypt(key.public_pem, ""), "");
}

TEST(RsaEncryptTest, AnythingButAPublicKeyGivesAnEmptyText) {
  testutil::ScopedLogFile log;
  RsaKey key(1024);
  // A private key, an empty string and a malformed public key all give an empty text, and the
  // shared message is logged.
  EXPECT_EQ(QuorApi::RsaEncrypt(key.private_pem, "secret"), "");
  EXPECT_EQ(QuorApi::RsaEncrypt("", "secret"), "");
  EXPECT_EQ(QuorApi::RsaEncrypt("-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n", "x"), "");
  EXPECT_TRUE(log.Contains("RSA pubkey is empty!"));
}

// A key whose block is exactly the padding (an 88-bit modulus) leaves no room
// for any byte of the text: it must fail, not encrypt empty chunks forever.
TEST(RsaEncryptTest, KeyTooSmallForTheTextGivesAnEmptyText) {
  testutil::ScopedLogFile log;
  const std::string tiny_key =
      "-----BEGIN PUBLIC KEY-----\n"
      "MCcwDQYJKoZIhvcNAQEBBQADFgAwEwIMAMOh8OHSw7Sllod5AgMBAAE=\n"
      "-----END PUBLIC KEY-----\n";
  EXPECT_EQ(QuorApi::RsaEncrypt(tiny_key, "hash+password"), "");
  // This failure is logged as an encrypt error, apart from the key parse message.
  EXPECT_TRUE(log.Contains("RSA encrypt error!"));
}

TEST(MaskSecretsTest, HidesKeyValuesInReplies) {
  // The refresh_token pair has blanks around its colon, so masking must not depend on the exact
  // spacing.
  const std::string reply = R"({"code":0,"access_key":"0123456789abcdef","mid":5, "refresh_token" : "feedfacecafe"})";
  const std::string masked = QuorApi::MaskSecrets(reply);
  EXPECT_EQ(masked.find("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(masked.find("feedfacecafe"), std::string::npos);
  // The first four characters stay and each remaining one becomes "*": 16 characters give 4 plus
  // 12 stars.
  EXPECT_NE(masked.find("\"access_key\":\"0123************\""), std::string::npos) << masked;
  // Fields that are not keys pass through unchanged.
  EXPECT_NE(masked.find("\"mid\":5"), std::string::npos);
  // A three-character key is starred in full, with nothing of its start shown.
  EXPECT_EQ(QuorApi::MaskKey("abc"), "***");
}

}  // namespace
