#pragma once
// The text fields' rules: their widths, cutting without splitting a UTF-8 character, the trim
// of control characters, and the keyword match of a line (compstr).
#include <cstddef>
#include <string>
#include <string_view>

namespace params {

inline constexpr std::size_t kShortText = 30;  // file names, save name
inline constexpr std::size_t kLongText = 200;  // directories

// The first limit bytes of text, backing off to the start of a UTF-8
// character that the cut would split.
std::string CutText(std::string_view text, std::size_t limit);

// text without the characters of codes 0 to 32 at both ends.
std::string TrimControl(std::string_view text);

// True when neither text is empty and the shorter one is a leading part of
// the other (case-sensitive).
bool compstr(std::string_view line, std::string_view keyword);

}  // namespace params
