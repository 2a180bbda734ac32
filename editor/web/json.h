#pragma once
// Just enough JSON to hand values to the page script.
#include <string>
#include <string_view>
#include <vector>

namespace pakmor_web {

std::string JsonString(std::string_view text);
std::string JsonStrings(const std::vector<std::string>& texts);

}  // namespace pakmor_web
