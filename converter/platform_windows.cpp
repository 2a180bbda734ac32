// The platform seam on Windows (64-bit, Windows 10 and later; also under Wine).
//
// Names cross the seam as UTF-8 and go to the system as UTF-16 (the wide-character calls),
// so that a name is never squeezed through a code page.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform.hpp"

namespace zorbel::platform {

extern const bool kCanReadAgain = true;

namespace {

// ---- names --------------------------------------------------------------------------------

std::wstring widen(const std::string& s) {
    if (s.empty()) return std::wstring();
    int n = ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

std::string narrow(const wchar_t* w) {
    int n = ::WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return std::string();
    std::string s(static_cast<std::size_t>(n - 1), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
    return s;
}

bool starts_with(const std::wstring& s, const wchar_t* prefix) { return s.rfind(prefix, 0) == 0; }

// The name as the wide-character calls take it. Past the classic limit of 260 characters a
// name only works as a full path behind \\?\, which also turns off the rewriting of / and ..
// that the full path has already done.
std::wstring system_name(const std::string& name) {
    std::wstring w = widen(name);
    if (w.size() < 240 || starts_with(w, L"\\\\?\\") || starts_with(w, L"\\\\.\\")) return w;
    DWORD n = ::GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
    if (n == 0) return w;
    std::wstring full(n, L'\0');
    n = ::GetFullPathNameW(w.c_str(), n, full.data(), nullptr);
    full.resize(n);
    if (starts_with(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

// Devices reached by name (\\.\pipe\x, \\.\COM1) are opened only for the write itself: a
// trial open would take a pipe's one instance.
bool is_device_namespace(const std::string& name) {
    return name.size() >= 4 && (name[0] == '\\' || name[0] == '/') && (name[1] == '\\' || name[1] == '/') &&
           name[2] == '.' && (name[3] == '\\' || name[3] == '/');
}

HANDLE as_handle(File f) { return reinterpret_cast<HANDLE>(f); }
File as_file(HANDLE h) { return h == INVALID_HANDLE_VALUE ? kNoFile : reinterpret_cast<File>(h); }

// Any access, any sharing: only to look at a file (folders too).
HANDLE open_to_inspect(const std::wstring& name) {
    return ::CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// ---- registered temporary files -----------------------------------------------------------

// Few outputs per run (the output, the species name file, the debug log). The names are
// copied once and never freed, so that the console handler's thread can read them.
constexpr int kSlots = 8;
std::atomic<const wchar_t*> g_temporaries[kSlots];

void register_temporary(const std::wstring& path) {
    wchar_t* copy = new wchar_t[path.size() + 1];
    std::memcpy(copy, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    for (auto& slot : g_temporaries) {
        const wchar_t* expected = nullptr;
        if (slot.compare_exchange_strong(expected, copy)) return;
    }
}

void unregister_temporary(const std::wstring& path) {
    for (auto& slot : g_temporaries) {
        const wchar_t* p = slot.load();
        if (p && path == p) {
            slot.store(nullptr);
            return;
        }
    }
}

// ---- the console --------------------------------------------------------------------------

// The console's output code page and the error stream's mode before the run, given back when
// the run ends normally or by an interrupt, so that the window goes on as it was (0: not
// changed; a mode is kept with its top bit set, since 0 is a mode).
std::atomic<UINT> g_console_code_page{0};
std::atomic<unsigned long long> g_error_stream_mode{0};
constexpr unsigned long long kModeKept = 1ull << 63;

void restore_console() {
    UINT cp = g_console_code_page.exchange(0);
    if (cp != 0) ::SetConsoleOutputCP(cp);
    unsigned long long mode = g_error_stream_mode.exchange(0);
    if (mode & kModeKept) ::SetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), static_cast<DWORD>(mode));
}

bool is_console(HANDLE h) {
    DWORD mode;
    return h != nullptr && h != INVALID_HANDLE_VALUE && ::GetConsoleMode(h, &mode);
}

// ---- interrupts ---------------------------------------------------------------------------

std::atomic<int> g_held{0};
std::atomic<bool> g_pending{false};
std::atomic<bool> g_in_place{false};

// How a console program ends on Ctrl-C when it does not catch it.
constexpr UINT kInterruptedStatus = 0xC000013A;  // STATUS_CONTROL_C_EXIT

// Removes what is registered and ends the process at once: no other thread runs on, and no
// library clean-up that could wait on a lock one of them holds.
[[noreturn]] void die_interrupted() {
    discard_temporaries();
    restore_console();
    ::TerminateProcess(::GetCurrentProcess(), kInterruptedStatus);
    ::ExitProcess(kInterruptedStatus);
}

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI on_console_event(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // The outputs are in place: the run finishes as the success it is.
        if (g_in_place.load()) return TRUE;
        if (g_held.load() > 0) {
            // release_interrupts ends the process; this thread only waits for it.
            g_pending.store(true);
            if (g_held.load() > 0) ::Sleep(INFINITE);
        }
        die_interrupted();
    default:
        return FALSE;
    }
}

}  // namespace

// ---- the process ----------------------------------------------------------------------------

void prepare_process() {
    // Bytes out as they are: no CR put before each LF.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // A drive without a disk is an error of the open, never a dialog box.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    // A console shows the UTF-8 of file names as the characters they are.
    if (is_console(::GetStdHandle(STD_OUTPUT_HANDLE)) || is_console(::GetStdHandle(STD_ERROR_HANDLE))) {
        UINT cp = ::GetConsoleOutputCP();
        if (cp != 0 && cp != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) g_console_code_page.store(cp);
        std::atexit(restore_console);
    }
    ::SetConsoleCtrlHandler(on_console_event, TRUE);
}

std::vector<std::string> arguments(int argc, char** argv) {
    (void)argv;
    // The wide-character entry point has the C run time split the command line into UTF-16
    // arguments; without it, the system splits the wide command line by the same rules.
    wchar_t** wide = __wargv;
    int count = argc;
    HLOCAL owned = nullptr;
    if (!wide) {
        wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
        owned = wide;
    }
    std::vector<std::string> out;
    for (int i = 0; wide && i < count; ++i) out.push_back(narrow(wide[i]));
    if (owned) ::LocalFree(owned);
    return out;
}

bool close_standard_output() {
    const bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout);
    return std::fclose(stdout) == 0 && flushed;
}

unsigned processor_count() {
    DWORD_PTR process = 0, system = 0;
    unsigned n = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system))
        n = static_cast<unsigned>(__builtin_popcountll(static_cast<unsigned long long>(process)));
    if (n == 0) n = std::thread::hardware_concurrency();
    return n > 0 ? n : 1;
}

// ---- files ------------------------------------------------------------------------------------

File open_for_reading(const std::string& name) {
    // Folders open too (and then fail to read), as on POSIX: "cannot read", not "not found".
    // Others may go on reading and writing the file, as they may on POSIX.
    HANDLE h = ::CreateFileW(system_name(name).c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    return as_file(h);
}

long long regular_size(File f) {
    HANDLE h = as_handle(f);
    BY_HANDLE_FILE_INFORMATION info;
    if (::GetFileType(h) != FILE_TYPE_DISK || !::GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return -1;
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(h, &size)) return -1;
    return size.QuadPart;
}

long long read_some(File f, char* buffer, std::size_t n) {
    DWORD want = static_cast<DWORD>(n < (1u << 30) ? n : (1u << 30));
    DWORD got = 0;
    if (::ReadFile(as_handle(f), buffer, want, &got, nullptr)) return got;
    // A pipe whose writer has closed it is at its end.
    DWORD e = ::GetLastError();
    if (e == ERROR_BROKEN_PIPE || e == ERROR_HANDLE_EOF) return 0;
    return -1;
}

bool rewind(File f) {
    LARGE_INTEGER zero;
    zero.QuadPart = 0;
    return ::SetFilePointerEx(as_handle(f), zero, nullptr, FILE_BEGIN) != 0;
}

bool write_all(File f, const char* bytes, std::size_t n) {
    while (n > 0) {
        DWORD chunk = static_cast<DWORD>(n < (1u << 30) ? n : (1u << 30));
        DWORD put = 0;
        if (!::WriteFile(as_handle(f), bytes, chunk, &put, nullptr) || put == 0) return false;
        bytes += put;
        n -= put;
    }
    return true;
}

bool write_all_at(File f, const char* bytes, std::size_t n, long long at) {
    HANDLE h = as_handle(f);
    // A positioned write on a synchronous handle also moves the file pointer: put it back.
    LARGE_INTEGER zero{}, position{};
    if (!::SetFilePointerEx(h, zero, &position, FILE_CURRENT)) return false;
    bool ok = true;
    while (ok && n > 0) {
        DWORD chunk = static_cast<DWORD>(n < (1u << 30) ? n : (1u << 30));
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(static_cast<unsigned long long>(at));
        where.OffsetHigh = static_cast<DWORD>(static_cast<unsigned long long>(at) >> 32);
        DWORD put = 0;
        ok = ::WriteFile(h, bytes, chunk, &put, &where) && put > 0;
        bytes += put;
        n -= put;
        at += put;
    }
    return ::SetFilePointerEx(h, position, nullptr, FILE_BEGIN) && ok;
}

bool close(File f) { return ::CloseHandle(as_handle(f)) != 0; }

std::size_t file_name_start(const std::string& path) {
    std::size_t at = path.find_last_of("\\/");
    if (at != std::string::npos) return at + 1;
    if (path.size() >= 2 && path[1] == ':') return 2;
    return 0;
}

namespace {

// The volume and the file's number on it: 128 bits where the file system has them (ReFS),
// else the classic 64.
struct Identity {
    unsigned long long volume = 0;
    unsigned char id[16] = {};
};

bool identity_of(HANDLE h, Identity& out) {
    FILE_ID_INFO ids;
    if (::GetFileInformationByHandleEx(h, FileIdInfo, &ids, sizeof ids)) {
        out.volume = ids.VolumeSerialNumber;
        std::memcpy(out.id, &ids.FileId, sizeof out.id);
        return true;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(h, &info)) return false;
    out.volume = info.dwVolumeSerialNumber;
    const unsigned long long index = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    std::memcpy(out.id, &index, sizeof index);
    return true;
}

}  // namespace

bool same_file(File f, const std::string& path) {
    if (is_device_namespace(path)) return false;
    HANDLE other = open_to_inspect(system_name(path));
    if (other == INVALID_HANDLE_VALUE) return false;
    Identity a, b;
    const bool same = identity_of(as_handle(f), a) && identity_of(other, b) && a.volume == b.volume &&
                      std::memcmp(a.id, b.id, sizeof a.id) == 0;
    ::CloseHandle(other);
    return same;
}

bool file_stamp(File f, FileStamp& stamp) {
    const HANDLE h = as_handle(f);
    Identity identity;
    FILE_BASIC_INFO times;
    LARGE_INTEGER size;
    if (!identity_of(h, identity) || !::GetFileInformationByHandleEx(h, FileBasicInfo, &times, sizeof times) ||
        !::GetFileSizeEx(h, &size))
        return false;
    stamp.volume = identity.volume;
    std::memcpy(stamp.id, identity.id, sizeof stamp.id);
    stamp.size = size.QuadPart;
    stamp.modified = times.LastWriteTime.QuadPart;
    stamp.changed = times.ChangeTime.QuadPart;
    return true;
}

// ---- outputs written whole or not at all ------------------------------------------------------

namespace {

// Opens the output in place, as a plain create-or-truncate does.
bool open_directly(const std::string& name, Output& out) {
    HANDLE h = ::CreateFileW(system_name(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    out.file = as_file(h);
    out.regular = ::GetFileType(h) == FILE_TYPE_DISK;
    out.target = name;
    out.temporary.clear();
    return true;
}

// The file's own path, at the end of any chain of symbolic links or junctions (which stay as
// they are): the temporary file goes beside it, on its volume. The name itself when the
// system cannot tell.
std::string final_target(const std::string& name, HANDLE opened) {
    DWORD n = ::GetFinalPathNameByHandleW(opened, nullptr, 0, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return name;
    std::wstring path(n, L'\0');
    n = ::GetFinalPathNameByHandleW(opened, path.data(), n, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0 || n >= path.size()) return name;
    path.resize(n);
    return narrow(path.c_str());
}

// A new file in the target's folder, named after the target and this process. Others may
// read it, and the console handler may delete it while it is open.
HANDLE create_temporary(const std::string& target, std::string& name) {
    static std::atomic<unsigned> counter{0};
    const std::size_t at = file_name_start(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string tail = ".tmp" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(counter++);
        name = target.substr(0, at) + temporary_file_name(target.substr(at), tail);
        HANDLE h = ::CreateFileW(system_name(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                 nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) return h;
    }
    return INVALID_HANDLE_VALUE;
}

// Whether the last part of a new output's name fits its volume's longest name (counted in
// UTF-16 units, as the volume counts). Where the folder or volume cannot tell, the create decides.
bool name_fits_volume(const std::string& target) {
    const std::size_t at = file_name_start(target);
    std::string folder = at == 0 ? "." : target.substr(0, at);
    if (folder.back() == ':') folder += '.';
    HANDLE h = ::CreateFileW(system_name(folder).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return true;
    DWORD longest = 0;
    const bool known = ::GetVolumeInformationByHandleW(h, nullptr, 0, nullptr, &longest, nullptr, nullptr, 0) != 0;
    ::CloseHandle(h);
    return !known || longest == 0 || widen(target.substr(at)).size() <= longest;
}

// Whether the file's own name is one of the devices every folder holds: AUX, PRN, COM1 to COM9
// or LPT1 to LPT9 (also with ¹ ² ³ for the digit), in any case, before any extension, blanks or
// colon. NUL and CON are not among them here: writing to those never waits.
bool is_reserved_device(const std::string& name) {
    std::string own = name.substr(file_name_start(name));
    own = own.substr(0, own.find_first_of(".:"));
    while (!own.empty() && own.back() == ' ') own.pop_back();
    for (char& c : own) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    if (own == "AUX" || own == "PRN") return true;
    if (own.rfind("COM", 0) != 0 && own.rfind("LPT", 0) != 0) return false;
    const std::string digit = own.substr(3);
    return (digit.size() == 1 && digit[0] >= '1' && digit[0] <= '9') || digit == "\xC2\xB9" || digit == "\xC2\xB2" ||
           digit == "\xC2\xB3";
}

}  // namespace

bool create_output(const std::string& name, Output& out) {
    // A serial or printer port would take the conversion, or wait for ever on a line nobody
    // answers: no output of a conversion.
    if (is_reserved_device(name)) return false;
    if (is_device_namespace(name)) return open_directly(name, out);
    const std::wstring wide = system_name(name);
    HANDLE existing = open_to_inspect(wide);
    std::string target = name;
    if (existing != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION info;
        const bool disk = ::GetFileType(existing) == FILE_TYPE_DISK;
        const bool ok = ::GetFileInformationByHandle(existing, &info) != 0;
        // Devices (NUL, CON, COM1), pipes and the console are written as they are.
        if (!disk || !ok) {
            ::CloseHandle(existing);
            return open_directly(name, out);
        }
        // A folder, or a file marked read-only, is no output to replace.
        if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) {
            ::CloseHandle(existing);
            return false;
        }
        target = final_target(name, existing);
        ::CloseHandle(existing);
        // Refused when this user may not write it (denied, or held open by a program that
        // lets nobody write), as a plain open for writing would be.
        HANDLE probe = ::CreateFileW(system_name(target).c_str(), GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        if (probe == INVALID_HANDLE_VALUE) return false;
        ::CloseHandle(probe);
    } else if (!name_fits_volume(target)) {
        // A name that could never be put in place: refused now, as a plain create would be,
        // not after the whole conversion.
        return false;
    }
    std::string temporary;
    // A Ctrl-C between creating the temporary and registering it would leave it behind.
    hold_interrupts();
    HANDLE h = create_temporary(target, temporary);
    if (h != INVALID_HANDLE_VALUE) register_temporary(system_name(temporary));
    release_interrupts();
    if (h == INVALID_HANDLE_VALUE) {
        // A folder that takes no new file may still hold a writable output: written in place.
        return existing != INVALID_HANDLE_VALUE && open_directly(name, out);
    }
    out.file = as_file(h);
    out.regular = true;
    out.target = target;
    out.temporary = temporary;
    return true;
}

bool commit_output(Output& out) {
    const bool closed = close(out.file);
    out.file = kNoFile;
    if (out.temporary.empty()) return closed;
    const std::wstring temporary = system_name(out.temporary), target = system_name(out.target);
    // ReplaceFile keeps what the old output carried (its permissions, attributes, creation
    // time); where there is none, or the file system cannot, a rename with replace does.
    bool done = closed && (::ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                                          nullptr, nullptr) ||
                           ::MoveFileExW(temporary.c_str(), target.c_str(),
                                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    if (done) {
        unregister_temporary(temporary);
        out.temporary.clear();
        return true;
    }
    discard_output(out);
    return false;
}

bool regular_file_in_system_folders(const std::string&) { return false; }

bool set_aside(Output& out) {
    if (out.temporary.empty() || out.copy) return true;
    const std::wstring target = system_name(out.target);
    if (::GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
    static std::atomic<unsigned> counter{0};
    const std::size_t at = file_name_start(out.target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string tail = ".old" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(counter++);
        const std::string aside = out.target.substr(0, at) + temporary_file_name(out.target.substr(at), tail);
        const std::wstring wide = system_name(aside);
        if (::GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
        if (!::CreateHardLinkW(wide.c_str(), target.c_str(), nullptr)) {
            // A volume without hard links (FAT): the old file itself steps aside.
            if (!::MoveFileExW(target.c_str(), wide.c_str(), 0)) return false;
            out.moved = true;
        }
        out.aside = aside;
        return true;
    }
    return false;
}

bool remove_file(const std::string& name) { return ::DeleteFileW(system_name(name).c_str()) != 0; }

bool move_over(const std::string& from, const std::string& to) {
    return ::MoveFileExW(system_name(from).c_str(), system_name(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

void discard_output(Output& out) {
    if (out.file != kNoFile) close(out.file);
    out.file = kNoFile;
    if (out.temporary.empty()) return;
    const std::wstring temporary = system_name(out.temporary);
    ::DeleteFileW(temporary.c_str());
    unregister_temporary(temporary);
    out.temporary.clear();
}

void discard_temporaries() {
    for (auto& slot : g_temporaries) {
        const wchar_t* p = slot.exchange(nullptr);
        if (p) ::DeleteFileW(p);
    }
}

void hold_interrupts() { g_held.fetch_add(1); }

void release_interrupts() {
    if (g_held.fetch_sub(1) == 1 && g_pending.load()) die_interrupted();
}

void outputs_in_place() {
    g_in_place.store(true);
    // A console handler that came while held sleeps on; the run ends by itself.
    g_held.fetch_sub(1);
}

// ---- the terminal -----------------------------------------------------------------------------

bool error_stream_is_terminal() {
    HANDLE h = ::GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode;
    if (h == nullptr || h == INVALID_HANDLE_VALUE || !::GetConsoleMode(h, &mode)) return false;
    if (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) return true;
    if (!::SetConsoleMode(h, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) return false;
    g_error_stream_mode.store(kModeKept | mode);
    return true;
}

unsigned error_stream_width() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!::GetConsoleScreenBufferInfo(::GetStdHandle(STD_ERROR_HANDLE), &info)) return 0;
    return static_cast<unsigned>(info.srWindow.Right - info.srWindow.Left + 1);
}

void write_error_stream(const char* bytes, std::size_t n) {
    HANDLE h = ::GetStdHandle(STD_ERROR_HANDLE);
    while (n > 0) {
        DWORD put = 0;
        if (!::WriteFile(h, bytes, static_cast<DWORD>(n < (1u << 30) ? n : (1u << 30)), &put, nullptr) || put == 0)
            return;
        bytes += put;
        n -= put;
    }
}

// ---- memory -----------------------------------------------------------------------------------

// Committed pages are zeroed and take real memory only when first written; the commit
// charge is the whole size.
void* reserve_memory(std::size_t bytes) { return ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE); }

void* grow_memory(void* memory, std::size_t old_bytes, std::size_t new_bytes) {
    void* p = reserve_memory(new_bytes);
    if (!p) return nullptr;
    std::memcpy(p, memory, old_bytes < new_bytes ? old_bytes : new_bytes);
    release_memory(memory, old_bytes);
    return p;
}

void release_memory(void* memory, std::size_t bytes) {
    (void)bytes;
    ::VirtualFree(memory, 0, MEM_RELEASE);
}

}  // namespace zorbel::platform
