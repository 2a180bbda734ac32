#pragma once
// A plain model of the converter's five conversions: one line at a time, the cells of each
// line, and for the order types the textbook heap sort, whose order of equal keys the converter
// must give exactly. The cell scanner and the number reading and writing it uses are checked on
// their own against the C functions they stand in for (the zorbel_lines fuzz target).
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cells.hpp"
#include "numbers.hpp"

namespace zorbel_model {

// The file's lines: each ends at a LF, which goes with a CR directly before it.
inline std::vector<std::string_view> file_lines(std::string_view file) {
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

inline std::int32_t cell_id(std::string_view c) { return zorbel::read_id(c.data(), c.data() + c.size()); }
inline double cell_amount(std::string_view c) { return zorbel::read_amount(c.data(), c.data() + c.size()); }
inline bool has_cell(std::string_view l) { return zorbel::line_has_cell(l.data(), l.data() + l.size()); }

inline void append_record(std::string& out, std::int64_t species, std::int32_t pu, double amount) {
  char buf[zorbel::kMaxNumberChars + 64];
  char* p = zorbel::write_int(buf, species);
  *p++ = ',';
  p = zorbel::write_int(p, pu);
  *p++ = ',';
  p = zorbel::write_amount(p, amount);
  *p++ = '\n';
  out.append(buf, p);
}

// Types 1 and 5: the output file and the species name file.
inline std::pair<std::string, std::string> tabular(std::string_view file, bool add_index, std::int32_t base,
                                                   bool suppress, bool hectares) {
  std::vector<std::string_view> lines = file_lines(file);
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
          ids.push_back(cell_id(cell));
        }
        ++species;
      }
    }
  }
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    if (!has_cell(line)) continue;
    zorbel::CellScanner s(line.data(), line.data() + line.size(),
                          add_index ? zorbel::ZeroFill::on : zorbel::ZeroFill::off);
    std::string_view cell;
    if (!s.next(cell)) continue;
    std::int32_t pu = cell_id(cell);
    for (std::size_t k = 0; s.next(cell); ++k) {
      if (!add_index && k >= species) break;
      double a = cell_amount(cell);
      if (!(a > 0)) continue;
      if (add_index) {
        if (hectares) a /= 10000;
        append_record(out, static_cast<std::int64_t>(base) + static_cast<std::int64_t>(k), pu, a);
      } else {
        append_record(out, ids[k], pu, a);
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
inline void sift_down(std::vector<Rec>& r, std::size_t root, std::size_t bottom, Key key) {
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
inline void heap_sort(std::vector<Rec>& r, Key key) {
  std::size_t n = r.size();
  if (n <= 1) return;
  for (std::size_t p = n / 2; p-- > 0;) sift_down(r, p, n - 1, key);
  for (std::size_t i = n - 1; i >= 1; --i) {
    std::swap(r[0], r[i]);
    if (i > 1) sift_down(r, 0, i - 1, key);
  }
}

inline std::string order(std::string_view file, int type) {
  std::vector<std::string_view> lines = file_lines(file);
  std::vector<Rec> recs;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    if (!has_cell(line)) continue;
    zorbel::CellScanner s(line.data(), line.data() + line.size());
    std::string_view cell;
    std::int32_t first = 0, second = 0;
    double amount = 0;
    if (s.next(cell)) first = cell_id(cell);
    if (s.next(cell)) second = cell_id(cell);
    if (s.next(cell)) amount = cell_amount(cell);
    recs.push_back(type == 4 ? Rec{amount, first, second} : Rec{amount, second, first});
  }
  if (type == 3) heap_sort(recs, [](const Rec& r) { return r.species; });
  else heap_sort(recs, [](const Rec& r) { return r.pu; });
  std::string out = "species,pu,amount\n";
  for (const Rec& r : recs) append_record(out, r.species, r.pu, r.amount);
  return out;
}

}  // namespace zorbel_model
