#include "foundation/SecretMask.h"

#include <cstring>

namespace {

const char* const kSecretNames[] = {"access_key", "refresh_token", "secret", "password", "pwd"};

bool IsSecretName(const char* begin, std::size_t length) {
  for (const char* name : kSecretNames)
    if (std::strlen(name) == length && std::memcmp(name, begin, length) == 0) return true;
  return false;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// End of the JSON string whose opening quote is at open: the index of its
// closing quote, or the text's size when the text ends inside it.
std::size_t StringEnd(const std::string& text, std::size_t open) {
  std::size_t i = open + 1;
  while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
  return i < text.size() ? i : text.size();
}

// End of a bare value (a number, a word) or of a query value starting at i.
std::size_t BareEnd(const std::string& text, std::size_t i, const char* stops) {
  while (i < text.size() && !IsBlank(text[i]) && !std::strchr(stops, text[i])) ++i;
  return i;
}

// End (one past the closing bracket) of the object or list opening at open,
// or the text's size when the text ends inside it.
std::size_t NestedEnd(const std::string& text, std::size_t open) {
  std::size_t depth = 0;
  std::size_t i = open;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"') {
      i = StringEnd(text, i) + 1;
      continue;
    }
    if (c == '{' || c == '[') ++depth;
    if ((c == '}' || c == ']') && --depth == 0) return i + 1;
    ++i;
  }
  return text.size();
}

bool StartsQueryPair(const std::string& text, std::size_t i) {
  return i == 0 || std::strchr("?&;, \t\r\n\x01\x02", text[i - 1]) != nullptr;
}

}  // namespace

std::string MaskKey(const std::string& key) {
  if (key.size() <= 4) return std::string(key.size(), '*');
  if (key.size() <= kMaskedKeyLimit) return key.substr(0, 4) + std::string(key.size() - 4, '*');
  return key.substr(0, 4) + std::string(kMaskedKeyLimit - 4, '*') + "(" +
         std::to_string(key.size()) + " characters)";
}

std::string MaskSecrets(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    if (text[i] == '"') {
      // A JSON string; when it names a secret and a colon follows, its
      // value is masked.
      const std::size_t close = StringEnd(text, i);
      const std::size_t after = close < n ? close + 1 : n;
      out.append(text, i, after - i);
      const bool secret = close < n && IsSecretName(text.data() + i + 1, close - i - 1);
      i = after;
      if (!secret) continue;
      std::size_t k = i;
      while (k < n && IsBlank(text[k])) ++k;
      if (k >= n || text[k] != ':') continue;
      ++k;
      while (k < n && IsBlank(text[k])) ++k;
      out.append(text, i, k - i);
      i = k;
      if (k >= n) break;
      if (text[k] == '"') {
        const std::size_t value_end = StringEnd(text, k);
        out += '"';
        out += MaskKey(text.substr(k + 1, value_end - k - 1));
        if (value_end < n) out += '"';
        i = value_end < n ? value_end + 1 : n;
      } else {
        // A bare value, or an object or list: hidden whole.
        const std::size_t value_end =
            text[k] == '{' || text[k] == '[' ? NestedEnd(text, k) : BareEnd(text, k, ",}]");
        out += MaskKey(text.substr(k, value_end - k));
        i = value_end;
      }
      continue;
    }
    // key=value of a query or form text.
    const std::size_t name_end = BareEnd(text, i, "=\"&?;,{}[]:");
    if (name_end > i && name_end < n && text[name_end] == '=' && StartsQueryPair(text, i) &&
        IsSecretName(text.data() + i, name_end - i)) {
      out.append(text, i, name_end + 1 - i);
      const std::size_t value_end = BareEnd(text, name_end + 1, "&\"\x01\x02");
      out += MaskKey(text.substr(name_end + 1, value_end - name_end - 1));
      i = value_end;
      continue;
    }
    if (name_end > i) {
      out.append(text, i, name_end - i);
      i = name_end;
    } else {
      out += text[i++];
    }
  }
  return out;
}

std::string TextForLog(const std::string& text) {
  if (text.size() <= kLogTextLimit) return MaskSecrets(text);
  // Cut before a UTF-8 continuation byte is never made: back off to the
  // start of the character. Masking the piece is enough: a secret's value
  // always follows its name.
  std::size_t cut = kLogTextLimit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return MaskSecrets(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes)";
}
