/*
 * Checks MaskSecrets, which replaces the values of secret-named JSON members and of secret-named
 * query or form pairs with stars, and TextForLog, which shortens text to kLogTextLimit for
 * logging. A masked text must never contain the secret and must contain "***".
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/SecretMask.h"

namespace {

// Long and distinctive, so finding it anywhere in the output means it leaked.
const std::string kKey = "abcdef0123456789secret";

TEST(SecretMaskTest, SecretValuesAreHiddenInEveryShapeOfText) {
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"member", R"({"code":0,"access_key":")" + kKey + R"(","mid":1})"},
      {"blanks around the colon", "{\"refresh_token\" :\n \"" + kKey + "\"}"},
      {"cut inside the value", R"({"code":0,"data":{"access_key":")" + kKey},
      {"escaped quote inside", R"({"pwd":"a\")" + kKey + R"("})"},
      {"inside a list", R"([{"secret":")" + kKey + R"("}])"},
      {"bare value", R"({"password":)" + kKey + "}"},
      {"list value", R"({"access_key":[")" + kKey + R"("]})"},
      {"object value", R"({"access_key":{"k":")" + kKey + R"("}})"},
      {"query pair", "/x?mid=1&access_key=" + kKey + "&ts=2"},
      {"form pair at the start", "access_key=" + kKey},
  };
  // Values cut off before their closing quote, escaped quotes, lists, objects and unquoted values
  // must all lose the key.
  for (const Case& c : cases) {
    const std::string masked = MaskSecrets(c.text);
    EXPECT_EQ(masked.find(kKey), std::string::npos) << c.name << ": " << masked;
    EXPECT_NE(masked.find("***"), std::string::npos) << c.name << ": " << masked;
  }
  // Other members, and names that only contain a secret's name, are kept.
  const std::string plain = R"({"title":"access_key","my_secret":"v1","x":"secret"} a=b&xpwd=v2)";
  // Only exact names count: a secret name used as a value, or inside a longer name such as
  // my_secret or xpwd, is left alone.
  EXPECT_EQ(plain, MaskSecrets(plain));
}

TEST(SecretMaskTest, AHugeSecretIsMaskedInLinearTimeAndTheLogPieceIsBounded) {
  // A regular expression over this text overflowed the stack.
  const std::string value(1000000, 'k');
  const std::string reply = R"({"access_key":")" + value + R"(","code":0})";
  const std::string masked = MaskSecrets(reply);
  // A million-character value keeps its first four characters, then 60 stars and its length in
  // characters.
  EXPECT_EQ(R"({"access_key":"kkkk)" + std::string(60, '*') + R"x((1000000 characters)","code":0})x",
            masked);

  const std::string piece = TextForLog(reply);
  // The 32 spare bytes leave room for the size suffix. No run of five k may appear, so the piece
  // shows at most the four kept characters.
  EXPECT_LT(piece.size(), kLogTextLimit + 32);
  EXPECT_EQ(piece.find("kkkkk"), std::string::npos);
  // The suffix reports the size of the whole reply in bytes, not of the piece.
  EXPECT_NE(piece.find("(" + std::to_string(reply.size()) + " bytes)"), std::string::npos);
  // Text within the limit comes back unchanged.
  EXPECT_EQ(R"({"code":0})", TextForLog(R"({"code":0})"));
}

TEST(SecretMaskTest, TheLogPieceEndsOnACharacterBoundary) {
  std::string text(kLogTextLimit - 1, 'a');
  text += "投稿";  // three bytes each: the limit falls inside the first
  const std::string piece = TextForLog(text);
  // The cut drops the whole three-byte character instead of splitting it, so the a's are followed
  // directly by the "... (" suffix.
  EXPECT_EQ(0u, piece.find(std::string(kLogTextLimit - 1, 'a') + "... ("));
}

}  // namespace
