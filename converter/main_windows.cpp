// The Windows entry point: the wide-character one, so that the C run time splits the command
// line into UTF-16 arguments and none is squeezed through a code page on the way in;
// platform::arguments takes them from there as UTF-8.
#include "zorbel.hpp"

int wmain(int argc, wchar_t**) { return zorbel::run(argc, nullptr); }
