// One conversion type end to end on a file, against the plain model of zorbel_model.hpp.
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scratch_dir.h"
#include "zorbel.hpp"
#include "zorbel_model.hpp"

#ifndef ZORBEL_TYPE
#error "ZORBEL_TYPE (1 to 5) picks the conversion"
#endif

namespace {

using zorbel_model::order;
using zorbel_model::tabular;

std::string g_dir, g_in, g_out, g_names;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Expect(const std::string& got, const std::string& want, const char* what) {
  if (got == want) return;
  std::size_t i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
  std::size_t from = i < 40 ? 0 : i - 40;
  std::fprintf(stderr, "%s differs from the model at byte %zu\n  got:  [%s]\n  want: [%s]\n", what, i,
               got.substr(from, 80).c_str(), want.substr(from, 80).c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The conversions report on standard output; the fuzzer's own report goes to standard error.
  int null = ::open("/dev/null", O_WRONLY);
  if (null >= 0) ::dup2(null, 1);
  // Huge pages make every small run clear 2 MiB per array: the fuzzer would mostly wait on that.
  ::prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
  g_dir = MakeScratchDir("zorbel_fuzz");
  g_in = g_dir + "/in.csv";
  g_out = g_dir + "/out.csv";
  g_names = g_dir + "/spname_out.csv";
  std::atexit([] {
    ::unlink(g_in.c_str());
    ::unlink(g_out.c_str());
    ::unlink(g_names.c_str());
    ::rmdir(g_dir.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const int type = ZORBEL_TYPE;
  // Five leading bytes choose the options of type 5: the flags, then the base species index.
  bool suppress = false, hectares = false;
  std::int32_t base = 0;
  if (type == 5) {
    if (bytes.size() < 5) return -1;
    suppress = bytes[0] & 1;
    hectares = bytes[0] & 2;
    std::memcpy(&base, bytes.data() + 1, sizeof base);
    if (bytes[0] & 4) base %= 1000;  // mostly small indices, as people give them
    bytes.remove_prefix(5);
  }
  {
    std::ofstream f(g_in, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  if (type == 1) {
    ExecuteMatrixConversion_Tabular_To_Relational(g_in, g_out);
    Expect(ReadFile(g_out), tabular(bytes, false, 0, false, false).first, "output file");
  } else if (type == 5) {
    ExecuteMatrixConversion_Tabular_To_Relational_AddSpeciesIndex(g_in, g_out, base, suppress, hectares);
    auto [out, names] = tabular(bytes, true, base, suppress, hectares);
    Expect(ReadFile(g_out), out, "output file");
    Expect(ReadFile(g_names), names, "species name file");
  } else {
    ExecuteMatrixConversion_order(g_in, g_out, type);
    Expect(ReadFile(g_out), order(bytes, type), "output file");
  }
  return 0;
}
