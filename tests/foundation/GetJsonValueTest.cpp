#include <gtest/gtest.h>

#include <functional>

#include "foundation/FoundationTestUtil.h"
#include "foundation/GetJsonValue.h"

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
  bool error_line;
};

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
    foundation_test::LogCapture log;
    EXPECT_EQ(c.get(c.json, c.path), c.expected);
    const std::vector<std::string> lines = log.Lines();
    std::vector<std::string> expected = {std::string("INFO:GetJsonValue.cpp get ") + c.path +
                                         " from json"};
    if (c.error_line) expected.push_back(std::string("ERROR:GetJsonValue.cpp json error, ") + c.json);
    EXPECT_EQ(lines, expected);
  }
}

}  // namespace
