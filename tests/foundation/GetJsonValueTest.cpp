/*
 * Checks GetJsonValue for each target type against a table of reply texts and dotted paths, and
 * checks the log lines each call leaves. Each getter wraps one GetJsonValue instantiation and
 * turns its result into text, so one loop can compare ints, bools, strings, lists and dicts alike.
 * A miss or a mismatched type yields that type's default (-1000, false, an empty string, or no
 * list or dict). Only text that is not a JSON object adds an ERROR line. A second test pins
 * json_text::ToInt and ToInt64 to the ranges each accepts.
 */
#include <gtest/gtest.h>

#include <functional>

#include "foundation/FoundationTestUtil.h"
#include "foundation/GetJsonValue.h"
#include "foundation/JsonText.h"

namespace {

using Getter = std::function<std::string(const std::string&, const std::string&)>;

std::string AsInt(const std::string& json, const std::string& path) {
  return std::to_string(GetJsonValue<int>(json, path));
}
std::string AsBool(const std::string& json, const std::string& path) {
  return GetJsonValue<bool>(json, path) ? "true" : "false";
}
std::string AsString(const std::string& json, const std::string& path) {
  return "'" + GetJsonValue<std::string>(json, path) + "'";
}
std::string AsList(const std::string& json, const std::string& path) {
  // A missing or mismatched list comes back as a null pointer, printed as "null" so it can share
  // the string comparison.
  std::unique_ptr<nlohmann::json> list = GetJsonValue<JsonList>(json, path);
  return list ? list->dump() : "null";
}
std::string AsDict(const std::string& json, const std::string& path) {
  std::unique_ptr<nlohmann::json> dict = GetJsonValue<JsonDict>(json, path);
  return dict ? dict->dump() : "null";
}

struct JsonCase {
  const char* name;
  Getter get;
  const char* json;
  const char* path;
  const char* expected;
  // True when the case expects an ERROR line quoting the raw text after the INFO line.
  bool error_line;
};

// Paths split on dots, so "a.b" looks for member b inside member a and misses the dotted member. A
// number too large for int, a fraction or a quoted number also falls back to -1000 without an
// error line, while arrays, bare scalars and a trailing comma count as unreadable replies.
const JsonCase kCases[] = {
    {"int found", AsInt, R"({"code":0})", "code", "0", false},
    {"int negative", AsInt, R"({"code":-628})", "code", "-628", false},
    {"int nested", AsInt, R"({"data":{"page":3}})", "data.page", "3", false},
    {"int not json", AsInt, "<html>busy</html>", "code", "-1000", true},
    {"int array reply", AsInt, "[1,2]", "code", "-1000", true},
    {"int scalar reply", AsInt, "7", "code", "-1000", true},
    {"int trailing comma", AsInt, R"({"code":0,})", "code", "-1000", true},
    {"int missing", AsInt, R"({"data":{}})", "data.page", "-1000", false},
    {"int through a non-object", AsInt, R"({"data":5})", "data.page", "-1000", false},
    {"int fraction", AsInt, R"({"code":1.5})", "code", "-1000", false},
    {"int string", AsInt, R"({"code":"5"})", "code", "-1000", false},
    {"int too large", AsInt, R"({"code":3000000000})", "code", "-1000", false},
    {"int dotted member", AsInt, R"({"a.b":1})", "a.b", "-1000", false},
    {"bool found", AsBool, R"({"status":true})", "status", "true", false},
    {"bool from number", AsBool, R"({"status":1})", "status", "false", false},
    {"bool not json", AsBool, "{", "status", "false", true},
    {"string found", AsString, R"({"data":{"msg":"a\u003Cb"}})", "data.msg", "'a<b'", false},
    {"string from number", AsString, R"({"code":0})", "code", "''", false},
    {"list found", AsList, R"({"data":{"list":[1,{"a":2}]}})", "data.list", R"([1,{"a":2}])",
     false},
    {"list of another type", AsList, R"({"data":{"list":{}}})", "data.list", "null", false},
    {"list not json", AsList, "", "data", "null", true},
    {"dict found", AsDict, R"({"error":{"code":5,"message":"m"}})", "error",
     R"({"code":5,"message":"m"})", false},
    {"dict missing", AsDict, R"({"code":0})", "error", "null", false},
};

TEST(GetJsonValueTest, ValuesDefaultsAndLogLines) {
  for (const JsonCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // The capture is made per case so Lines holds only this call's output.
    foundation_test::LogCapture log;
    EXPECT_EQ(c.get(c.json, c.path), c.expected);
    const std::vector<std::string> lines = log.Lines();
    // Every call logs its path first, whether or not the text parses; the exact vector match also
    // rules out any extra lines.
    std::vector<std::string> expected = {std::string("INFO:GetJsonValue.cpp get ") + c.path +
                                         " from json"};
    if (c.error_line) expected.push_back(std::string("ERROR:GetJsonValue.cpp json error, ") + c.json);
    EXPECT_EQ(lines, expected);
  }
}

}  // namespace

namespace {

// Server ids may exceed an int: the 64-bit reading keeps them whole, the
// int reading refuses them instead of wrapping; neither takes fractions,
// texts or values beyond 64 bits.
TEST(JsonIntegerTest, IntAndInt64Ranges) {
  // int_ok and int64_ok say whether each reading should accept the text; both outputs start at 0,
  // so a refused value must leave them reading 0.
  struct Case {
    const char* json;
    bool int_ok;
    int int_value;
    bool int64_ok;
    qint64 int64_value;
  } const cases[] = {
      {"7", true, 7, true, 7},
      {"-5", true, -5, true, -5},
      {"2147483647", true, 2147483647, true, 2147483647},
      {"2147483648", false, 0, true, 2147483648LL},
      {"1099511627776", false, 0, true, qint64(1) << 40},
      {"-1099511627776", false, 0, true, -(qint64(1) << 40)},
      {"9223372036854775807", false, 0, true, 9223372036854775807LL},
      {"18446744073709551615", false, 0, false, 0},
      {"1.5", false, 0, false, 0},
      {"\"1099511627776\"", false, 0, false, 0},
      {"true", false, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // The text is parsed by nlohmann itself, so "true", a quoted number and 1.5 reach the
    // converters as a bool, a string and a float, and 18446744073709551615 as an unsigned number
    // above the signed 64-bit range.
    const nlohmann::json value = nlohmann::json::parse(c.json);
    int as_int = 0;
    EXPECT_EQ(json_text::ToInt(value, &as_int), c.int_ok);
    EXPECT_EQ(as_int, c.int_value);
    qint64 as_int64 = 0;
    EXPECT_EQ(json_text::ToInt64(value, &as_int64), c.int64_ok);
    EXPECT_EQ(as_int64, c.int64_value);
  }
}

}  // namespace
