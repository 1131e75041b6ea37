/*
 * AppendValue dispatches on the value's type to the object, array and string writers and recurses
 * through them, carrying a pretty flag and a depth that only objects raise; strings go through
 * AppendQuoted, which checks UTF-8 itself with Utf8SequenceLength. StripTrailingCommas is a text
 * pass meant to run before Parse, and ToInt and ToInt64 narrow parsed numbers with range checks.
 */
#include "foundation/JsonText.h"

#include <climits>
#include <cstdio>

namespace json_text {
namespace {

// Length of the valid UTF-8 sequence at text[i], or 0 when it is not valid.
size_t Utf8SequenceLength(const std::string& text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  size_t length = 0;
  unsigned int code = 0;
  if (lead < 0x80) return 1;
  // C0 and C1 could only start overlong two-byte forms, and leads above F4 would exceed U+10FFFF,
  // so both fall to the else branch.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid.
  if (i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    // For E2 82 AC the code starts at 0x2, becomes 0x82, then 0x20AC, and length 3 is returned.
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  // Overlong forms, surrogates and values above U+10FFFF are not valid.
  if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) || code > 0x10FFFF ||
      (code >= 0xD800 && code <= 0xDFFF)) {
    return 0;
  }
  return length;
}

// Declared ahead because the object and array writers recurse into it.
void AppendValue(std::string& out, const nlohmann::json& value, bool pretty, int depth);

constexpr char kLineEnd[] = "\r\n";

void Indent(std::string& out, int depth) { out.append(static_cast<size_t>(depth) * 3, ' '); }

void AppendObject(std::string& out, const nlohmann::json& value, bool pretty, int depth) {
  out += '{';
  if (pretty) out += kLineEnd;
  bool first = true;
  for (auto it = value.begin(); it != value.end(); ++it) {
    if (!first) {
      out += ',';
      if (pretty) out += kLineEnd;
    }
    first = false;
    // Members sit one level deeper than their braces, three blanks per level.
    if (pretty) Indent(out, depth + 1);
    AppendQuoted(out, it.key());
    out += ':';
    if (pretty) out += ' ';
    AppendValue(out, it.value(), pretty, depth + 1);
  }
  if (pretty) {
    out += kLineEnd;
    Indent(out, depth);
  }
  out += '}';
}

void AppendArray(std::string& out, const nlohmann::json& value, bool pretty, int depth) {
  out += '[';
  if (pretty) out += ' ';
  bool first = true;
  for (const nlohmann::json& element : value) {
    if (!first) {
      out += ',';
      if (pretty) out += ' ';
    }
    first = false;
    // Elements keep the array's depth, so in {"a":[{"b":1}]} the inner member gets six blanks and
    // its closing brace three.
    AppendValue(out, element, pretty, depth);
  }
  if (pretty) out += ' ';
  out += ']';
}

void AppendValue(std::string& out, const nlohmann::json& value, bool pretty, int depth) {
  switch (value.type()) {
    case nlohmann::json::value_t::object: AppendObject(out, value, pretty, depth); break;
    case nlohmann::json::value_t::array: AppendArray(out, value, pretty, depth); break;
    case nlohmann::json::value_t::string: AppendQuoted(out, value.get_ref<const std::string&>()); break;
    case nlohmann::json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; break;
    case nlohmann::json::value_t::number_integer:
      out += std::to_string(value.get<nlohmann::json::number_integer_t>());
      break;
    case nlohmann::json::value_t::number_unsigned:
      out += std::to_string(value.get<nlohmann::json::number_unsigned_t>());
      break;
    // The library's own dump formats the float.
    case nlohmann::json::value_t::number_float: out += value.dump(); break;
    // Null and every other type write null.
    default: out += "null"; break;
  }
}

}  // namespace

std::string WriteCompact(const nlohmann::json& value) {
  std::string out;
  AppendValue(out, value, false, 0);
  return out;
}

std::string WritePretty(const nlohmann::json& value) {
  std::string out;
  AppendValue(out, value, true, 0);
  // Only pretty text ends with a line break.
  out += kLineEnd;
  return out;
}

void AppendQuoted(std::string& out, const std::string& text) {
  out += '"';
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const size_t length = Utf8SequenceLength(text, i);
      if (length == 0) {
        out += "\xEF\xBF\xBD";
        // Only one byte is skipped, so the next byte is tried as a new start; a lone C3 before "A"
        // gives the replacement character and then A.
        ++i;
      } else {
        out.append(text, i, length);
        i += length;
      }
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '<': out += "\\u003C"; break;
      default:
        if (c < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04X", c);
          out += escaped;
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  out += '"';
}

std::string StripTrailingCommas(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      out += c;
      // An escaped character is copied together with its backslash, so \" does not end the string.
      if (c == '\\' && i + 1 < text.size()) {
        out += text[++i];
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == ',') {
      size_t next = i + 1;
      while (next < text.size() &&
             (text[next] == ' ' || text[next] == '\t' || text[next] == '\r' || text[next] == '\n')) {
        ++next;
      }
      // Only the comma is dropped; "[1, ]" becomes "[1 ]".
      if (next < text.size() && (text[next] == '}' || text[next] == ']')) continue;
    }
    out += c;
  }
  return out;
}

nlohmann::json Parse(const std::string& text) {
  // allow_exceptions false makes a parse error return a discarded value instead of throwing.
  return nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
}

bool ToInt64(const nlohmann::json& value, qint64* out) {
  if (value.is_number_unsigned()) {
    const auto v = value.get<nlohmann::json::number_unsigned_t>();
    // Values of 2^63 and above do not fit qint64 and fail.
    if (v > static_cast<nlohmann::json::number_unsigned_t>(LLONG_MAX)) return false;
    *out = static_cast<qint64>(v);
    return true;
  }
  if (value.is_number_integer()) {
    *out = static_cast<qint64>(value.get<nlohmann::json::number_integer_t>());
    return true;
  }
  return false;
}

bool ToInt(const nlohmann::json& value, int* out) {
  qint64 v = 0;
  // 2147483648 passes ToInt64 but fails here.
  if (!ToInt64(value, &v) || v < INT_MIN || v > INT_MAX) return false;
  *out = static_cast<int>(v);
  return true;
}

}  // namespace json_text
