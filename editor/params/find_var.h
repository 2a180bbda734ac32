#pragma once
// The freeform file's lookups: a keyword's value wherever its line stands, and the notes that
// follow the last parameter.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace params {

// Scans the file at path for the first line that compstr matches with
// keyword and returns what follows the keyword's characters on it (empty when
// the line is no longer than the keyword); nullopt when no line matches.
// The file is open only during the call; failures throw IoError.
std::optional<std::string> FindKeywordValue(const std::string& path, std::string_view keyword);

// The notes of a freeform file: its bytes after the first line that compstr
// matches with lastKeyword, up to the end of the file, less the last line's
// line end, so that writing them followed by CR LF gives the same bytes.
// Empty when no line matches, or when a later line is one isKeywordLine
// takes for a parameter line (such notes cannot be told from parameters).
std::string FindNotes(const std::string& path, std::string_view lastKeyword,
                      const std::function<bool(std::string_view)>& isKeywordLine);

}  // namespace params
