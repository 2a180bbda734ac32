#pragma once
// JSON string literals, for every front end that hands texts on as JSON (pakmorctl's show, the
// browser page's bridge).
#include <string>
#include <string_view>

namespace params {

// A string literal. Texts are bytes: valid UTF-8 passes as it is, control characters and any
// byte that is not part of valid UTF-8 are escaped (a stray byte as the code point of its value).
std::string JsonString(std::string_view bytes);

// A number as the parameter files write it, as a JSON number: the forms need only their
// leading blank dropped.
std::string JsonNumber(std::string_view written);

}  // namespace params
