#pragma once
// The model keeps texts as UTF-8 bytes; Windows wants UTF-16. Bytes that are no UTF-8 show as
// the replacement character rather than vanish.
#include <string>

namespace pakmor_win32 {

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);
std::string Utf8(const wchar_t* wide);

}  // namespace pakmor_win32
