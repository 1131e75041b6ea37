/*
 * Converts between a tag list and its comma-joined text. Join adds nothing between tags, while
 * Split trims each piece. Join followed by Split therefore restores the tags only when no tag
 * holds a comma or blanks at its ends.
 */
#include "foundation/TagText.h"

namespace tag_text {
namespace {

// An all-blank text gives an empty string; otherwise the result runs from the first non-blank to
// the last, e.g. " a b " gives "a b".
std::string Trim(const std::string& text) {
  const char* blanks = " \t\r\n\f\v";
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return std::string();
  const auto last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

}  // namespace

std::string Join(const std::vector<std::string>& tags) {
  std::string joined;
  for (size_t i = 0; i < tags.size(); ++i) {
    if (i) joined += ',';
    joined += tags[i];
  }
  return joined;
}

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  std::string::size_type start = 0;
  while (true) {
    const auto comma = text.find(',', start);
    // With no comma left, the rest of the text is the last piece; e.g. "a,,b," gives "a", "", "b",
    // "".
    pieces.push_back(Trim(text.substr(start, comma == std::string::npos ? std::string::npos
                                                                        : comma - start)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return pieces;
}

}  // namespace tag_text
