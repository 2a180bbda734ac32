// One conversion type end to end on a file, against a plain model of the conversion: one line
// at a time, the cells of each line, and for the order types the textbook heap sort, whose
// order of equal keys the converter must give exactly. The cell scanner and the number
// reading and writing the model uses are checked on their own by the zorbel_lines target.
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

#include "cells.hpp"
#include "numbers.hpp"
#include "scratch_dir.h"
#include "zorbel.hpp"

#ifndef ZORBEL_TYPE
#error "ZORBEL_TYPE (1 to 5) picks the conversion"
#endif

namespace {

std::string g_dir, g_in, g_out, g_names;

// The file's lines: each ends at a LF, which goes with a CR directly before it.
std::vector<std::string_view> Lines(std::string_view file) {
  std::vector<std::string_view> lines;
  while (!file.empty()) {
    std::size_t lf = file.find('\n');
    std::string_view line = file.substr(0, lf);
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (lf == std::string_view::npos) break;
    file.remove_prefix(lf + 1);
  }
  return lines;
}

std::int32_t Id(std::string_view c) { return zorbel::read_id(c.data(), c.data() + c.size()); }
double Amount(std::string_view c) { return zorbel::read_amount(c.data(), c.data() + c.size()); }
bool HasCell(std::string_view l) { return zorbel::line_has_cell(l.data(), l.data() + l.size()); }

void Record(std::string& out, std::int64_t species, std::int32_t pu, double amount) {
  char buf[zorbel::kMaxNumberChars + 64];
  char* p = zorbel::write_int(buf, species);
  *p++ = ',';
  p = zorbel::write_int(p, pu);
  *p++ = ',';
  p = zorbel::write_amount(p, amount);
  *p++ = '\n';
  out.append(buf, p);
}

// Types 1 and 5.
[[maybe_unused]] std::pair<std::string, std::string> Tabular(std::string_view file, bool add_index, std::int32_t base, bool suppress,
                                            bool hectares) {
  std::vector<std::string_view> lines = Lines(file);
  std::string out = add_index && suppress ? "" : "species,pu,amount\n";
  std::string names = add_index && !suppress ? "speciesindex,speciesname\n" : "";
  std::vector<std::int32_t> ids;
  std::size_t species = 0;
  if (!lines.empty()) {
    zorbel::CellScanner s(lines[0].data(), lines[0].data() + lines[0].size());
    std::string_view cell;
    if (s.next_first_header_cell(cell)) {
      while (s.next(cell)) {
        if (add_index) {
          names += std::to_string(static_cast<std::int64_t>(base) + static_cast<std::int64_t>(species)) + "," +
                   std::string(cell) + "\n";
        } else {
          ids.push_back(Id(cell));
        }
        ++species;
      }
    }
  }
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    if (!HasCell(line)) continue;
    zorbel::CellScanner s(line.data(), line.data() + line.size(), add_index);
    std::string_view cell;
    if (!s.next(cell)) continue;
    std::int32_t pu = Id(cell);
    for (std::size_t k = 0; s.next(cell); ++k) {
      if (!add_index && k >= species) break;
      double a = Amount(cell);
      if (!(a > 0)) continue;
      if (add_index) {
        if (hectares) a /= 10000;
        Record(out, static_cast<std::int64_t>(base) + static_cast<std::int64_t>(k), pu, a);
      } else {
        Record(out, ids[k], pu, a);
      }
    }
  }
  return {out, names};
}

struct Rec {
  double amount;
  std::int32_t pu, species;
};

// The heap sort of the order conversions, step by step as written down for them.
template <class Key>
void SiftDown(std::vector<Rec>& r, std::size_t root, std::size_t bottom, Key key) {
  while (2 * root + 1 <= bottom) {
    std::size_t child = 2 * root + 1;
    if (child + 1 <= bottom && key(r[child + 1]) >= key(r[child])) ++child;
    if (key(r[root]) < key(r[child])) {
      std::swap(r[root], r[child]);
      root = child;
    } else {
      break;
    }
  }
}

template <class Key>
void HeapSort(std::vector<Rec>& r, Key key) {
  std::size_t n = r.size();
  if (n <= 1) return;
  for (std::size_t p = n / 2; p-- > 0;) SiftDown(r, p, n - 1, key);
  for (std::size_t i = n - 1; i >= 1; --i) {
    std::swap(r[0], r[i]);
    if (i > 1) SiftDown(r, 0, i - 1, key);
  }
}

[[maybe_unused]] std::string Order(std::string_view file, int type) {
  std::vector<std::string_view> lines = Lines(file);
  std::vector<Rec> recs;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    if (!HasCell(line)) continue;
    zorbel::CellScanner s(line.data(), line.data() + line.size());
    std::string_view cell;
    std::int32_t first = 0, second = 0;
    double amount = 0;
    if (s.next(cell)) first = Id(cell);
    if (s.next(cell)) second = Id(cell);
    if (s.next(cell)) amount = Amount(cell);
    recs.push_back(type == 4 ? Rec{amount, first, second} : Rec{amount, second, first});
  }
  if (type == 3) HeapSort(recs, [](const Rec& r) { return r.species; });
  else HeapSort(recs, [](const Rec& r) { return r.pu; });
  std::string out = "species,pu,amount\n";
  for (const Rec& r : recs) Record(out, r.species, r.pu, r.amount);
  return out;
}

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
#if ZORBEL_TYPE == 5
  // Five leading bytes choose the options: the flags, then the base species index.
  if (size < 5) return -1;
  const bool suppress = data[0] & 1, hectares = data[0] & 2;
  std::int32_t base;
  std::memcpy(&base, data + 1, sizeof base);
  if (data[0] & 4) base %= 1000;  // mostly small indices, as people give them
  bytes.remove_prefix(5);
#endif
  {
    std::ofstream f(g_in, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
#if ZORBEL_TYPE == 1
  ExecuteMatrixConversion_Tabular_To_Relational(g_in, g_out);
  Expect(ReadFile(g_out), Tabular(bytes, false, 0, false, false).first, "output file");
#elif ZORBEL_TYPE == 5
  ExecuteMatrixConversion_Tabular_To_Relational_AddSpeciesIndex(g_in, g_out, base, suppress, hectares);
  auto [out, names] = Tabular(bytes, true, base, suppress, hectares);
  Expect(ReadFile(g_out), out, "output file");
  Expect(ReadFile(g_names), names, "species name file");
#else
  ExecuteMatrixConversion_order(g_in, g_out, ZORBEL_TYPE);
  Expect(ReadFile(g_out), Order(bytes, ZORBEL_TYPE), "output file");
#endif
  return 0;
}
