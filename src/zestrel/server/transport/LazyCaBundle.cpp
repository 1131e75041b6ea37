#include "server/transport/LazyCaBundle.h"

#include <openssl/err.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <utility>

#include "platform/Logging.h"

namespace {

std::atomic<int> g_decoded{0};

// ---- DER ------------------------------------------------------------------

constexpr unsigned char kBoolean = 0x01;
constexpr unsigned char kInteger = 0x02;
constexpr unsigned char kBitString = 0x03;
constexpr unsigned char kOctetString = 0x04;
constexpr unsigned char kOid = 0x06;
constexpr unsigned char kUtcTime = 0x17;
constexpr unsigned char kGeneralizedTime = 0x18;
constexpr unsigned char kSequence = 0x30;
constexpr unsigned char kSet = 0x31;
constexpr unsigned char kVersion = 0xA0;          // [0] EXPLICIT
constexpr unsigned char kIssuerUniqueId = 0x81;   // [1] IMPLICIT
constexpr unsigned char kSubjectUniqueId = 0x82;  // [2] IMPLICIT
constexpr unsigned char kExtensions = 0xA3;       // [3] EXPLICIT
constexpr unsigned char kConstructed = 0x20;
constexpr unsigned char kClassMask = 0xC0;
constexpr int kMaxDepth = 32;

struct Element {
  unsigned char tag = 0;
  size_t begin = 0;    // its tag byte
  size_t content = 0;  // its first content byte
  size_t end = 0;      // one past its last byte

  size_t length() const { return end - content; }
};

// The element at der[at, limit): a one-byte tag (no high tag numbers) and a
// definite length in its shortest form (long form up to four bytes), the
// content within limit.
bool ReadElement(const unsigned char* der, size_t at, size_t limit, Element* out) {
  if (at >= limit || limit - at < 2) return false;
  const unsigned char tag = der[at];
  if ((tag & 0x1F) == 0x1F) return false;
  size_t pos = at + 1;
  size_t length = der[pos++];
  if (length & 0x80) {
    const size_t count = length & 0x7F;  // 0: indefinite length
    if (count == 0 || count > 4 || limit - pos < count) return false;
    if (der[pos] == 0) return false;  // a leading zero byte is not the shortest form
    length = 0;
    for (size_t i = 0; i < count; ++i) length = (length << 8) | der[pos++];
    if (length < 0x80) return false;  // fits the short form
  }
  if (length > limit - pos) return false;
  out->tag = tag;
  out->begin = at;
  out->content = pos;
  out->end = pos + length;
  return true;
}

// Everything inside [begin, end) is elements filling it exactly, and so is
// the content of each constructed one, down to kMaxDepth.
bool WellFormed(const unsigned char* der, size_t begin, size_t end, int depth) {
  if (depth > kMaxDepth) return false;
  for (size_t at = begin; at < end;) {
    Element e;
    if (!ReadElement(der, at, end, &e)) return false;
    if ((e.tag & kConstructed) && !WellFormed(der, e.content, e.end, depth + 1)) return false;
    at = e.end;
  }
  return true;
}

// The elements of one constructed element, one after the other.
class DerCursor {
 public:
  DerCursor(const unsigned char* der, const Element& parent)
      : der_(der), at_(parent.content), end_(parent.end) {}

  bool AtEnd() const { return at_ == end_; }
  // The next element's tag; 0 at the end.
  unsigned char PeekTag() const { return AtEnd() ? 0 : der_[at_]; }
  // The next element, which must have tag.
  bool Next(unsigned char tag, Element* out) {
    if (PeekTag() != tag || !ReadElement(der_, at_, end_, out)) return false;
    at_ = out->end;
    return true;
  }
  // The next element, whatever its tag.
  bool NextAny(Element* out) {
    if (!ReadElement(der_, at_, end_, out)) return false;
    at_ = out->end;
    return true;
  }

