#pragma once
// Just enough JSON to hand values to the page script.
#include <string>
#include <string_view>
#include <vector>

#include "params/json_string.h"

namespace pakmor_web {

using params::JsonString;
std::string JsonStrings(const std::vector<std::string>& texts);

}  // namespace pakmor_web
