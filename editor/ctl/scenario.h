#pragma once
// One scenario file in the editor, headless: the program's three windows on a console platform,
// read as the start-up read does, changed through the controls, saved as Save or Save As does.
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
  // sink receives every message the editor shows.
  explicit Scenario(ConsolePlatform::Sink sink);

  Tmain& window() { return *program_.main; }
  int errors() const { return platform_.errors(); }
  // Every box shown so far, error boxes and information boxes alike.
  int messages() const { return platform_.errors() + platform_.informations(); }

  // The start-up read of file in style; false when it failed (its message has been shown).
  bool Read(const std::string& file, FileStyle style);
  // The keywords the warning window lists after the read, and its caption.
  std::vector<std::string> MissingKeywords() const;
  std::string WarningCaption() const;

  // The save's validation alone, at the event boundary; false when it refused or failed.
  bool Validate();

  // Saves in style as the Save button does (out empty: over the file read) or as Save As does
  // onto out. False when nothing was written (the editor's messages have been shown).
  bool Save(const std::string& out, FileStyle style);

  // The parameter lines the freeform writer would write now, in its order, after the
  // collection step; empty when the collection failed (its message has been shown).
  std::vector<WrittenParameter> Written();

 private:
  ConsolePlatform platform_;
  Pakmor program_;
};

// The warning window's caption and list, one line each, as show, set and sweep report them.
std::vector<std::string> WarningLines(const Scenario& scenario);

}  // namespace ctl