 private:
  const unsigned char* der_;
  size_t at_;
  size_t end_;
};

// The primitive contents OpenSSL checks while decoding a certificate.
bool IntegerSound(const unsigned char* der, const Element& e) {
  const size_t n = e.length();
  if (n == 0) return false;
  if (n == 1) return true;
  const unsigned char first = der[e.content];
  const unsigned char second = der[e.content + 1];
  return !(first == 0x00 && !(second & 0x80)) && !(first == 0xFF && (second & 0x80));
}

bool BitStringSound(const unsigned char* der, const Element& e) {
  return e.length() >= 1 && der[e.content] <= 7 && (e.length() > 1 || der[e.content] == 0);
}

bool OidSound(const unsigned char* der, const Element& e) {
  if (e.length() == 0 || (der[e.end - 1] & 0x80)) return false;
  // Each sub-identifier in its shortest form: none starts with 0x80.
  for (size_t i = e.content; i < e.end; ++i) {
    if (der[i] == 0x80 && (i == e.content || !(der[i - 1] & 0x80))) return false;
  }
  return true;
}

bool ReadInteger(const unsigned char* der, DerCursor* cursor) {
  Element e;
  return cursor->Next(kInteger, &e) && IntegerSound(der, e);
}

bool ReadBitString(const unsigned char* der, DerCursor* cursor) {
  Element e;
  return cursor->Next(kBitString, &e) && BitStringSound(der, e);
}

bool ReadOid(const unsigned char* der, DerCursor* cursor) {
  Element e;
  return cursor->Next(kOid, &e) && OidSound(der, e);
}

// AlgorithmIdentifier ::= SEQUENCE { algorithm OID, parameters ANY OPTIONAL }
bool ReadAlgorithm(const unsigned char* der, DerCursor* cursor) {
  Element algorithm;
  if (!cursor->Next(kSequence, &algorithm)) return false;
  DerCursor inside(der, algorithm);
  Element parameters;
  if (!ReadOid(der, &inside)) return false;
  if (!inside.AtEnd() && !inside.NextAny(&parameters)) return false;
  return inside.AtEnd();
}

// Name ::= SEQUENCE OF SET OF SEQUENCE { type OID, value (a universal type) }
bool ReadName(const unsigned char* der, DerCursor* cursor, Element* name) {
  if (!cursor->Next(kSequence, name)) return false;
  DerCursor rdns(der, *name);
  while (!rdns.AtEnd()) {
    Element rdn;
    if (!rdns.Next(kSet, &rdn)) return false;
    DerCursor attributes(der, rdn);
    while (!attributes.AtEnd()) {
      Element attribute, value;
      if (!attributes.Next(kSequence, &attribute)) return false;
      DerCursor inside(der, attribute);
      if (!ReadOid(der, &inside) || !inside.NextAny(&value) || !inside.AtEnd()) return false;
      if ((value.tag & kClassMask) != 0) return false;
    }
  }
  return true;
}

bool ReadTime(DerCursor* cursor) {
  Element e;
  return cursor->PeekTag() == kUtcTime ? cursor->Next(kUtcTime, &e)
                                       : cursor->Next(kGeneralizedTime, &e);
}

// Extension ::= SEQUENCE { OID, critical BOOLEAN DEFAULT FALSE, OCTET STRING }
bool ReadExtensions(const unsigned char* der, DerCursor* cursor) {
  Element wrapper, list;
  if (!cursor->Next(kExtensions, &wrapper)) return false;
  DerCursor outer(der, wrapper);
  if (!outer.Next(kSequence, &list) || !outer.AtEnd()) return false;
  DerCursor extensions(der, list);
  while (!extensions.AtEnd()) {
    Element extension, critical, value;
    if (!extensions.Next(kSequence, &extension)) return false;
    DerCursor inside(der, extension);
    if (!ReadOid(der, &inside)) return false;
    if (inside.PeekTag() == kBoolean && (!inside.Next(kBoolean, &critical) || critical.length() != 1))
      return false;
    if (!inside.Next(kOctetString, &value) || !inside.AtEnd()) return false;
  }
  return true;
}

bool FindSubject(const unsigned char* der, size_t size, Element* subject) {
  Element certificate;
  if (!ReadElement(der, 0, size, &certificate) || certificate.tag != kSequence ||
      certificate.end != size || !WellFormed(der, certificate.content, certificate.end, 1))
    return false;

  DerCursor top(der, certificate);
  Element tbs;
  if (!top.Next(kSequence, &tbs) || !ReadAlgorithm(der, &top) || !ReadBitString(der, &top) ||
      !top.AtEnd())
    return false;

  DerCursor fields(der, tbs);
  if (fields.PeekTag() == kVersion) {
    Element version;
    if (!fields.Next(kVersion, &version)) return false;
    DerCursor inside(der, version);
    if (!ReadInteger(der, &inside) || !inside.AtEnd()) return false;
  }
  Element issuer, validity, key, name;
  if (!ReadInteger(der, &fields) || !ReadAlgorithm(der, &fields) ||
      !ReadName(der, &fields, &issuer))
    return false;
  if (!fields.Next(kSequence, &validity)) return false;
  DerCursor times(der, validity);
  if (!ReadTime(&times) || !ReadTime(&times) || !times.AtEnd()) return false;
  if (!ReadName(der, &fields, &name)) return false;
  if (!fields.Next(kSequence, &key)) return false;
  DerCursor key_fields(der, key);
  if (!ReadAlgorithm(der, &key_fields) || !ReadBitString(der, &key_fields) || !key_fields.AtEnd())
    return false;
  Element unique_id;
  if (fields.PeekTag() == kIssuerUniqueId && !fields.Next(kIssuerUniqueId, &unique_id)) return false;
  if (fields.PeekTag() == kSubjectUniqueId && !fields.Next(kSubjectUniqueId, &unique_id))
    return false;
  if (fields.PeekTag() == kExtensions && !ReadExtensions(der, &fields)) return false;
  if (!fields.AtEnd()) return false;
  *subject = name;
  return true;
}

// ---- PEM ------------------------------------------------------------------

constexpr char kBegin[] = "-----BEGIN CERTIFICATE-----";
constexpr char kEnd[] = "-----END CERTIFICATE-----";
constexpr size_t kLineLength = 64;  // of every base64 line but a block's last

// The value of each base64 character, -1 for the others.
struct Base64Table {
  signed char value[256];
  constexpr Base64Table() : value() {
    for (int i = 0; i < 256; ++i) value[i] = -1;
    for (int i = 0; i < 26; ++i) {
      value['A' + i] = static_cast<signed char>(i);
      value['a' + i] = static_cast<signed char>(26 + i);
    }
    for (int i = 0; i < 10; ++i) value['0' + i] = static_cast<signed char>(52 + i);
    value[static_cast<unsigned char>('+')] = 62;
    value[static_cast<unsigned char>('/')] = 63;
  }
};
constexpr Base64Table kBase64;

int Base64Value(char c) { return kBase64.value[static_cast<unsigned char>(c)]; }

// Strict base64: whole groups of four, "=" only as the padding of the last,
// its unused bits zero.
bool DecodeBase64(const std::string& text, std::string* out) {
  if (text.empty() || text.size() % 4 != 0) return false;
  size_t padding = 0;
  if (text[text.size() - 1] == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  out->resize(text.size() / 4 * 3);
  char* to = &(*out)[0];
  const size_t whole = text.size() - (padding ? 4 : 0);
  for (size_t i = 0; i < whole; i += 4) {
    const int a = Base64Value(text[i]), b = Base64Value(text[i + 1]);
    const int c = Base64Value(text[i + 2]), d = Base64Value(text[i + 3]);
    if ((a | b | c | d) < 0) return false;
    const unsigned int bits = (a << 18) | (b << 12) | (c << 6) | d;
    *to++ = static_cast<char>(bits >> 16);
    *to++ = static_cast<char>((bits >> 8) & 0xFF);
    *to++ = static_cast<char>(bits & 0xFF);
  }
  if (padding) {
    const size_t i = whole;
    const int a = Base64Value(text[i]), b = Base64Value(text[i + 1]);
    const int c = padding == 1 ? Base64Value(text[i + 2]) : 0;
    if ((a | b | c) < 0) return false;
    const unsigned int bits = (a << 18) | (b << 12) | (c << 6);
    if (bits & (padding == 1 ? 0xFFu : 0xFFFFu)) return false;  // unused bits set
    *to++ = static_cast<char>(bits >> 16);
    if (padding == 1) *to++ = static_cast<char>((bits >> 8) & 0xFF);
  }
  out->resize(static_cast<size_t>(to - out->data()));
  return true;
}

}  // namespace

LazyCaBundle::~LazyCaBundle() {
  for (Entry& entry : entries_) X509_NAME_free(entry.subject);
}

bool LazyCaBundle::SubjectOf(const unsigned char* der, size_t size, size_t* offset,
                             size_t* length) {
  Element subject;
  if (!der || !FindSubject(der, size, &subject)) return false;
  *offset = subject.begin;
  *length = subject.end - subject.begin;
  return true;
}

LazyCaBundle::Read LazyCaBundle::FromFile(const std::string& path,
                                          std::unique_ptr<LazyCaBundle>* bundle) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return Read::kNotUnderstood;
  std::string text;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
    text.append(buffer, n);
    if (text.size() > kMaxFileSize) break;
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (text.size() > kMaxFileSize) return Read::kTooLarge;
  if (failed) return Read::kNotUnderstood;
  return FromText(text, bundle);
}

