// The main window's spine: program start, the file commands, the changed state and the
// validation before a save.
#include "ui/pakmorp.h"

#include "params/env.h"
#include "params/io_error.h"
#include "params/numbers.h"
#include "params/text_fields.h"
#include "ui/Unit1.h"
#include "ui/fWarning.h"

Tmain::Tmain(forms::Application& app) : forms::Window(&app, "main") { buildLayout(); }

Tmain::~Tmain() = default;

// Both pointers are borrowed: Pakmor owns the windows. LoadFile2 uses frmWarning_ without a null
// test, so this must run before the first read.
void Tmain::attach(TfrmWarning& warning, TFdir& chooser) {
  frmWarning_ = &warning;
  Fdir_ = &chooser;
}

forms::Platform& Tmain::platform() { return application()->platform(); }

char Tmain::decimalSeparator() { return platform().decimalSeparator(); }

std::int32_t Tmain::intOf(const forms::Edit& box) { return params::StrToInt(box.text()); }

double Tmain::realOf(const forms::Edit& box) {
  return params::ToDouble(params::StrToFloat(box.text(), decimalSeparator()));
}

void Tmain::readCurrentStyle() {
  // Raised before the read, so an error thrown by either loader leaves it set, and saveCurrentFile
  // then asks for a name.
  readFailed_ = true;
  if (RadioGroup1->itemIndex() == 0)
    LoadFile();
  else
    LoadFile2();
  readFailed_ = false;
}

bool Tmain::writeCurrentStyle() {
  bool written = RadioGroup1->itemIndex() == 0 ? SaveFile() : SaveFile2();
  // After a successful write the file holds what the controls show, so an earlier failed read no
  // longer matters. A refused or throwing write leaves the flag as it was.
  if (written) readFailed_ = false;
  return written;
}

void Tmain::FormCreate() {
  std::string cwd = platform().currentDirectory();
  pakmordir = params::CutText(cwd, params::kLongText);
  // A start file wins. Otherwise a slash is added only where the folder lacks one: "/data" gives
  // "/data/input.dat", and "/" gives "/input.dat".
  filename = !startFile.empty() ? startFile : cwd + (!cwd.empty() && cwd.back() == '/' ? "" : "/") + "input.dat";
  readCurrentStyle();
  StatusBar1->setText(filename);
  // Filling the controls runs option rules that call NumbersChanged, so the button is cleared only
  // after the read.
  ButtonSave->setEnabled(false);
}

void Tmain::Button1Click() {
  // A read overwrites every control, so unsaved changes are not dropped without a question.
  if (ButtonSave->enabled() && !application()->confirmationBox("Load without saving changes?")) return;
  if (!OpenDialog1->execute()) return;
  filename = OpenDialog1->fileName();
  readCurrentStyle();
  StatusBar1->setText(filename);
  ButtonSave->setEnabled(false);
}

namespace {

// A file the writer may replace: it exists and is no folder.
bool FileExists(const std::string& path) {
  if (path.empty()) return false;
  try {
    const params::FileKind kind = params::CurrentEnv().stat(path).kind;
    return kind != params::FileKind::Missing && kind != params::FileKind::Folder;
  } catch (const params::IoError&) {
    // A path that cannot be examined counts as missing, which sends Save to the Save As dialog.
    return false;
  }
}

}  // namespace

void Tmain::saveCurrentFile() {
  // A file that could not be read is not overwritten with whatever the controls hold.
  if (readFailed_ || !FileExists(filename)) {
    ButtonSaveAsClick();
    return;
  }
  // When CheckChoice refuses the values nothing is written, and the button stays enabled because
  // the changes are still unsaved.
  if (writeCurrentStyle()) ButtonSave->setEnabled(false);
}

void Tmain::ButtonSaveClick() { saveCurrentFile(); }

void Tmain::ButtonSaveAsClick() {
  SaveDialog2->setFileName(filename);
  if (!SaveDialog2->execute()) return;
  // When nothing is written, filename goes back, so that Save writes where the status bar says.
  const std::string previous = filename;
  // The writer takes its path from filename, so the new name has to be in place before the write.
  filename = SaveDialog2->fileName();
  bool written = false;
  try {
    written = writeCurrentStyle();
  } catch (...) {
    filename = previous;
    throw;
  }
  if (!written) {
    filename = previous;
    return;
  }
  StatusBar1->setText(filename);
  ButtonSave->setEnabled(false);
}

void Tmain::Button3Click() {
  if (ButtonSave->enabled() && !application()->confirmationBox("Exit without saving changes?")) return;
  close();
}

bool Tmain::closeQuery() {
  return !ButtonSave->enabled() || application()->confirmationBox("Exit without saving changes?");
}

void Tmain::ButtonTarselClick() {
  if (!ButtonSave->enabled()) return;
  if (!application()->confirmationBox("String")) return;
  saveCurrentFile();
}

void Tmain::RadioGroup1Click() {
  if (RadioGroup1->itemIndex() == 0)
    application()->informationBox(
        "Warning: Tradional Formatted Style does not support all options. See manual for details.");
  // The style decides which writer the next save uses, so switching it counts as an unsaved
  // change.
  NumbersChanged();
}

void Tmain::j() { NumbersChanged(); }

// The button's enabled state is itself the record of unsaved changes: Load, Exit and the close box
// test it before asking.
void Tmain::NumbersChanged() { ButtonSave->setEnabled(true); }

// SaveFile2 calls this before collecting the controls, so a refusal leaves both fields and file
// untouched. The tests don't stop at the first bad value: a modifier of -1 with -5 iterations
// shows two messages, then the total of 2.
bool Tmain::CheckChoice() {
  int errors = 0;
  if (params::StrToFloat(Edit3->text(), decimalSeparator()) < 0) {
    application()->informationBox("Boundary modifier must be greater than or equal to 0");
    ++errors;
  }
  if (intOf(*Edit5) < 0) {
    application()->informationBox("Number of Iterations must be an integer 0 or greater");
    ++errors;
  }
  if (intOf(*Edit11) < 0) {
    application()->informationBox("repeat runs should be at least 0");
    ++errors;
  }
  if (errors > 0) {
    application()->informationBox(std::to_string(errors) + " errors must be corrected before saving.");
    return false;
  }
  return true;
}
