// The lazily read CA bundle: the DER walker on sound and broken input, the
// PEM reader against OpenSSL's own, and a store that decodes certificates
// when asked, compared with one that loaded the whole file.
#include <gtest/gtest.h>

#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/transport/LazyCaBundle.h"
#include "support/TestUtil.h"

namespace {

// Several tests read this system bundle and expect more than 50 certificates in it.
constexpr const char kSystemBundle[] = "/etc/ssl/certs/ca-certificates.crt";


// DER element of tag around content, lengths in their shortest form.
std::string Der(unsigned char tag, const std::string& content) {
  // Short form when the content is under 0x80 bytes. Otherwise the size's big-endian bytes follow
  // 0x80 ORed with their count: 300 bytes becomes 0x82 0x01 0x2C.
  std::string out(1, static_cast<char>(tag));
  const size_t n = content.size();
  if (n < 0x80) {
    out += static_cast<char>(n);
  } else {
    std::string bytes;
    // Each step puts the lowest byte of v in front and shifts it away, so no leading zero byte is
    // ever written.
    for (size_t v = n; v; v >>= 8) bytes.insert(bytes.begin(), static_cast<char>(v & 0xFF));
    out += static_cast<char>(0x80 | bytes.size());
    out += bytes;
  }
  return out + content;
}

const std::string kOidRsa = Der(0x06, "\x2A\x86\x48\x86\xF7\x0D\x01\x01\x01");
const std::string kOidCn = Der(0x06, "\x55\x04\x03");

// A Name holding one common-name attribute: SEQUENCE, SET, SEQUENCE of the kOidCn identifier and a
// UTF8String.
std::string Name(const std::string& common_name) {
  return Der(0x30, Der(0x31, Der(0x30, kOidCn + Der(0x0C, common_name))));
}

// The fields of a small certificate, each as its DER element.
struct CertificateParts {
  // version is the [0] context-tagged INTEGER and extensions the [3] one, the two fields the tests
  // drop as optional. validity pairs a UTCTime with a GeneralizedTime.
  std::string version = Der(0xA0, Der(0x02, std::string(1, '\x02')));
  std::string serial = Der(0x02, "\x01\x23");
  std::string algorithm = Der(0x30, kOidRsa + Der(0x05, ""));
  std::string issuer = Name("issuer");
  std::string validity = Der(0x30, Der(0x17, "250101000000Z") + Der(0x18, "20991231000000Z"));
  std::string subject = Name("the subject");
  std::string key = Der(0x30, Der(0x30, kOidRsa + Der(0x05, "")) +
                                  Der(0x03, std::string("\x00\x30\x00", 3)));
  std::string extensions = Der(
      0xA3, Der(0x30, Der(0x30, Der(0x06, "\x55\x1D\x13") + Der(0x01, "\xFF") +
                                    Der(0x04, Der(0x30, Der(0x01, "\xFF"))))));
  std::string signature_algorithm = Der(0x30, kOidRsa + Der(0x05, ""));
  std::string signature = Der(0x03, std::string("\x00\x01\x02\x03", 4));