LazyCaBundle::Read LazyCaBundle::FromText(const std::string& text,
                                          std::unique_ptr<LazyCaBundle>* bundle) {
  if (text.size() > kMaxFileSize) return Read::kTooLarge;
  std::unique_ptr<LazyCaBundle> read(new LazyCaBundle);
  bool inside = false;
  bool short_line_seen = false;  // a block's last base64 line came
  std::string base64;
  std::string der;
  const std::string_view all(text);
  for (size_t at = 0; at < all.size();) {
    size_t end = all.find('\n', at);
    if (end == std::string_view::npos) end = all.size();
    std::string_view line = all.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    if (!inside) {
      // Text between blocks is skipped, as OpenSSL skips it; a line that
      // might look like a block's start to OpenSSL is left to it.
      if (line == kBegin) {
        inside = true;
        short_line_seen = false;
        base64.clear();
      } else if (line.find("-----") != std::string_view::npos) {
        return Read::kNotUnderstood;
      }
      continue;
    }
    if (line == kEnd) {
      inside = false;
      size_t offset = 0, length = 0;
      if (!DecodeBase64(base64, &der)) return Read::kNotUnderstood;
      const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
      if (!SubjectOf(bytes, der.size(), &offset, &length)) return Read::kNotUnderstood;
      const unsigned char* name_bytes = bytes + offset;
      Entry entry;
      entry.subject = d2i_X509_NAME(nullptr, &name_bytes, static_cast<long>(length));
      if (!entry.subject) return Read::kNotUnderstood;
      entry.der = std::move(der);
      der.clear();
      read->entries_.push_back(std::move(entry));
      continue;
    }
    // A base64 line: 64 characters, only the block's last one shorter.
    if (short_line_seen || line.empty() || line.size() > kLineLength) return Read::kNotUnderstood;
    if (line.size() < kLineLength) short_line_seen = true;
    base64.append(line.data(), line.size());  // its characters are checked as it is decoded
  }
  if (inside || read->entries_.empty()) return Read::kNotUnderstood;
  *bundle = std::move(read);
  return Read::kIndexed;
}

