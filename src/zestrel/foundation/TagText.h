// The tag list of an archive or a template as one text: tags joined with
// ",". The database's tag column and the server's template replies both
// hold this form.
#pragma once

#include <string>
#include <vector>

namespace tag_text {

// The tags joined with "," (no blanks added).
std::string Join(const std::vector<std::string>& tags);

// Splits at every "," and trims white space from each piece. An empty text
// gives no tags; every other text gives one piece more than it has commas,
// so an empty piece (two commas in a row, a comma at either end) is kept.
std::vector<std::string> Split(const std::string& text);

}  // namespace tag_text
