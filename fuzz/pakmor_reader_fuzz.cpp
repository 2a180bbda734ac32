// A parameter file read by a headless editor, in the freeform style (FUZZ_FREEFORM=1) or the
// traditional style (0). A read may fail only with the editor's own errors; a read that
// succeeds is saved, and that file read and saved by a fresh editor must come out the same:
// what a read shows can always be written back unchanged. In the freeform style that includes
// the notes after the parameters: the memo read from the file written is the memo written.
// The files live in the editor's file system in memory (params/memory_env.h): the product's
// file calls are the same, only no input waits on the kernel.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/platform.h"
#include "forms/window.h"
#include "params/atomic_file.h"
#include "params/error.h"
#include "params/line_reader.h"
#include "params/memory_env.h"
#include "ui/Pakmor.h"

#ifndef FUZZ_FREEFORM
#error "FUZZ_FREEFORM picks the file style"
#endif

namespace {

// Nobody at the screen: boxes are dropped, questions answered No, dialogs cancelled.
class NullPlatform : public forms::Platform {
 public:
  void informationBox(const std::string&, const std::string&) override {}
  bool confirmationBox(const std::string&) override { return false; }
  void errorBox(const std::string&, const std::string&) override {}
  std::optional<std::string> runFileDialog(const forms::FileDialogRequest&) override { return std::nullopt; }
  void showModal(forms::Window& window) override { window.close(); }
  void showNonModal(forms::Window&) override {}
  std::string currentDirectory() override { return dir; }
  char decimalSeparator() override { return '.'; }
  std::string dir;
};

// The round trips done, by a hash of what was written: open addressing in a table allocated
// once, since a run that keeps memory it allocated makes libFuzzer run it again to look for a leak.
class SeenSet {
 public:
  static constexpr std::size_t kSlots = std::size_t{1} << 21;
  // Half full at most, so a probe stays short; beyond that nothing more is remembered.
  static constexpr std::size_t kMostKept = kSlots / 2;

  void reserve() { slots_.assign(kSlots, 0); }
  bool contains(std::size_t hash) const { return slots_[find(hash)] != 0; }
  void insert(std::size_t hash) {
    if (kept_ == kMostKept) return;
    std::size_t& slot = slots_[find(hash)];
    if (slot == 0) ++kept_;
    slot = Stored(hash);
  }