bool LazyCaBundle::Install(std::unique_ptr<LazyCaBundle> bundle, X509_STORE* store) {
  static X509_LOOKUP_METHOD* const method = [] {
    X509_LOOKUP_METHOD* m = X509_LOOKUP_meth_new("lazily decoded CA bundle");
    if (m) {
      X509_LOOKUP_meth_set_get_by_subject(m, &LazyCaBundle::GetBySubject);
      X509_LOOKUP_meth_set_free(m, &LazyCaBundle::FreeWithLookup);
    }
    return m;
  }();
  if (!method || !store) return false;
  // Added before any other lookup of the store, so that a name the bundle
  // has is answered from the bundle, as when the whole file was loaded.
  X509_LOOKUP* lookup = X509_STORE_add_lookup(store, method);
  if (!lookup || X509_LOOKUP_get_method_data(lookup)) return false;
  bundle->AddNamesOfSeveralCertificates(store);
  return X509_LOOKUP_set_method_data(lookup, bundle.release()) == 1;
}

void LazyCaBundle::AddNamesOfSeveralCertificates(X509_STORE* store) {
  std::vector<const Entry*> by_name;
  by_name.reserve(entries_.size());
  for (const Entry& entry : entries_) by_name.push_back(&entry);
  std::sort(by_name.begin(), by_name.end(), [](const Entry* a, const Entry* b) {
    return X509_NAME_cmp(a->subject, b->subject) < 0;
  });
  for (size_t i = 0; i + 1 < by_name.size(); ++i) {
    const Entry& entry = *by_name[i];
    const Entry& next = *by_name[i + 1];
    // Copies of one certificate leave the store one object: nothing to see
    // half added.
    if (X509_NAME_cmp(entry.subject, next.subject) == 0 && entry.der != next.der)
      AddCertificatesNamed(entry.subject, store);
  }
}

