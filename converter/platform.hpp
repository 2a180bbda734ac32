// Everything the operating system decides, for the converter: files, replacing an output
// whole, file identity, interrupts, the terminal, memory reservations and the processors.
// One implementation per system (platform_posix.cpp, platform_windows.cpp, and for the
// browser page platform_web.cpp; the POSIX two share posix_calls.cpp); no other file of the
// converter includes a system header. File names and arguments are UTF-8 bytes on every
// system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zorbel::platform {

// ---- the process ----------------------------------------------------------------------

// Called once, first thing. Makes a write to a pipe whose reader has gone away, and one past
// the file size limit, an error of that write (never a signal that ends the process);
// installs the interrupt cleanup: on an interrupt (POSIX: SIGINT, SIGTERM, SIGHUP, SIGQUIT,
// SIGXCPU; Windows: Ctrl-C, Ctrl-Break, the console closing) every registered temporary file
// is removed, then the process ends as that interrupt ends it (POSIX: the signal's own
// status). Standard output and standard error write their bytes unchanged (no CR added
// before LF).
void prepare_process();

// The command line as UTF-8 texts, argument 0 first (Windows: from the wide-character
// command line, whatever the code page; POSIX: argv as it is).
std::vector<std::string> arguments(int argc, char** argv);

// At the end of a run: flushes standard output and closes it; false when what was written to
// it could not all be written (a full disk, a reader gone, an error found on closing).
bool close_standard_output();

// The processors this process may run on (its affinity), at least 1.
unsigned processor_count();

// ---- files ----------------------------------------------------------------------------

// An open file: a descriptor on POSIX, a HANDLE on Windows, as an integer.
using File = std::intptr_t;
inline constexpr File kNoFile = -1;

// Opens an existing file for reading; kNoFile when it cannot be opened (missing, no
// permission). Must not wait on a FIFO with no writer any longer than a plain open does.
File open_for_reading(const std::string& name);

// The size of a regular file open as f; -1 for anything else (a pipe, a console, a device).
long long regular_size(File f);

// Reads up to n bytes; returns the count read, 0 at the end, -1 on an error. A read
// interrupted before it got anything is retried.
long long read_some(File f, char* buffer, std::size_t n);

// Whether a regular file can be read a second time (false in the page, whose host reads the
// input from its own position); where it can, rewind moves the file's position back to its
// start, false on an error.
extern const bool kCanReadAgain;
bool rewind(File f);

// Writes all n bytes; false on any error (a full disk, a reader that has gone away).
bool write_all(File f, const char* bytes, std::size_t n);

// Writes all n bytes at byte offset `at` of a regular file, without moving or using its
// current position; false on any error.
bool write_all_at(File f, const char* bytes, std::size_t n, long long at);

// Closes; false when closing reports an error (a write error found late). Never retried.
bool close(File f);

// Where the file's own name starts in `path`: after the last "/" (Windows: after the last
// "/" or "\", or after a drive's colon as in C:out.csv); 0 when the path is a bare name.
std::size_t file_name_start(const std::string& path);

// The name of the hidden temporary file written beside an output named `base` (a name
// without folder): "." + base + tail, with base cut at a character's start so that the
// whole stays within 255 bytes, the longest name a folder holds on every system here.
inline std::string temporary_file_name(const std::string& base, const std::string& tail) {
    constexpr std::size_t kLongestName = 255;
    std::size_t keep = base.size();
    if (1 + keep + tail.size() > kLongestName) {
        keep = kLongestName > 1 + tail.size() ? kLongestName - 1 - tail.size() : 0;
        while (keep > 0 && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80) --keep;
    }
    std::string name(1, '.');
    name.append(base, 0, keep);
    name += tail;
    return name;
}

// True when `path` names the very file open as f, whatever the spelling of the path
// (symbolic and hard links followed): POSIX compares device and inode, Windows the volume
// serial number and the file index. False when `path` names nothing.
bool same_file(File f, const std::string& path);

