// A headless editor driven from the command line, so that tests can kill it or measure it:
//   pakmor_driver save-loop FILE   reads FILE, writes the two contents it alternates between to
//                                  FILE.a and FILE.b, saves FILE.a's content over FILE, prints
//                                  "ready", then saves the two in turn over FILE until killed
//   pakmor_driver load FILE        reads FILE in the freeform style and prints what it found
#include <cstdio>
#include <optional>
#include <string>

#include "forms/platform.h"
#include "forms/window.h"
#include "params/error.h"
#include "ui/Pakmor.h"

namespace {

class NullPlatform : public forms::Platform {
 public:
  void informationBox(const std::string&, const std::string& text) override { std::printf("info: %s\n", text.c_str()); }
  bool confirmationBox(const std::string&, forms::DefaultAnswer) override { return false; }
  void errorBox(const std::string&, const std::string& text) override { std::printf("error box: %s\n", text.c_str()); }
  std::optional<std::string> runFileDialog(const forms::FileDialogRequest&) override { return std::nullopt; }
  void showModal(forms::Window& window) override { window.close(); }
  void showNonModal(forms::Window& window) override { std::printf("shown: %s\n", window.name().c_str()); }
  std::string currentDirectory() override { return "."; }
  char decimalSeparator() override { return '.'; }
};

// A memo of about 4 MB, so that each save takes long enough to be interrupted part way.
std::string BigMemo(char fill) {
  std::string memo;
  for (int i = 0; i < 65536; ++i) memo += std::string(62, fill) + "\r\n";
  return memo;
}

int SaveLoop(Tmain& m, const std::string& file) {
  m.filename = file;
  m.LoadFile2();
  const std::string memos[2] = {BigMemo('a'), BigMemo('b')};
  const std::string names[2] = {file + ".a", file + ".b"};
  for (int i = 0; i < 2; ++i) {
    m.Memo1->setText(memos[i]);
    m.filename = names[i];
    if (!m.SaveFile2()) return 2;
  }
  m.Memo1->setText(memos[0]);
  m.filename = file;
  if (!m.SaveFile2()) return 2;
  std::printf("ready\n");
  std::fflush(stdout);
  for (unsigned i = 1;; ++i) {
    m.Memo1->setText(memos[i % 2]);
    if (!m.SaveFile2()) return 2;
  }
}

int Load(Tmain& m, TfrmWarning& w, const std::string& file) {
  m.filename = file;
  m.LoadFile2();
  std::printf("warning active: %d\n", w.WarningActive ? 1 : 0);
  std::printf("missing: %s\n", w.Memo1->text().c_str());
  std::printf("NUMREPS box: %s\n", m.Edit11->text().c_str());
  std::printf("SPECNAME box: %s\n", m.Edit12->text().c_str());
  std::printf("INPUTDIR box: %s\n", m.Edit17->text().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: pakmor_driver save-loop|load FILE\n");
    return 64;
  }
  NullPlatform platform;
  Pakmor program(platform);
  const std::string mode = argv[1];
  try {
    if (mode == "save-loop") return SaveLoop(*program.main, argv[2]);
    if (mode == "load") return Load(*program.main, *program.frmWarning, argv[2]);
  } catch (const params::Error& e) {
    std::printf("error: %s\n", e.what());
    return 1;
  }
  return 64;
}
