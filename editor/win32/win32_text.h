#pragma once
// The model keeps texts as UTF-8 bytes; Windows wants UTF-16. The file layer's conversions
// serve the skin too.
#include <string>

#include "params/env_windows.h"

namespace pakmor_win32 {

inline std::wstring Wide(const std::string& utf8) { return params::Utf16(utf8); }
inline std::string Utf8(const std::wstring& wide) { return params::Utf8(wide); }
inline std::string Utf8(const wchar_t* wide) { return wide ? params::Utf8(std::wstring(wide)) : std::string(); }

}  // namespace pakmor_win32
