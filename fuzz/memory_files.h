#pragma once
// A folder held in memory for the fuzz targets: the targets link with -Wl,--wrap for each file
// call the product makes (see MEMORY_FILE_CALLS in CMakeLists.txt), so the product's own reading
// and writing code runs unchanged, but on paths below kMemoryFolder it meets this folder instead
// of the kernel. Every other path and descriptor goes to the real call.
#include <string>
#include <string_view>

namespace memory_files {

// Not a folder of the real file system, so no real file is ever touched by mistake.
inline constexpr std::string_view kMemoryFolder = "/fuzz-memory";

// Creates or replaces a file of the memory folder; name is a path below kMemoryFolder.
void Put(const std::string& path, std::string_view bytes);
// The content of a file of the memory folder; aborts when there is none.
const std::string& Get(const std::string& path);
// How many descriptors of the memory folder are open.
int OpenCount();

}  // namespace memory_files
