// The Browse buttons: directories through the Choose Directory window, files through the shared
// save-file dialog, which only picks a name (nothing is written to the chosen file).
#include <string>

#include "params/env.h"
#include "params/io_error.h"
#include "ui/Unit1.h"
#include "ui/pakmorp.h"

namespace {

bool DirectoryExists(const std::string& path) {
  if (path.empty()) return false;
  try {
    return params::CurrentEnv().stat(path).kind == params::FileKind::Folder;
  } catch (const params::IoError&) {
    return false;
  }
}

struct SplitPath {
  std::string directory;
  std::string name;
};

// Splits at the last separator. The directory leaves that separator out unless it is the root's
// or follows another separator, the form in which the directory list keeps a folder.
SplitPath SplitAtLastSeparator(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {std::string(), path};
  const bool keep = slash == 0 || path[slash - 1] == '/';
  return {path.substr(0, keep ? slash + 1 : slash), path.substr(slash + 1)};
}

}  // namespace

void Tmain::browseDirectory(forms::Edit& box, int mode) {
  const std::string text = box.text();
  if (DirectoryExists(text)) Fdir_->DirectoryListBox1->setDirectory(text);
  Fdir_->mode = mode;
  Fdir_->showModal();  // the choice comes back through the box that OK fills
}

void Tmain::browseFile(forms::Edit& box) {
  SaveDialog1->setTitle("Species File");
  SaveDialog1->setFileName(box.text());
  SaveDialog1->setInitialDirectory(Edit17->text());
  if (!SaveDialog1->execute()) return;
  const SplitPath chosen = SplitAtLastSeparator(SaveDialog1->fileName());
  box.setText(chosen.name);
  // Plain text comparison: a trailing separator or another letter case counts as another folder.
  if (chosen.directory != Edit17->text())
    application()->informationBox("Warning: This file is not in the current input directory.");
  NumbersChanged();
}

void Tmain::Button4Click() { browseDirectory(*Edit17, 1); }
void Tmain::Button5Click() { browseDirectory(*Edit18, 2); }
void Tmain::Button6Click() { browseFile(*Edit12); }
void Tmain::Button7Click() { browseFile(*Edit15); }
void Tmain::Button8Click() { browseFile(*Edit20); }
void Tmain::Button9Click() { browseFile(*Edit21); }
void Tmain::Button10Click() { browseFile(*Edit22); }
