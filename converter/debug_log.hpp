// The sort trace: the switch fixed when the program is built, and the debug log it adds.
// Only the converter's own sources include this header: the build gives each of them
// ZORBEL_DEBUG_SORT (0 or 1), so the switch has one value and one place.
#pragma once

#include <cstdint>
#include <string>

#include "io.hpp"

inline constexpr std::int32_t iDebugSort = ZORBEL_DEBUG_SORT;

// The debug log "debug_log.txt" while the switch is on and the log is open, else null. An
// output like any other: put in place with the run's outputs, removed on a failure.
extern zorbel::OutputFile* debugfp;
// Each trace line is formatted here, then written to the debug log.
extern std::string sDebugLine;

namespace zorbel {

// Creates the debug log when the switch is on (or ends the run when it cannot).
void open_debug_log();
// Writes sDebugLine to the debug log.
void write_debug_line();
// Writes the log's closing line, before the conversion reports success.
void finish_debug_log();

}  // namespace zorbel
