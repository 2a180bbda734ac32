// How many lines of a piece of relational text hold a record: those with a cell, as the
// line-by-line reading finds them (a CR directly before the LF belongs to the line end).
#pragma once

#include <cstddef>

namespace zorbel {

// The lines of [begin, end), which starts a line; the last may lack its LF.
std::size_t count_record_lines(const char* begin, const char* end);

}  // namespace zorbel