// What shows that a file was changed or replaced between two looks at it: its identity
// (POSIX: device and inode; Windows: volume serial number and file id), its size, and the
// times of the last change of its content and of its status (POSIX: st_mtim and st_ctim;
// Windows: LastWriteTime and ChangeTime), in the system's own units.
struct FileStamp {
    std::uint64_t volume = 0;
    unsigned char id[16] = {};
    long long size = 0;
    long long modified = 0;
    long long changed = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file open as f; false when the system cannot give it.
bool file_stamp(File f, FileStamp& stamp);

// ---- outputs written whole or not at all ------------------------------------------------

// An output under way.
struct Output {
    File file = kNoFile;
    bool regular = false;    // a regular file (write_all_at works on it)
    std::string target;      // the file that commit_output replaces (symbolic links followed)
    std::string temporary;   // the temporary file written instead; empty when written directly
    bool copy = false;       // the temporary is in another folder: copied over the target
    std::string aside;       // the old target kept under this name by set_aside
    bool moved = false;      // the old target was renamed to `aside` (no second link to it)
    File lock = kNoFile;     // POSIX: the descriptor whose lock marks the temporary as in use
};

// Starts writing the output `name`; false when it cannot be created (nothing is then
// left behind).
// - When `name` is a regular file or names nothing yet: creates a new temporary file in
//   the folder of the final target (the end of any chain of symbolic links, which stay as
//   they are), which commit_output renames over the target. An existing target must be
//   writable by this user, else false; its permissions (and, where allowed, owner and
//   group) are given to the temporary file. The temporary file is registered: an
//   interrupt or discard_temporaries removes it. POSIX: it is locked while it is written,
//   and temporary files of this program that no run holds locked (left by a run that was
//   killed) are removed from that folder first.
// - An existing target in a folder that takes no new file: the temporary file is created
//   in the system's temporary folder instead (out.copy), and commit_output copies it over
//   the target.
// - Anything else (a device such as /dev/null or NUL, a FIFO, a console, standard output
//   named by a path): opened for writing directly, created or emptied as by a plain open
//   for writing; out.temporary stays empty. Windows: the reserved device names other than
//   NUL and CON (AUX, PRN, COM1 to COM9, LPT1 to LPT9, with any extension) are refused.
bool create_output(const std::string& name, Output& out);

// True when `name` lies in the system's own folders of devices and processes (POSIX: /dev,
// /proc, however reached, but not a file system mounted there for files such as /dev/shm)
// and is no device or other special file there: no regular file is to be made or replaced
// among them.
bool regular_file_in_system_folders(const std::string& name);

// Finishes an output: closes it and, for a temporary file, puts it in place of the target
// in one step (POSIX rename; Windows MoveFileEx with replace, or ReplaceFile), then
// unregisters it. False on any failure: the temporary file is then removed and the target
// is as it was. A temporary in another folder (out.copy) is copied over the target; when
// that copy fails, the target has lost what it held.
bool commit_output(Output& out);

// For several outputs with temporary files put in place together: before any is, keeps the
// old target (if any) under a hidden name beside it, out.aside (a second link where the
// system makes one, else the target itself renamed there: out.moved); false when it cannot.
// An output copied over its target (out.copy) has nothing kept aside.
bool set_aside(Output& out);

// Removes a file; false when it cannot.
bool remove_file(const std::string& name);

// Renames `from` over `to` in one step; false when it cannot.
bool move_over(const std::string& from, const std::string& to);

// Closes the output without putting it in place: a temporary file is removed and
// unregistered, a direct output is just closed. For a failed run.
void discard_output(Output& out);

// Removes every registered temporary file, from any thread; for the way out of a failure,
// after which the process ends. Must not allocate memory.
void discard_temporaries();

// While interrupts are held, an interrupt waits and takes effect when they are released
// (it then still removes what is registered and ends the process). Held around putting a
// run's outputs in place, so that an interrupt leaves all of them done or none.
void hold_interrupts();
void release_interrupts();
// Ends the hold once the run's outputs are in place: the run has done its work, so from now
// on an interrupt (also one that came while held) no longer ends it.
void outputs_in_place();

// ---- the terminal -----------------------------------------------------------------------

// True when standard error is a terminal (a console on Windows) on which a line can be
// redrawn in place with "\r" and erased with the sequence ESC [ K (Windows: enable virtual
// terminal processing; false when it cannot be enabled).
bool error_stream_is_terminal();

// Columns of the terminal of standard error; 0 when unknown.
unsigned error_stream_width();

// Writes the bytes to standard error unbuffered, ignoring failures (interruptions retried).
void write_error_stream(const char* bytes, std::size_t n);

// ---- memory -----------------------------------------------------------------------------

// Reserves `bytes` of zeroed memory for a large array that fills from its start: the
// system should take real memory only as the pages are first written. Null when the
// address space cannot be had. `bytes` is a multiple of 2 MiB; the result is aligned to
// 2 MiB when the system allows. Large pages are asked for where available, from 8 MiB on:
// fewer misses of the page tables in the sort, but each is cleared whole when first touched.
void* reserve_memory(std::size_t bytes);

// Grows a reservation from `old_bytes` to `new_bytes`, keeping its content; it may move.
// Null when it cannot (the old one then stays valid).
void* grow_memory(void* memory, std::size_t old_bytes, std::size_t new_bytes);

// Gives a reservation back.
void release_memory(void* memory, std::size_t bytes);

}  // namespace zorbel::platform
