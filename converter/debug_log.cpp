#include "debug_log.hpp"

#include "io.hpp"

std::FILE* debugfp = nullptr;
std::string sDebugLine;

namespace zorbel {

namespace {
constexpr const char* kDebugLogName = "debug_log.txt";
}  // namespace

void open_debug_log() {
    if (iDebugSort != 1) return;
    debugfp = std::fopen(kDebugLogName, "w");
    if (!debugfp) abort_cannot_create(kDebugLogName);
    std::fputs("main start\n\n", debugfp);
}

void write_debug_line() {
    if (!debugfp) return;
    if (std::fwrite(sDebugLine.data(), 1, sDebugLine.size(), debugfp) != sDebugLine.size()) abort_cannot_write(kDebugLogName);
}

void finish_debug_log() {
    if (!debugfp) return;
    std::FILE* f = debugfp;
    debugfp = nullptr;
    bool ok = std::fputs("\nmain end\n", f) >= 0;
    ok = std::fflush(f) == 0 && ok && !std::ferror(f);
    ok = std::fclose(f) == 0 && ok;
    if (!ok) abort_cannot_write(kDebugLogName);
}

}  // namespace zorbel
