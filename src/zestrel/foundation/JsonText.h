// Small helpers for the JSON texts the client writes itself (the profile
// file, the part lists of a submission) and for reading values with the
// client's own type rules. Parsing is nlohmann-json's.
#pragma once

#include <QtGlobal>

#include <string>

#include <nlohmann/json.hpp>

namespace json_text {

// Appends text as a quoted JSON string: quote, backslash, \b \f \n \r \t,
// other characters below U+0020 as \u00XX (upper-case hex), "<" as \u003C,
// everything else as UTF-8. A byte that is not valid UTF-8 becomes U+FFFD,
// so the result always parses again.
void AppendQuoted(std::string& out, const std::string& text);

// Compact text: no blanks or line breaks, object members in the order of
// their names.
std::string WriteCompact(const nlohmann::json& value);

// Pretty text: each object member on a line of its own indented by three
// blanks per level, ": " between name and value; arrays on one line as
// "[ a, b ]" (an object element still spreads over lines); CR LF line ends
// and one final CR LF.
std::string WritePretty(const nlohmann::json& value);

// Removes every comma that only white space separates from a closing
// bracket or brace (outside strings), so that "[1,]" and {"a":1,} parse.
std::string StripTrailingCommas(const std::string& text);

// Parses text; null (discarded) when it is not JSON.
nlohmann::json Parse(const std::string& text);

// Reads an integer that fits an int; numbers with a fraction, out-of-range
// values and other types fail.
bool ToInt(const nlohmann::json& value, int* out);

// Reads an integer that fits 64 bits (server ids may exceed an int); numbers
// with a fraction, out-of-range values and other types fail.
bool ToInt64(const nlohmann::json& value, qint64* out);

}  // namespace json_text
