#pragma once
// The one exception type of the editor's failures; its text is what the error box shows.
#include <stdexcept>
#include <string>
#include <string_view>

namespace params {

// Every failure the editor reports. what() is exactly the text of the error
// box, before the box appends its full stop. A NUL byte of the message (a NUL
// in the offending text of a file or a box) is kept as the visible symbol
// U+2400, so that it cannot cut the message short; every other byte stays.
class Error : public std::runtime_error {
 public:
  explicit Error(std::string_view message) : std::runtime_error(VisibleNul(message)) {}
  explicit Error(const char* message) : Error(std::string_view(message)) {}
  explicit Error(const std::string& message) : Error(std::string_view(message)) {}

  static std::string VisibleNul(std::string_view message) {
    std::string shown;
    shown.reserve(message.size());
    for (char c : message) {
      if (c == '\0')
        shown += "\xE2\x90\x80";  // U+2400 in UTF-8
      else
        shown += c;
    }
    return shown;
  }
};

}  // namespace params