  // Tbs joins the fields in certificate order; clearing a field leaves it out of the output
  // entirely.
  std::string Tbs() const {
    return Der(0x30, version + serial + algorithm + issuer + validity + subject + key + extensions);
  }
  std::string Build() const { return Der(0x30, Tbs() + signature_algorithm + signature); }
};

// The wrapper checks that the reported offset and length stay inside der before the subject bytes
// are copied; the subject out-parameter is optional.
bool SubjectOf(const std::string& der, std::string* subject = nullptr) {
  size_t offset = 0, length = 0;
  if (!LazyCaBundle::SubjectOf(reinterpret_cast<const unsigned char*>(der.data()), der.size(),
                               &offset, &length))
    return false;
  EXPECT_LE(offset + length, der.size());
  if (subject) *subject = der.substr(offset, length);
  return true;
}

TEST(LazyCaBundleDerTest, TheSubjectOfASoundCertificateIsFound) {
  CertificateParts parts;
  std::string subject;
  ASSERT_TRUE(SubjectOf(parts.Build(), &subject));
  EXPECT_EQ(subject, parts.subject);
  // Without the optional fields.
  parts.version.clear();
  parts.extensions.clear();
  ASSERT_TRUE(SubjectOf(parts.Build(), &subject));
  EXPECT_EQ(subject, parts.subject);
  // Long-form lengths (a subject of 300 bytes).
  parts.subject = Name(std::string(300, 'x'));
  ASSERT_TRUE(SubjectOf(parts.Build(), &subject));
  EXPECT_EQ(subject, parts.subject);
}

struct BrokenDer {
  const char* name;
  std::function<std::string()> make;
};

// PrintTo lets gtest print a failing case by its name instead of its bytes.
void PrintTo(const BrokenDer& c, std::ostream* os) { *os << c.name; }

// Sound is built fresh on each call from the default parts, so each test case can derive its
// broken input from it.
std::string Sound() { return CertificateParts().Build(); }

class LazyCaBundleBrokenDerTest : public ::testing::TestWithParam<BrokenDer> {};

TEST_P(LazyCaBundleBrokenDerTest, IsRefused) {
  const std::string der = GetParam().make();
  EXPECT_FALSE(SubjectOf(der));
  // Every shorter piece too (but a sound certificate), without reading past it.
  for (size_t n = 0; n < der.size(); ++n) {
    const std::string piece = der.substr(0, n);
    // For TrailingByte the prefix one byte shorter is the sound certificate itself, which must be
    // accepted, so it is skipped.
    if (piece == Sound()) continue;
    std::unique_ptr<unsigned char[]> exact(new unsigned char[n ? n : 1]);
    std::copy(piece.begin(), piece.end(), exact.get());
    size_t offset = 0, length = 0;
    EXPECT_FALSE(LazyCaBundle::SubjectOf(exact.get(), n, &offset, &length)) << n;
  }
}

// The sound certificate with its outer length bytes replaced.
std::string WithOuterLength(const std::string& length_bytes) {
  const std::string sound = Sound();
  const unsigned char first = static_cast<unsigned char>(sound[1]);
  // header counts the tag and length bytes. A second byte of 0x81 means 2 + 1 = 3, and a
  // short-form length means 2.
  const size_t header = first & 0x80 ? 2 + (first & 0x7F) : 2;
  return std::string("\x30", 1) + length_bytes + sound.substr(header);
}

INSTANTIATE_TEST_SUITE_P(
    Der, LazyCaBundleBrokenDerTest,
    ::testing::Values(
        BrokenDer{"Empty", [] { return std::string(); }},
        BrokenDer{"TagOnly", [] { return std::string("\x30", 1); }},
        BrokenDer{"Truncated", [] { const std::string s = Sound(); return s.substr(0, s.size() - 1); }},
        BrokenDer{"TrailingByte", [] { return Sound() + std::string(1, '\0'); }},
        BrokenDer{"LengthPastTheEnd",
                  [] { return std::string("\x30\x84\x7F\xFF\xFF\xFF", 6) + Sound(); }},
        BrokenDer{"IndefiniteLength",
                  [] { return WithOuterLength(std::string("\x80", 1)) + std::string(2, '\0'); }},
        BrokenDer{"LongFormNotShortest",
                  [] {
                    const std::string s = Sound();
                    // 0x82 0x00 and then the sound certificate's third byte: a two-byte length
                    // whose first byte is zero, so it is not the shortest form.
                    return WithOuterLength(std::string("\x82\x00", 2) + s[2]);
                  }},
        BrokenDer{"LongFormOfFiveBytes",
                  [] {
                    const std::string s = Sound();
                    // A length of five bytes, the first four zero, followed by the same byte as
                    // the case above.
                    return WithOuterLength(std::string("\x85\x00\x00\x00\x00", 5) + s[2]);
                  }},
        BrokenDer{"ShortFormInLongForm",
                  [] {
                    CertificateParts parts;
                    // "81 05" for a length that fits "05".
                    parts.serial = std::string("\x02\x81\x05\x01\x02\x03\x04\x05", 8);
                    return parts.Build();
                  }},
        BrokenDer{"InnerLengthPastItsParent",
                  [] {
                    CertificateParts parts;
                    // The subject's own length byte is raised by 40, so the subject claims 40
                    // bytes more than it holds.
                    parts.subject[1] = static_cast<char>(parts.subject[1] + 40);
                    return parts.Build();
                  }},
        BrokenDer{"HighTagNumber",
                  [] {
                    CertificateParts parts;
                    // 0xBF has all five low tag bits set, the high-tag-number form, followed by
                    // 0x1F and a zero length.
                    parts.extensions = std::string("\xBF\x1F\x00", 3);
                    return parts.Build();
                  }},
        BrokenDer{"NestedTooDeep",
                  [] {
                    CertificateParts parts;
                    std::string deep = Der(0x05, "");
                    // The NULL ends up 64 SEQUENCEs deep inside the algorithm field, to exceed the
                    // walker's nesting limit.
                    for (int i = 0; i < 64; ++i) deep = Der(0x30, deep);
                    parts.algorithm = Der(0x30, kOidRsa + deep);
                    return parts.Build();
                  }},
        BrokenDer{"NoSubject",
                  [] {
                    CertificateParts parts;
                    parts.subject.clear();
                    return parts.Build();
                  }},
        BrokenDer{"FieldOfTheWrongKind",
                  [] {
                    CertificateParts parts;
                    // validity's second time is replaced by an INTEGER, so the walker must check
                    // the kind of each field and not only its lengths.
                    parts.validity = Der(0x30, Der(0x17, "250101000000Z") + Der(0x02, "\x01"));
                    return parts.Build();
                  }},
        BrokenDer{"FieldAfterTheExtensions",
                  [] {
                    CertificateParts parts;
                    parts.extensions += Der(0x02, "\x01");
                    return parts.Build();
                  }},
        BrokenDer{"PaddedSerial",
                  [] {
                    CertificateParts parts;
                    // An INTEGER whose first byte is a zero that its next byte does not need is
                    // not the minimal DER encoding.
                    parts.serial = Der(0x02, std::string("\x00\x01", 2));
                    return parts.Build();
                  }},
        BrokenDer{"SignatureWithEightUnusedBits",
                  [] {
                    CertificateParts parts;
                    // The first byte of a BIT STRING counts its unused bits, and DER allows only 0
                    // to 7.
                    parts.signature = Der(0x03, std::string("\x08\x01", 2));
                    return parts.Build();
                  }},
        BrokenDer{"ObjectIdentifierCutOff",
                  [] {
                    CertificateParts parts;
                    // The identifier ends partway through a multi-byte component (the byte 0x86
                    // has its continuation bit set).
                    parts.algorithm = Der(0x30, Der(0x06, "\x2A\x86"));
                    return parts.Build();
                  }},
        BrokenDer{"NameValueOfAContextTag",
                  [] {
                    CertificateParts parts;
                    parts.subject = Der(0x30, Der(0x31, Der(0x30, kOidCn + Der(0x80, "x"))));
                    return parts.Build();
                  }}),
    [](const ::testing::TestParamInfo<BrokenDer>& info) { return std::string(info.param.name); });

// The certificates of a PEM text as OpenSSL's own reader finds them (DER),
// or false when that reader refuses the text.
bool OpenSslReads(const std::string& text, std::vector<std::string>* ders) {
  // The BIO is freed right after the read, since the whole text has been read into infos by then.
  // On failure ders is left untouched.
  BIO* bio = BIO_new_mem_buf(text.data(), static_cast<int>(text.size()));
  STACK_OF(X509_INFO)* infos = PEM_X509_INFO_read_bio(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  if (!infos) return false;
  ders->clear();
  for (int i = 0; i < sk_X509_INFO_num(infos); ++i) {
    X509* x = sk_X509_INFO_value(infos, i)->x509;
    // Entries with no certificate, such as a CRL, are skipped.
    if (!x) continue;
    unsigned char* der = nullptr;
    const int n = i2d_X509(x, &der);
    ders->emplace_back(reinterpret_cast<char*>(der), static_cast<size_t>(n));
    OPENSSL_free(der);
  }
  sk_X509_INFO_pop_free(infos, X509_INFO_free);
  return true;
}

TEST(LazyCaBundleDerTest, EverySystemCertificateIsWalkedToItsSubject) {
  const std::string text = testutil::ReadFileText(kSystemBundle);
  std::vector<std::string> ders;
  ASSERT_TRUE(OpenSslReads(text, &ders));
  // The check that there are more than 50 certificates keeps the walk from passing on a bundle
  // that is nearly empty.
  ASSERT_GT(ders.size(), 50u);
  for (const std::string& der : ders) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
    X509* x = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
    ASSERT_NE(x, nullptr);
    unsigned char* name = nullptr;
    const int n = i2d_X509_NAME(X509_get_subject_name(x), &name);
    std::string subject;
    EXPECT_TRUE(SubjectOf(der, &subject));
    // The walker's subject bytes must equal OpenSSL's DER encoding of the subject name.
    EXPECT_EQ(subject, std::string(reinterpret_cast<char*>(name), static_cast<size_t>(n)));
    OPENSSL_free(name);
    X509_free(x);
  }
}

// ---- PEM --------------------------------------------------------------------

// A real certificate: the index-th of the system's bundle (DER).
std::string SystemCertificate(size_t index) {
  // The bundle is read once, on first use, and the vector is never freed; at throws when index is
  // past its end.
  static const std::vector<std::string>* ders = [] {
    auto* all = new std::vector<std::string>;
    OpenSslReads(testutil::ReadFileText(kSystemBundle), all);
    return all;
  }();
  return ders->at(index);
}

// Only the first occurrence of from is replaced; text comes back unchanged when from is absent.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

struct PemCase {
  const char* name;
  std::function<std::string()> text;
  LazyCaBundle::Read read;
  // When read is kIndexed, certificates holds the expected count; 0 skips that check and relies
  // only on the comparison with OpenSSL.
  size_t certificates;  // when indexed (0: as many as OpenSSL reads)
};

void PrintTo(const PemCase& c, std::ostream* os) { *os << c.name; }

class LazyCaBundlePemTest : public ::testing::TestWithParam<PemCase> {};

// Whatever the reader indexes, OpenSSL's reader reads as the same
// certificates; whatever else it is given, it leaves to OpenSSL.
TEST_P(LazyCaBundlePemTest, IndexesOnlyWhatOpenSslReadsTheSame) {
  const PemCase c = GetParam();
  const std::string text = c.text();
  std::unique_ptr<LazyCaBundle> bundle;
  // FromText fills bundle only when it returns kIndexed, so every other result must leave it null.
  ASSERT_EQ(LazyCaBundle::FromText(text, &bundle), c.read);
  if (c.read != LazyCaBundle::Read::kIndexed) {
    EXPECT_EQ(bundle, nullptr);
    return;
  }
  ASSERT_NE(bundle, nullptr);
  std::vector<std::string> ders;
  ASSERT_TRUE(OpenSslReads(text, &ders));
  // The indexed count must match OpenSSL's, so the reader indexes neither more nor fewer
  // certificates than OpenSSL reads.
  EXPECT_EQ(bundle->size(), ders.size());
  if (c.certificates) {
    EXPECT_EQ(ders.size(), c.certificates);
  }
}

// Comment lines and a blank line of the kind found between blocks of a system bundle.
const char kNotes[] = "# Issuer: someone\n# Serial: 12\n\n";

INSTANTIATE_TEST_SUITE_P(
    Pem, LazyCaBundlePemTest,
    ::testing::Values(
        PemCase{"OneCertificate", [] { return testutil::PemBlock("CERTIFICATE", SystemCertificate(0)); },
                LazyCaBundle::Read::kIndexed, 1},
        PemCase{"SeveralWithNotesBetween",
                [] {
                  // Certificate 0 appears twice, and the expected 3 counts both copies.
                  return kNotes + testutil::PemBlock("CERTIFICATE", SystemCertificate(0)) + kNotes +
                         testutil::PemBlock("CERTIFICATE", SystemCertificate(1)) + "\n" +
                         testutil::PemBlock("CERTIFICATE", SystemCertificate(0)) + kNotes;
                },
                LazyCaBundle::Read::kIndexed, 3},
        PemCase{"CrLfLines",
                [] { return Replace(testutil::PemBlock("CERTIFICATE", SystemCertificate(2)), "\n", "\r\n"); },
                LazyCaBundle::Read::kIndexed, 1},
        PemCase{"NoNewLineAtTheEnd",
                [] {
                  std::string text = testutil::PemBlock("CERTIFICATE", SystemCertificate(3));
                  text.pop_back();
                  return text;
                },
                LazyCaBundle::Read::kIndexed, 1},
        PemCase{"WholeSystemBundle", [] { return testutil::ReadFileText(kSystemBundle); },
                LazyCaBundle::Read::kIndexed, 0},
        PemCase{"Empty", [] { return std::string(); }, LazyCaBundle::Read::kNotUnderstood, 0},
        PemCase{"NotesOnly", [] { return std::string(kNotes); },
                LazyCaBundle::Read::kNotUnderstood, 0},
        PemCase{"TrustedCertificate",
                [] {
                  // One block of a kind the reader does not index gives up the whole text, even
                  // though the first block is sound.
                  return testutil::PemBlock("CERTIFICATE", SystemCertificate(0)) +
                         testutil::PemBlock("TRUSTED CERTIFICATE", SystemCertificate(1));
                },
                LazyCaBundle::Read::kNotUnderstood, 0},
        PemCase{"CrlBlock",
                [] { return testutil::PemBlock("CERTIFICATE", SystemCertificate(0)) + testutil::PemBlock("X509 CRL", "\x30"); },
                LazyCaBundle::Read::kNotUnderstood, 0},
        PemCase{"OldCertificateName", [] { return testutil::PemBlock("X509 CERTIFICATE", SystemCertificate(0)); },
                LazyCaBundle::Read::kNotUnderstood, 0},
        PemCase{"BlockWithHeaders",
                [] {
                  // The first "-----\n" ends the BEGIN line, so the header lines go right after
                  // it.
                  return Replace(testutil::PemBlock("CERTIFICATE", SystemCertificate(0)), "-----\n",
                                 "-----\nProc-Type: 4,ENCRYPTED\n\n");
                },
                LazyCaBundle::Read::kNotUnderstood, 0},
        PemCase{"Base64Fault",
                [] {
                  std::string text = testutil::PemBlock("CERTIFICATE", SystemCertificate(0));
                  // text.find('\n') ends the BEGIN line, so the '!' lands ten bytes into the first
                  // body line.
                  text[text.find('\n') + 10] = '!';
                  return text;
                },
                LazyCaBundle::Read::kNotUnderstood, 0},
        PemCase{"Base64CharacterMissing",
                [] {
                  std::string text = testutil::PemBlock("CERTIFICATE", SystemCertificate(0));
                  // Erasing one base64 character leaves the text a character short of the groups
                  // of four that base64 needs.
                  return text.erase(text.find('\n') + 10, 1);
                },
                LazyCaBundle::Read::kNotUnderstood, 0},
        PemCase{"LongLine",
                [] {
                  std::string text = testutil::PemBlock("CERTIFICATE", SystemCertificate(0));
                  // The byte erased lies 65 bytes after the end of the BEGIN line, far into the
                  // body.
                  return text.erase(text.find('\n') + 65, 1);
                },
                LazyCaBundle::Read::kNotUnderstood, 0},
        PemCase{"DerFault",
                [] {
                  std::string der = SystemCertificate(0);
                  // A DER certificate of this size starts with a four-byte header, so index 4 is
                  // that tag; 0x31 makes it a SET instead of a SEQUENCE.
                  der[4] = '\x31';  // tbsCertificate's tag
                  return testutil::PemBlock("CERTIFICATE", der);
                },
                LazyCaBundle::Read::kNotUnderstood, 0},
        PemCase{"EndMissing",
                [] {
                  return Replace(testutil::PemBlock("CERTIFICATE", SystemCertificate(0)),
                                 "-----END CERTIFICATE-----\n", "");
                },
                LazyCaBundle::Read::kNotUnderstood, 0},
        PemCase{"BeginLineWithASpace",
                [] {
                  // Only the second block's BEGIN line gains the leading space, so a sound block
                  // before it does not save the text.
                  return testutil::PemBlock("CERTIFICATE", SystemCertificate(0)) +
                         Replace(testutil::PemBlock("CERTIFICATE", SystemCertificate(1)), "-----BEGIN",
                                 " -----BEGIN");
                },
                LazyCaBundle::Read::kNotUnderstood, 0},
        PemCase{"TooLarge",
                [] {
                  return testutil::PemBlock("CERTIFICATE", SystemCertificate(0)) +
                         std::string(LazyCaBundle::kMaxFileSize, '#');
                },
                LazyCaBundle::Read::kTooLarge, 0}),
    [](const ::testing::TestParamInfo<PemCase>& info) { return std::string(info.param.name); });

// ---- Store --------------------------------------------------------------------

struct StoreFree {
  // The deleter lets unique_ptr free the store with X509_STORE_free.
  void operator()(X509_STORE* store) const { X509_STORE_free(store); }
};
using StorePtr = std::unique_ptr<X509_STORE, StoreFree>;

// The DER of every certificate the store holds with the subject of der.
std::vector<std::string> CertificatesNamedAs(X509_STORE* store, const std::string& der) {
  // der is decoded only to get its subject name. When decoding or context setup fails, the result
  // is empty.
  std::vector<std::string> found;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
  X509* x = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
  X509_STORE_CTX* ctx = X509_STORE_CTX_new();
  if (x && ctx && X509_STORE_CTX_init(ctx, store, nullptr, nullptr) == 1) {
    // Once through the lookup that hands out one object, once for them all.
    X509_OBJECT* one = X509_STORE_CTX_get_obj_by_subject(ctx, X509_LU_X509, X509_get_subject_name(x));
    // Every name asked for belongs to a certificate in the store, so this lookup must return an
    // object.
    EXPECT_NE(one, nullptr);
    X509_OBJECT_free(one);
    STACK_OF(X509)* all = X509_STORE_CTX_get1_certs(ctx, X509_get_subject_name(x));
    for (int i = 0; all && i < sk_X509_num(all); ++i) {
      unsigned char* out = nullptr;
      const int n = i2d_X509(sk_X509_value(all, i), &out);
      found.emplace_back(reinterpret_cast<char*>(out), static_cast<size_t>(n));
      OPENSSL_free(out);
    }
    sk_X509_pop_free(all, X509_free);
  }
  X509_STORE_CTX_free(ctx);
  X509_free(x);
  // The DERs are sorted so that the comparison with another store does not depend on the order
  // each store returns them in.
  std::sort(found.begin(), found.end());
  return found;
}

// Eight threads ask a fresh lazy store for every name of the system's
// bundle at once, each from another starting point: each gets what the
// store that loaded the whole file holds, and every certificate is decoded
// exactly once.
TEST(LazyCaBundleStoreTest, AnswersEveryNameAsTheWholeFileDoesFromManyThreads) {
  const std::string text = testutil::ReadFileText(kSystemBundle);
  std::vector<std::string> ders;
  ASSERT_TRUE(OpenSslReads(text, &ders));
  StorePtr whole(X509_STORE_new());
  ASSERT_EQ(X509_STORE_load_file(whole.get(), kSystemBundle), 1);
  std::vector<std::vector<std::string>> expected;
  // The expected answers come from a store that loaded the whole file with OpenSSL, taken before
  // the lazy store exists.
  for (const std::string& der : ders) expected.push_back(CertificatesNamedAs(whole.get(), der));

  // Certificates whose name another certificate has too: the store holds
  // them from the start.
  size_t sharing_a_name = 0;
  // k is counted when its name gives more than one certificate; Install must put exactly these
  // into the store at once.
  for (size_t k = 0; k < ders.size(); ++k) sharing_a_name += expected[k].size() > 1 ? 1 : 0;

  // The count is global and keeps growing, so it is measured as a difference from here.
  const int decoded_before = LazyCaBundle::DecodedCount();
  std::unique_ptr<LazyCaBundle> bundle;
  ASSERT_EQ(LazyCaBundle::FromFile(kSystemBundle, &bundle), LazyCaBundle::Read::kIndexed);
  ASSERT_EQ(bundle->size(), ders.size());
  StorePtr lazy(X509_STORE_new());
  ASSERT_TRUE(LazyCaBundle::Install(std::move(bundle), lazy.get()));
  EXPECT_EQ(sk_X509_OBJECT_num(X509_STORE_get0_objects(lazy.get())),
            static_cast<int>(sharing_a_name));
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (size_t t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (size_t i = 0; i < ders.size(); ++i) {
        // Thread t starts t eighths into the list and wraps around. With 144 certificates, thread
        // 3 starts at 54 and walks 54 to 143, then 0 to 53.
        const size_t k = (i + t * ders.size() / 8) % ders.size();
        if (CertificatesNamedAs(lazy.get(), ders[k]) != expected[k]) ++mismatches;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(mismatches, 0);
  // Eight threads ask for every name, yet each certificate is decoded exactly once in total.
  EXPECT_EQ(LazyCaBundle::DecodedCount() - decoded_before, static_cast<int>(ders.size()));
  // Once every name has been asked for, the lazy store holds as many objects as the store that
  // loaded the whole file.
  EXPECT_EQ(sk_X509_OBJECT_num(X509_STORE_get0_objects(lazy.get())),
            sk_X509_OBJECT_num(X509_STORE_get0_objects(whole.get())));
}

TEST(LazyCaBundleStoreTest, DecodesOnlyTheCertificatesOfTheNameAskedFor) {
  const std::string first = SystemCertificate(0);
  const std::string second = SystemCertificate(1);
  std::unique_ptr<LazyCaBundle> bundle;
  ASSERT_EQ(LazyCaBundle::FromText(testutil::PemBlock("CERTIFICATE", first) + testutil::PemBlock("CERTIFICATE", second) +
                                       testutil::PemBlock("CERTIFICATE", first),
                                   &bundle),
            LazyCaBundle::Read::kIndexed);
  StorePtr store(X509_STORE_new());
  ASSERT_TRUE(LazyCaBundle::Install(std::move(bundle), store.get()));
  const int before = LazyCaBundle::DecodedCount();
  // The first one twice in the file: both copies decoded, one kept.
  EXPECT_EQ(CertificatesNamedAs(store.get(), first), std::vector<std::string>{first});
  EXPECT_EQ(LazyCaBundle::DecodedCount() - before, 2);
  // A second lookup of the same name decodes nothing more.
  EXPECT_EQ(CertificatesNamedAs(store.get(), first), std::vector<std::string>{first});
  EXPECT_EQ(LazyCaBundle::DecodedCount() - before, 2);
  EXPECT_EQ(sk_X509_OBJECT_num(X509_STORE_get0_objects(store.get())), 1);
}

// A self-signed certificate (DER) with its own new key and the common name
// given.
std::string SelfSigned(const std::string& common_name) {
  // A new P-256 key on each call, so two calls with the same common name give different
  // certificates. Version 2 is X.509 v3, with a serial of 1 and validity from now to an hour
  // later.
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* x = X509_new();
  std::string der;
  if (key && x) {
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    X509_gmtime_adj(X509_getm_notBefore(x), 0);
    X509_gmtime_adj(X509_getm_notAfter(x), 3600);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(common_name.c_str()), -1, -1, 0);
    // The issuer is the subject's own name, and the certificate is signed with its own key, making
    // it self-signed.
    X509_set_issuer_name(x, name);
    X509_set_pubkey(x, key);
    // On any failure der stays empty, which the caller checks.
    if (X509_sign(x, key, EVP_sha256()) > 0) {
      unsigned char* out = nullptr;
      const int n = i2d_X509(x, &out);
      if (n > 0) der.assign(reinterpret_cast<char*>(out), static_cast<size_t>(n));
      OPENSSL_free(out);
    }
  }
  X509_free(x);
  EVP_PKEY_free(key);
  return der;
}

// Two different certificates with one name are in the store before any
// verification can ask for it: OpenSSL answers a name the store holds one
// certificate of without asking the lookup, and a verification meeting the
// first before the second was added would miss the second.
TEST(LazyCaBundleStoreTest, ANameOfSeveralCertificatesIsHeldWholeFromTheStart) {
  const std::string old_key = SelfSigned("Shared Root");
  const std::string new_key = SelfSigned("Shared Root");
  const std::string other = SelfSigned("Other Root");
  ASSERT_FALSE(old_key.empty());
  // Both certificates share the name "Shared Root", yet their keys, and so their DER, differ.
  ASSERT_NE(old_key, new_key);
  std::unique_ptr<LazyCaBundle> bundle;
  ASSERT_EQ(LazyCaBundle::FromText(testutil::PemBlock("CERTIFICATE", old_key) +
                                       testutil::PemBlock("CERTIFICATE", other) +
                                       testutil::PemBlock("CERTIFICATE", new_key),
                                   &bundle),
            LazyCaBundle::Read::kIndexed);
  const int before = LazyCaBundle::DecodedCount();
  StorePtr store(X509_STORE_new());
  ASSERT_TRUE(LazyCaBundle::Install(std::move(bundle), store.get()));
  // Install decodes the two certificates that share a name, and only those, before any lookup.
  EXPECT_EQ(LazyCaBundle::DecodedCount() - before, 2);
  EXPECT_EQ(sk_X509_OBJECT_num(X509_STORE_get0_objects(store.get())), 2);
  std::vector<std::string> both{old_key, new_key};
  std::sort(both.begin(), both.end());
  // The first lookup of the shared name must already return both.
  EXPECT_EQ(CertificatesNamedAs(store.get(), old_key), both);
  // The other name is still decoded when asked for.
  EXPECT_EQ(CertificatesNamedAs(store.get(), other), std::vector<std::string>{other});
  // Asking for "Other Root" decodes its certificate, the third decode in all.
  EXPECT_EQ(LazyCaBundle::DecodedCount() - before, 3);
}

}  // namespace
