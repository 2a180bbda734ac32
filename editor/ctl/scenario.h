#pragma once
// One scenario file in the editor, headless: the program's three windows on a console platform,
// read as the start-up read does, changed through the controls, saved as Save or Save As does.
// Every message the editor shows is handed on with what it is about: the file, and the key
// whose value or rule it concerns where one does.
#include <string>
#include <utility>
#include <vector>

#include "ctl/console_platform.h"
#include "ui/Pakmor.h"
#include "ui/parameter_table.h"

namespace ctl {

enum class FileStyle { Freeform, Traditional };

struct WrittenParameter {
  const parameters::Parameter* parameter;
  std::string value;  // as the freeform writer writes it
};

class Scenario {
 public:
  // sink receives every message the editor shows, as "FILE: KEY: text" or "FILE: text".
  explicit Scenario(ConsolePlatform::Sink sink);

  Tmain& window() { return *program_.main; }
  int errors() const { return platform_.errors(); }
  // Every box shown so far, error boxes and information boxes alike.
  int messages() const { return platform_.errors() + platform_.informations(); }

  // The start-up read of file in style, named shownAs in the messages (file when empty); false
  // when it failed (its message has been shown).
  bool Read(const std::string& file, FileStyle style, const std::string& shownAs = {});
  // The keywords the warning window lists after the read, and its caption.
  std::vector<std::string> MissingKeywords() const;
  std::string WarningCaption() const;
  // Tells the warning window's caption and list, one line each, as messages of the file.
  void TellWarnings();
  // True when the freeform read found no keyword at all, while the file reads in the
  // traditional style: its values were not read, and a save would lose them.
  bool LooksTraditional() const;

  // What the messages name: the file read, as shown.
  const std::string& subject() const { return subject_; }
  // The messages that follow name key (an assignment being applied); empty: none.
  void setKey(std::string key) { key_ = std::move(key); }

  // The save's validation alone, at the event boundary; false when it refused or failed.
  bool Validate();

  // Saves in style as the Save button does (out empty: over the file read) or as Save As does
  // onto out, named outShown in the messages of the write. False when nothing was written (the
  // editor's messages have been shown).
  bool Save(const std::string& out, FileStyle style, const std::string& outShown = {});

  // The parameter lines the freeform writer would write now, in its order, after the
  // collection step; empty when the collection failed (its message has been shown).
  std::vector<WrittenParameter> Written();

 private:
  void tell(const std::string& text);
  std::string keyOf(const std::string& text) const;

  ConsolePlatform platform_;
  Pakmor program_;
  ConsolePlatform::Sink sink_;
  std::string path_, subject_, writtenTo_, key_;
  FileStyle style_ = FileStyle::Freeform;
  bool reading_ = false;
};

}  // namespace ctl
