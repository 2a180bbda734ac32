#pragma once
// The Windows side of the operating system's file layer (os_env.h). The editor's paths are UTF-8
// with '/' between folders ("C:/Users/x/input.dat"); '\' is taken as well. At the system they
// are UTF-16, in the "\\?\" form when they are too long for the classic one.
#include <string>

#include "params/os_env.h"

namespace params {

// UTF-8 to UTF-16 and back; bytes that are no UTF-8 become the replacement character.
std::wstring Utf16(const std::string& utf8);
std::string Utf8(const std::wstring& utf16);

// The system's form of a path: UTF-16, '\' between folders, "\\?\" in front of a full path
// of MAX_PATH characters or more.
std::wstring SystemPath(const std::string& path);
// The editor's form of a path the system gives: UTF-8, '/' between folders, no "\\?\".
std::string EditorPath(const std::wstring& path);

// Maps a Windows error met on path onto the editor's file error codes: a missing file is 2
// when its folder exists, else 3; denied access, a file in use, a locked or write-protected
// one 5; too many open files 4; a full disk or quota 101; a bad or too long name 3; any other
// error is "I/O error N" with the system's number.
[[noreturn]] void ThrowWindowsError(unsigned long error, const std::string& path);

}  // namespace params
