// The converter's hooks into the page's worker.
#include <emscripten/emscripten.h>
#include <emscripten/threading.h>

#include <cerrno>
#include <cstdio>

#include "progress.hpp"

namespace {

// On the runtime's own thread: what was printed goes out, then the worker hears the status.
// No static destructor runs, as natively.
void report_exit(int status) {
    std::fflush(nullptr);
    EM_ASM({ Module['conversionExit']($0); }, status);
}

}  // namespace

extern "C" {

// The progress counters, polled by the worker in shared memory: the conversion never waits
// for the page.
EMSCRIPTEN_KEEPALIVE const void* zorbel_bytes_read_counter() { return &zorbel::progress::detail::bytes_read; }
EMSCRIPTEN_KEEPALIVE const void* zorbel_records_counter() { return &zorbel::progress::detail::records; }

// The page's console panel is no terminal: the program writes there as into a pipe (no
// progress line drawn in place; the page shows its own bar).
int isatty(int) {
    errno = ENOTTY;
    return 0;
}

// A failure ends the run at once from whichever thread meets it. Here the C library's
// immediate exit would end only that thread, so the status goes to the runtime's thread and
// this one waits to be ended with the worker. On one thread the worker must get its thread
// back instead: the run unwinds to the runtime, which takes "unwind" as a program's end.
void _Exit(int status) {
#ifdef __EMSCRIPTEN_PTHREADS__
    if (emscripten_is_main_runtime_thread()) {
        report_exit(status);
    } else {
        emscripten_async_run_in_main_runtime_thread(EM_FUNC_SIG_VI, report_exit, status);
    }
    for (;;) emscripten_thread_sleep(1e9);
#else
    report_exit(status);
    EM_ASM({ throw 'unwind'; });
    __builtin_unreachable();
#endif
}
}
