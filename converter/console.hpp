// What a conversion tells the person running it, on standard output.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "numbers.hpp"

namespace zorbel {

inline void say(std::string_view s) { std::fwrite(s.data(), 1, s.size(), stdout); }

// A count followed by its text, e.g. "12 records processed\n".
inline void say_count(std::int64_t n, std::string_view what) {
    char buf[32];
    char* p = write_int(buf, n);
    say(std::string_view(buf, static_cast<std::size_t>(p - buf)));
    say(what);
}

// The lines naming both files of a conversion.
inline void say_file_names(std::string_view input, std::string_view output) {
    say("[input file name] ");
    say(input);
    say("\n[output file name] ");
    say(output);
    say("\n");
}

}  // namespace zorbel