int LazyCaBundle::DecodedCount() { return g_decoded; }

bool LazyCaBundle::AddCertificatesNamed(const X509_NAME* name, X509_STORE* store) {
  std::lock_guard<std::mutex> guard(mutex_);
  bool named = false;
  for (Entry& entry : entries_) {
    if (X509_NAME_cmp(entry.subject, name) != 0) continue;
    named = true;
    if (entry.decoded) continue;
    entry.decoded = true;
    const auto* bytes = reinterpret_cast<const unsigned char*>(entry.der.data());
    // A decoding error must not stay queued: the handshake's caller reads
    // the oldest queued error to tell why the handshake failed.
    ERR_set_mark();
    X509* certificate = d2i_X509(nullptr, &bytes, static_cast<long>(entry.der.size()));
    ERR_pop_to_mark();
    ++g_decoded;
    if (!certificate) {
      LOG(ERROR) << "a certificate of the CA bundle cannot be decoded";
      failed_ = true;
      continue;
    }
    // The store takes its own reference; one already there is fine.
    X509_STORE_add_cert(store, certificate);
    X509_free(certificate);
  }
  return named;
}

int LazyCaBundle::GetBySubject(X509_LOOKUP* lookup, X509_LOOKUP_TYPE type, const X509_NAME* name,
                               X509_OBJECT* ret) {
  if (type != X509_LU_X509 || !name || !ret) return 0;
  auto* bundle = static_cast<LazyCaBundle*>(X509_LOOKUP_get_method_data(lookup));
  X509_STORE* store = X509_LOOKUP_get_store(lookup);
  if (!bundle || !store || !bundle->AddCertificatesNamed(name, store)) return 0;
  // Like OpenSSL's own lookups, answer with the store's object for the
  // name without a reference of its own: the caller takes one.
  if (!X509_STORE_lock(store)) return 0;
  int found = 0;
  X509_OBJECT* held =
      X509_OBJECT_retrieve_by_subject(X509_STORE_get0_objects(store), X509_LU_X509, name);
  X509* certificate = held ? X509_OBJECT_get0_X509(held) : nullptr;
  if (certificate && X509_OBJECT_set1_X509(ret, certificate) == 1) {
    X509_free(certificate);  // the reference set1 took; the store keeps its own
    found = 1;
  }
  X509_STORE_unlock(store);
  return found;
}

void LazyCaBundle::FreeWithLookup(X509_LOOKUP* lookup) {
  delete static_cast<LazyCaBundle*>(X509_LOOKUP_get_method_data(lookup));
  X509_LOOKUP_set_method_data(lookup, nullptr);
}
