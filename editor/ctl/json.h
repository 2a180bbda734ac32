#pragma once
// The little JSON that show writes.
#include <string>
#include <string_view>

namespace ctl {

// A string literal. Texts are bytes: valid UTF-8 passes as it is, control characters and any
// byte that is not part of valid UTF-8 are escaped (a stray byte as the code point of its value).
std::string JsonString(std::string_view bytes);

// A written number as a JSON number: the writers' forms need only their leading blank dropped.
std::string JsonNumber(std::string_view written);

}  // namespace ctl