 private:
  static std::size_t Stored(std::size_t hash) { return hash == 0 ? 1 : hash; }  // 0 marks a free slot
  std::size_t find(std::size_t hash) const {
    const std::size_t key = Stored(hash);
    std::size_t i = key & (kSlots - 1);
    while (slots_[i] != 0 && slots_[i] != key) i = (i + 1) & (kSlots - 1);
    return i;
  }
  std::vector<std::size_t> slots_;
  std::size_t kept_ = 0;
};

// Not a folder of the real file system, so a call that missed the Env would fail.
constexpr const char* kMemoryFolder = "/fuzz-memory";

NullPlatform g_platform;
params::MemoryEnv* g_files = nullptr;
std::string g_in, g_first, g_second;
SeenSet g_checked;

const std::string& ReadFile(const std::string& path) {
  const std::string* written = g_files->contents(path);
  if (!written) {
    std::fprintf(stderr, "memory files: %s was never written\n", path.c_str());
    std::abort();
  }
  return *written;
}

// The editor's writer and reader reach the files in memory, not the real file system.
void CheckMemoryFilesWired() {
  const std::string probe = g_platform.dir + "/probe.dat";
  try {
    params::WriteWholeFile(probe, "one\r\ntwo");
    if (ReadFile(probe) != "one\r\ntwo") throw params::Error("wrong bytes written");
    params::LineReader reader(probe);
    std::string first, second, none;
    if (!reader.readLine(first) || !reader.readLine(second) || reader.readLine(none) || first != "one" ||
        second != "two")
      throw params::Error("wrong lines read");
    g_files->remove(probe);  // the folder holds only the run's files
  } catch (const params::Error& e) {
    std::fprintf(stderr, "the editor's file calls do not reach the memory folder: %s\n", e.what());
    std::abort();
  }
}

// A text is trimmed and then cut to its width, so a cut can end in a blank that the next read
// trims away; the values compared are the ones a read gives, so such blanks are dropped here.
std::string Comparable(std::string_view file) {
  static constexpr std::string_view kTextKeywords[] = {"SCENNAME ", "INPUTDIR ",   "OUTPUTDIR ", "SPECNAME ",
                                                       "PUNAME ",   "PUVSPRNAME ", "BOUNDNAME ", "BLOCKDEFNAME "};
  std::string out;
  out.reserve(file.size() + 2);
  while (!file.empty()) {
    const std::size_t end = std::min(file.find("\r\n"), file.size());
    std::string_view line = file.substr(0, end);
    for (std::string_view k : kTextKeywords)
      if (line.substr(0, k.size()) == k)
        while (line.size() > k.size() && static_cast<unsigned char>(line.back()) <= 32) line.remove_suffix(1);
    out.append(line).append("\r\n");
    file.remove_prefix(std::min(end + 2, file.size()));
  }
  return out;
}

[[noreturn]] void ReportChange(const std::string& first, const std::string& second) {
  std::size_t i = 0;
  while (i < first.size() && i < second.size() && first[i] == second[i]) ++i;
  std::size_t from = first.rfind('\n', i);
  from = from == std::string::npos ? 0 : from + 1;
  std::fprintf(stderr,
               "property broken: read and saved again, the file changes at byte %zu\n  first:  [%s]\n  second: [%s]\n",
               i, first.substr(from, first.find('\r', i) - from).c_str(),
               second.substr(from, second.find('\r', i) - from).c_str());
  std::abort();
}

bool Read(Tmain& m, const std::string& path) {
  m.filename = path;
  try {
    if (FUZZ_FREEFORM)
      m.LoadFile2();
    else
      m.LoadFile();
  } catch (const params::Error&) {
    return false;
  }
  return true;
}

// Saves in the same style; false when the checks before writing refuse.
bool Save(Tmain& m, const std::string& path, const char* when) {
  m.filename = path;
  try {
    return FUZZ_FREEFORM ? m.SaveFile2() : m.SaveFile();
  } catch (const params::Error& e) {
    std::fprintf(stderr, "property broken: saving %s failed: %s\n", when, e.what());
    std::abort();
  }
}

// Whatever way a run ends, the editor has closed every file it opened.
struct NoFileLeftOpen {
  ~NoFileLeftOpen() {
    if (g_files->openFiles() == 0) return;
    std::fprintf(stderr, "property broken: %d files left open\n", g_files->openFiles());
    std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_platform.dir = kMemoryFolder;
  g_files = new params::MemoryEnv(kMemoryFolder);  // never destroyed: calls may come during exit
  params::SetCurrentEnv(g_files);
  g_in = g_platform.dir + "/input.dat";
  g_first = g_platform.dir + "/first.dat";
  g_second = g_platform.dir + "/second.dat";
  g_checked.reserve();
  CheckMemoryFilesWired();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  NoFileLeftOpen check;
  g_files->put(g_in, {reinterpret_cast<const char*>(data), size});
  Pakmor program(g_platform);
  if (!Read(*program.main, g_in)) return 0;
  if (!Save(*program.main, g_first, "what was read")) return 0;
  // What follows depends only on the file written and the notes it came from: many inputs
  // write the same, and one round trip of each says all.
  const std::size_t written =
      std::hash<std::string>{}(ReadFile(g_first)) * 31 + std::hash<std::string>{}(program.main->Memo1->text());
  if (g_checked.contains(written)) return 0;

  Pakmor fresh(g_platform);
  if (!Read(*fresh.main, g_first)) {
    std::fprintf(stderr, "property broken: the file written does not read back\n");
    std::abort();
  }
  if (FUZZ_FREEFORM && fresh.main->Memo1->text() != program.main->Memo1->text()) {
    std::fprintf(stderr, "property broken: the notes written do not read back\n  written: [%s]\n  read:    [%s]\n",
                 program.main->Memo1->text().c_str(), fresh.main->Memo1->text().c_str());
    std::abort();
  }
  if (!Save(*fresh.main, g_second, "the file written")) {
    std::fprintf(stderr, "property broken: the file written is refused when saved again\n");
    std::abort();
  }
  // Equal files are equal once made comparable; only files that differ need the work.
  const std::string& first = ReadFile(g_first);
  const std::string& second = ReadFile(g_second);
  if (first != second) {
    const std::string a = Comparable(first), b = Comparable(second);
    if (a != b) ReportChange(a, b);
  }
  g_checked.insert(written);
  return 0;
}
