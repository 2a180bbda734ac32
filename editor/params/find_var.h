#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace params {

// Scans the file at path for the first line that compstr matches with
// keyword and returns what follows the keyword's characters on it (empty when
// the line is no longer than the keyword); nullopt when no line matches.
// The file is open only during the call; failures throw IoError.
std::optional<std::string> FindKeywordValue(const std::string& path,
                                            std::string_view keyword);

}  // namespace params
