// What a log line may carry of a reply or a request: secret values masked,
// and no more than a bounded piece of any one text.
//
// The scan is linear in the text and keeps no state between calls, so a
// hostile reply (a secret of any length, an unterminated string, a text that
// is not JSON at all) costs time in proportion to its size and nothing more.
#pragma once

#include <cstddef>
#include <string>

// The most bytes of one reply or request text that a log line carries.
constexpr std::size_t kLogTextLimit = 4096;

// Masks the values of the secret members ("access_key", "refresh_token",
// "secret", "password", "pwd"): a JSON member's value of any kind,
// also when the text is cut off inside it, and a "key=value" pair of a query
// or form text. Everything else is copied.
std::string MaskSecrets(const std::string& text);

// Keeps the first four characters of a secret and hides the rest, one '*'
// a character; a secret longer than kMaskedKeyLimit gives that many
// characters and its length.
constexpr std::size_t kMaskedKeyLimit = 64;
std::string MaskKey(const std::string& key);

// A reply or request text for a log line: at most kLogTextLimit bytes of
// it (cut at a character boundary, with the full size said after it), its
// secrets masked.
std::string TextForLog(const std::string& text);
