// What the converter's two POSIX seams share (platform_posix.cpp on the system itself,
// platform_web.cpp in the browser page's runtime): the registry of temporary files that an
// interrupt removes, the interrupt hold, symbolic links followed to their end, a direct
// output, and the plain loops of reading and writing a descriptor.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>

#include "platform.hpp"

struct stat;

namespace zorbel::platform::posix {

// Temporary files removed by an interrupt or discard_temporaries, kept as names that a
// signal handler on any thread can read at any moment.
void register_temporary(const std::string& path);
void unregister_temporary(const std::string& path);
bool is_registered(const std::string& path);

// Catches these signals with the interrupt cleanup, but for any the caller chose to ignore
// (nohup, a background job), which stays ignored.
void catch_interrupts(std::initializer_list<int> signals);
// Ends a hold_interrupts for good: the signals caught are ignored from now on (rather than
// caught, so that no write is cut short by one), and one that came meanwhile is dropped.
void ignore_interrupts();

// `path` up to its own name ("" for a bare name).
std::string folder_of(const std::string& path);

// The end of a chain of symbolic links from `name` (name itself when it is none); empty
// when the chain does not end (a loop, too deep). The chain is not followed out of the
// system's folders of devices and processes: /dev/stdout leads there to whatever standard
// output is, a regular file too, and is still to be written as it is.
std::string final_target(const std::string& name);

// Opens the output in place, as a plain create-or-truncate does.
bool open_directly(const std::string& name, Output& out);

// `out` is the temporary file `fd` written for `target`; it gets the permissions of the old
// target `old` when there is one, and its owner and group where this user may give them.
void start_temporary_output(Output& out, int fd, const std::string& target, const std::string& temporary,
                            const struct stat* old);

// The calls of platform.hpp on a descriptor, past any host.
long long read_some(int fd, char* buffer, std::size_t n);
bool write_all(int fd, const char* bytes, std::size_t n);
bool write_all_at(int fd, const char* bytes, std::size_t n, long long at);
bool close(int fd);

}  // namespace zorbel::platform::posix
