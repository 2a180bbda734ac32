#include "ctl/matrix_check.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <functional>
#include <string_view>
#include <unordered_map>

namespace ctl {
namespace {

namespace fs = std::filesystem;

// The converter's field delimiters: any run of them separates two cells.
constexpr std::string_view kFieldDelimiters = " ,;:^*\"/|\t'\\\n";
constexpr auto kIsDelimiter = [] {
  std::array<bool, 256> table{};
  for (char c : kFieldDelimiters) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

constexpr std::size_t kFaultsShown = 5;
constexpr std::size_t kLongestLine = 65536;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Up to max cells of line into cells; max + 1 when the line holds more.
std::size_t SplitCells(std::string_view line, std::string_view* cells, std::size_t max) {
  std::size_t n = 0, i = 0;
  for (;;) {
    while (i < line.size() && kIsDelimiter[static_cast<unsigned char>(line[i])]) ++i;
    if (i == line.size()) return n;
    if (n == max) return max + 1;
    const std::size_t start = i;
    while (i < line.size() && !kIsDelimiter[static_cast<unsigned char>(line[i])]) ++i;
    cells[n++] = line.substr(start, i - start);
  }
}

enum class IdRead { Ok, NotWhole, OutOfRange };

// A whole number of the converter's ids: a sign, decimal digits, within 32 bits.
IdRead ReadId(std::string_view cell, std::int32_t& id) {
  std::size_t i = 0;
  const bool negative = !cell.empty() && cell[0] == '-';
  if (!cell.empty() && (cell[0] == '-' || cell[0] == '+')) ++i;
  if (i == cell.size()) return IdRead::NotWhole;
  std::int64_t value = 0;
  bool tooLarge = false;
  for (; i < cell.size(); ++i) {
    if (!IsDigit(cell[i])) return IdRead::NotWhole;
    if (value <= 2147483648) value = value * 10 + (cell[i] - '0');
    tooLarge = tooLarge || value > 2147483648;
  }
  if (negative) value = -value;
  if (tooLarge || value > 2147483647 || value < -2147483648LL) return IdRead::OutOfRange;
  id = static_cast<std::int32_t>(value);
  return IdRead::Ok;
}

std::size_t Digits(std::string_view s, std::size_t i) {
  std::size_t j = i;
  while (j < s.size() && IsDigit(s[j])) ++j;
  return j - i;
}

// A number: a sign, digits with at most one decimal point (one digit at least), an exponent.
bool IsNumber(std::string_view cell) {
  std::size_t i = 0;
  if (i < cell.size() && (cell[i] == '+' || cell[i] == '-')) ++i;
  std::size_t digits = Digits(cell, i);
  i += digits;
  if (i < cell.size() && cell[i] == '.') {
    const std::size_t fraction = Digits(cell, i + 1);
    digits += fraction;
    i += 1 + fraction;
  }
  if (digits == 0) return false;
  if (i < cell.size() && (cell[i] == 'e' || cell[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < cell.size() && (cell[j] == '+' || cell[j] == '-')) ++j;
    const std::size_t exponent = Digits(cell, j);
    if (exponent == 0) return false;
    i = j + exponent;
  }
  return i == cell.size();
}

bool SameWord(std::string_view a, std::string_view lowerCase) {
  return std::equal(a.begin(), a.end(), lowerCase.begin(), lowerCase.end(),
                    [](char x, char y) { return (x >= 'A' && x <= 'Z' ? x - 'A' + 'a' : x) == y; });
}

// The lines of a file, read in large blocks; a line ends at LF, a CR before it is dropped.
class Lines {
 public:
  explicit Lines(const fs::path& file) : in_(file, std::ios::binary), block_(1 << 20) {}
  bool opened() const { return in_.is_open(); }
  std::uint64_t number() const { return number_; }
  bool tooLong() const { return tooLong_; }

  bool next(std::string_view& line) {
    if (carried_) {
      carry_.clear();
      carried_ = false;
    }
    tooLong_ = false;
    for (;;) {
      const char* start = block_.data() + pos_;
      if (const void* lf = std::memchr(start, '\n', end_ - pos_)) {
        const std::size_t length = static_cast<const char*>(lf) - start;
        pos_ += length + 1;
        if (carry_.empty()) {
          line = Trimmed(std::string_view(start, length));
        } else {
          keep(start, length);
          line = Trimmed(carry_);
          carried_ = true;
        }
        ++number_;
        return true;
      }
      keep(start, end_ - pos_);
      if (!refill()) {
        if (carry_.empty() && !tooLong_) return false;
        line = Trimmed(carry_);
        carried_ = true;
        ++number_;
        return true;
      }
    }
  }

 private:
  static std::string_view Trimmed(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }
  // A line past the longest is kept cut short, so memory stays bounded.
  void keep(const char* bytes, std::size_t n) {
    const std::size_t room = kLongestLine - std::min(kLongestLine, carry_.size());
    if (n > room) tooLong_ = true;
    carry_.append(bytes, std::min(n, room));
  }
  bool refill() {
    in_.read(block_.data(), static_cast<std::streamsize>(block_.size()));
    pos_ = 0;
    end_ = static_cast<std::size_t>(in_.gcount());
    return end_ != 0;
  }

  std::ifstream in_;
  std::vector<char> block_;
  std::size_t pos_ = 0, end_ = 0;
  std::string carry_;
  bool carried_ = false, tooLong_ = false;
  std::uint64_t number_ = 0;
};

// The first few of a kind of fault, and how many there were.
class FaultList {
 public:
  void add(const std::function<std::string()>& text) {
    if (shown_.size() < kFaultsShown) shown_.push_back(text());
    ++count_;
  }
  std::uint64_t count() const { return count_; }
  void appendTo(std::vector<std::string>& out, std::string_view kind) const {
    out.insert(out.end(), shown_.begin(), shown_.end());
    if (count_ > shown_.size())
      out.push_back("and " + std::to_string(count_ - shown_.size()) + " more " + std::string(kind));
  }

 private:
  std::vector<std::string> shown_;
  std::uint64_t count_ = 0;
};

std::string Line(std::uint64_t n) { return "line " + std::to_string(n) + ": "; }

std::string Twice(std::int32_t species, std::int32_t pu, std::uint64_t line, std::uint64_t first) {
  return Line(line) + "species " + std::to_string(species) + " and planning unit " + std::to_string(pu) +
         " appear twice (first on line " + std::to_string(first) + ")";
}

// Where the fields of a record stand, from the header line (species,pu,amount without one).
struct Layout {
  enum Kind { Records, Header, Tabular, Unknown } kind = Records;
  std::size_t species = 0, pu = 1, amount = 2;
  std::string order = "species,pu,amount";  // as the header names the fields
};

Layout LayoutOf(std::string_view first) {
  // A spreadsheet's UTF-8 export begins with a byte order mark; the header is the same header.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (first.substr(0, kByteOrderMark.size()) == kByteOrderMark) first.remove_prefix(kByteOrderMark.size());
  std::string_view cells[3];
  const std::size_t n = SplitCells(first, cells, 3);
  Layout layout;
  if (n == 3) {
    std::size_t* at[3] = {&layout.species, &layout.pu, &layout.amount};
    constexpr std::string_view kNames[3] = {"species", "pu", "amount"};
    int named = 0;
    for (std::size_t c = 0; c < 3; ++c)
      for (std::size_t k = 0; k < 3; ++k)
        if (SameWord(cells[c], kNames[k])) {
          *at[k] = c;
          named |= 1 << k;
        }
    if (named == 7) {
      layout.kind = Layout::Header;
      layout.order.clear();
      for (std::size_t c = 0; c < 3; ++c)
        for (std::size_t k = 0; k < 3; ++k)
          if (*at[k] == c) layout.order += (c ? "," : "") + std::string(kNames[k]);
      return layout;
    }
    std::int32_t id;
    if (ReadId(cells[0], id) == IdRead::Ok && ReadId(cells[1], id) == IdRead::Ok && IsNumber(cells[2])) return layout;
  }
  layout.kind = n >= 2 ? Layout::Tabular : Layout::Unknown;
  return layout;
}

struct Record {
  std::uint64_t line;
  std::int32_t species, pu;
};

// Every well-formed record of the matrix after its layout, to fn; faults, when given, receives
// what is wrong with the other lines.
template <typename Fn>
void ForEachRecord(Lines& lines, const Layout& layout, FaultList* faults, Fn&& fn) {
  std::string_view line, cells[3];
  while (lines.next(line)) {
    const std::uint64_t number = lines.number();
    if (lines.tooLong()) {
      if (faults) faults->add([&] { return Line(number) + "longer than " + std::to_string(kLongestLine) + " bytes"; });
      continue;
    }
    const std::size_t n = SplitCells(line, cells, 3);
    if (n != 3) {
      if (faults)
        faults->add([&] {
          return Line(number) + (n > 3 ? "more than three fields" : std::to_string(n) + " fields, not three");
        });
      continue;
    }
    Record r{number, 0, 0};
    bool good = true;
    const struct {
      std::string_view cell;
      std::int32_t* id;
      const char* name;
    } ids[] = {{cells[layout.species], &r.species, "species id"}, {cells[layout.pu], &r.pu, "planning-unit id"}};
    for (const auto& field : ids) {
      const IdRead read = ReadId(field.cell, *field.id);
      if (read == IdRead::Ok) continue;
      good = false;
      if (faults)
        faults->add([&] {
          return Line(number) + field.name + " '" + std::string(field.cell) + "' " +
                 (read == IdRead::NotWhole ? "is not a whole number" : "is outside the 32-bit range");
        });
    }
    if (!IsNumber(cells[layout.amount])) {
      good = false;
      if (faults)
        faults->add(
            [&] { return Line(number) + "amount '" + std::string(cells[layout.amount]) + "' is not a number"; });
    }
    if (good) fn(r);
  }
}

// Duplicate pairs while the records come in the order of one field: a pair can repeat only in
// a run of the same key, so only the other ids of that run are kept. While they increase
// within the run, comparing with the last one is enough.
class RunTracker {
 public:
  explicit RunTracker(bool byPu) : byPu_(byPu) {}
  bool ordered() const { return ordered_; }
  const FaultList& duplicates() const { return duplicates_; }

  void add(const Record& r) {
    if (!ordered_) return;
    const std::int32_t key = byPu_ ? r.pu : r.species, other = byPu_ ? r.species : r.pu;
    if (started_ && key < key_) {
      ordered_ = false;
      run_ = {};
      seen_ = {};
      return;
    }
    if (!started_ || key != key_) {
      started_ = true;
      key_ = key;
      run_.clear();
      seen_.clear();
      increasing_ = true;
    }
    if (increasing_ && (run_.empty() || other > run_.back().first)) {
      run_.push_back({other, r.line});
      return;
    }
    if (increasing_) {
      increasing_ = false;
      for (const auto& [id, line] : run_) seen_.emplace(id, line);
    }
    const auto found = seen_.emplace(other, r.line);
    if (!found.second) duplicates_.add([&] { return Twice(r.species, r.pu, r.line, found.first->second); });
  }

 private:
  bool byPu_, ordered_ = true, started_ = false, increasing_ = true;
  std::int32_t key_ = 0;
  std::vector<std::pair<std::int32_t, std::uint64_t>> run_;
  std::unordered_map<std::int32_t, std::uint64_t> seen_;
  FaultList duplicates_;
};

// Ids are added only when they change from the record before, which in a sorted file is rare.
class IdCollector {
 public:
  void add(std::int32_t id) {
    if (any_ && id == last_) return;
    any_ = true;
    last_ = id;
    ids_.insert(id);
  }
  const IdSet& ids() const { return ids_; }

 private:
  bool any_ = false;
  std::int32_t last_ = 0;
  IdSet ids_;
};

std::uint64_t PairOf(const Record& r) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(r.species)) << 32 | static_cast<std::uint32_t>(r.pu);
}

std::uint64_t Mixed(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// A filter of bits that says whether a key may have been added before: three bits of one
// 512-bit block per key, so that a test costs one cache line.
class BlockedFilter {
 public:
  explicit BlockedFilter(std::size_t bits) : words_(std::max<std::size_t>(bits / 64, 8)) {}
  // Adds the key; true when all its bits were set already.
  bool add(std::uint64_t key) {
    const std::uint64_t h = Mixed(key);
    std::uint64_t* block = &words_[(h % (words_.size() / 8)) * 8];
    bool seen = true;
    for (int k = 0; k < 3; ++k) {
      const unsigned bit = (h >> (40 + 8 * k)) & 511;
      seen = seen && (block[bit / 64] >> (bit % 64) & 1);
      block[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
    return seen;
  }
  bool mayHold(std::uint64_t key) const {
    const std::uint64_t h = Mixed(key);
    const std::uint64_t* block = &words_[(h % (words_.size() / 8)) * 8];
    for (int k = 0; k < 3; ++k) {
      const unsigned bit = (h >> (40 + 8 * k)) & 511;
      if (!(block[bit / 64] >> (bit % 64) & 1)) return false;
    }
    return true;
  }

 private:
  std::vector<std::uint64_t> words_;
};

// Duplicates in a matrix in neither order, in fixed memory: a second pass marks every pair in a
// filter of 2^27 bits and keeps those it may have seen before (at most kCandidates), a third
// finds which of them repeat. Past kCandidates the search stops, and says so.
constexpr std::size_t kFilterBits = std::size_t{1} << 27;
constexpr std::size_t kCandidates = std::size_t{1} << 22;

void FindUnorderedDuplicates(const fs::path& file, const Layout& layout, FaultList& duplicates,
                             std::vector<std::string>& notes) {
  std::unordered_set<std::uint64_t> candidates;
  bool overflow = false;
  {
    BlockedFilter seen(kFilterBits);
    Lines lines(file);
    std::string_view header;
    if (layout.kind == Layout::Header) lines.next(header);
    ForEachRecord(lines, layout, nullptr, [&](const Record& r) {
      if (!seen.add(PairOf(r)) || overflow) return;
      if (candidates.size() < kCandidates)
        candidates.insert(PairOf(r));
      else
        overflow = true;
    });
  }
  if (overflow)
    notes.push_back("duplicate pairs were looked for among the first " + std::to_string(kCandidates) +
                    " that may repeat only");
  if (candidates.empty()) return;
  // Most records are no candidate: a small filter of the candidates says so before the set.
  BlockedFilter mayRepeat(candidates.size() * 16);
  for (std::uint64_t pair : candidates) mayRepeat.add(pair);
  std::unordered_map<std::uint64_t, std::uint64_t> firstLine;
  Lines lines(file);
  std::string_view header;
  if (layout.kind == Layout::Header) lines.next(header);
  ForEachRecord(lines, layout, nullptr, [&](const Record& r) {
    const std::uint64_t pair = PairOf(r);
    if (!mayRepeat.mayHold(pair) || !candidates.count(pair)) return;
    const auto found = firstLine.emplace(pair, r.line);
    if (!found.second) duplicates.add([&] { return Twice(r.species, r.pu, r.line, found.first->second); });
  });
}

// The ids of the matrix that a file does not list: how many, and the smallest few.
void Unlisted(const IdSet& matrix, const std::optional<IdSet>& listed, std::string_view what,
              const std::string& listFile, std::vector<std::string>& out) {
  if (!listed) return;
  std::vector<std::int32_t> missing;
  for (std::int32_t id : matrix)
    if (!listed->count(id)) missing.push_back(id);
  if (missing.empty()) return;
  std::sort(missing.begin(), missing.end());
  std::string shown;
  for (std::size_t i = 0; i < std::min(missing.size(), kFaultsShown); ++i)
    shown += (i ? ", " : "") + std::to_string(missing[i]);
  if (missing.size() > kFaultsShown) shown += ", ...";
  out.push_back(std::to_string(missing.size()) + " " + std::string(what) + " ids that " + listFile +
                " does not list: " + shown);
}

std::string Counted(std::uint64_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace

std::optional<IdSet> ListedIds(const fs::path& file) {
  Lines lines(file);
  std::string_view line;
  if (!lines.opened() || !lines.next(line)) return std::nullopt;
  std::vector<std::string_view> header(64);
  const std::size_t n = std::min(SplitCells(line, header.data(), header.size()), header.size());
  const auto id =
      std::find_if(header.begin(), header.begin() + n, [](std::string_view c) { return SameWord(c, "id"); });
  if (id == header.begin() + n) return std::nullopt;
  const std::size_t column = id - header.begin();
  IdSet ids;
  std::vector<std::string_view> cells(column + 1);
  while (lines.next(line)) {
    std::int32_t value;
    if (SplitCells(line, cells.data(), cells.size()) > column && ReadId(cells[column], value) == IdRead::Ok)
      ids.insert(value);
  }
  return ids;
}

MatrixReport CheckMatrix(const fs::path& file, const ListedFiles& listed) {
  MatrixReport report;
  Lines lines(file);
  std::string_view first;
  if (!lines.next(first)) {
    report.faults.push_back("the file is empty; the relational layout begins with species,pu,amount or a record");
    return report;
  }
  const Layout layout = LayoutOf(first);
  if (layout.kind == Layout::Tabular) {
    report.faults.push_back(
        "looks like a tabular matrix (a column per species); convert it to the relational layout with zorbel 1");
    return report;
  }
  if (layout.kind == Layout::Unknown) {
    report.faults.push_back("not in the relational layout (a header species,pu,amount or three numbers a line)");
    return report;
  }
  if (layout.order == "pu,species,amount")
    report.faults.push_back(
        "the header names the fields in the order pu,species,amount: zorbel 4 converts it to species,pu,amount "
        "in planning-unit order");
  else if (layout.order != "species,pu,amount")
    report.faults.push_back("the header names the fields in the order " + layout.order +
                            ", where the relational layout is species,pu,amount");

  // Without a header, the first line is a record: read it again with the rest.
  Lines records(file);
  if (layout.kind == Layout::Header) records.next(first);
  FaultList faults;
  RunTracker byPu(true), bySpecies(false);
  IdCollector planningUnits, species;
  std::uint64_t count = 0;
  ForEachRecord(records, layout, &faults, [&](const Record& r) {
    ++count;
    byPu.add(r);
    bySpecies.add(r);
    planningUnits.add(r.pu);
    species.add(r.species);
  });
  faults.appendTo(report.faults, "faulty lines");

  std::string order;
  std::vector<std::string> notes;
  if (byPu.ordered() || bySpecies.ordered()) {
    (byPu.ordered() ? byPu : bySpecies).duplicates().appendTo(report.faults, "duplicate pairs");
    order = byPu.ordered() && bySpecies.ordered() ? "in planning-unit order and in species order"
            : byPu.ordered()                      ? "in planning-unit order (zorbel 3 puts it in species order)"
                                                  : "in species order (zorbel 2 puts it in planning-unit order)";
  } else {
    FaultList duplicates;
    FindUnorderedDuplicates(file, layout, duplicates, notes);
    duplicates.appendTo(report.faults, "duplicate pairs");
    order = "in neither order (zorbel 2 puts it in planning-unit order, zorbel 3 in species order)";
  }
  report.faults.insert(report.faults.end(), notes.begin(), notes.end());
  Unlisted(planningUnits.ids(), listed.planningUnits, "planning-unit", listed.planningUnitFile, report.faults);
  Unlisted(species.ids(), listed.species, "species", listed.speciesFile, report.faults);

  report.summary = Counted(count, "record", "records") + ", " +
                   Counted(planningUnits.ids().size(), "planning unit", "planning units") + ", " +
                   Counted(species.ids().size(), "species", "species") + ", " + order;
  if (layout.kind == Layout::Records)
    report.summary += "; no header line (zorbel's order conversions take the first line for one)";
  return report;
}

}  // namespace ctl
