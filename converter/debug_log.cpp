/*
 * Keeps the sort trace's log behind one global pointer: unless the switch is 1 it stays null, and
 * writing or finishing then does nothing.
 */
#include "debug_log.hpp"

#include "io.hpp"

zorbel::OutputFile* debugfp = nullptr;
std::string sDebugLine;

namespace zorbel {

namespace {
constexpr const char* kDebugLogName = "debug_log.txt";
}  // namespace

void open_debug_log() {
    if (iDebugSort != 1) return;
    // Static because debugfp and the list of open outputs hold its address after this returns.
    static OutputFile log;
    if (!log.create(kDebugLogName)) abort_cannot_create(kDebugLogName);
    debugfp = &log;
    debugfp->write("main start\n\n");
}

void write_debug_line() {
    if (debugfp) debugfp->write(sDebugLine);
}

void finish_debug_log() {
    if (!debugfp) return;
    debugfp->write("\nmain end\n");
    debugfp->flush();
    // Later trace lines are dropped; the log stays registered for commit_outputs.
    debugfp = nullptr;
}

}  // namespace zorbel
