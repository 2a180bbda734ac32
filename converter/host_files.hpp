// Files whose bytes the host moves itself, past the system's file calls: in the browser page
// the input is a file the user chose and the outputs go to the folder the user opened, where
// the runtime's own file calls would each wait for the page's thread. Only the WebAssembly
// build asks the host; without one every file is the system's.
#pragma once

#include <cstddef>
#include <string>

namespace zorbel::platform::host {

// The input was opened as `file`; from now on the host may read it.
void input_opened(int file);
// False when `file` is no file of the host's; else `got` is the count read (0 at the end,
// -1 on an error).
bool read(int file, char* buffer, std::size_t n, long long& got);

enum class Taken { no, yes, refused };
// An output was created as `file`, a temporary file for `target`: yes when the host writes
// it from now on, refused when the host cannot write it there (nothing is left behind).
Taken output_created(int file, const std::string& target);
// False when `file` is no file of the host's; else `ok` tells whether the n bytes were
// written at offset `at` (-1: after the last bytes written without an offset).
bool write(int file, const char* bytes, std::size_t n, long long at, bool& ok);
// False when `file` is no file of the host's; else `ok` tells whether the output was put in
// place whole (when not, what was there before stays).
bool commit(int file, bool& ok);
// Drops a host's output, if `file` is one: what was there before stays.
void discard(int file);
// `file` is closed: no longer the host's.
void closed(int file);

}  // namespace zorbel::platform::host
