#include "ctl/scenario.h"

#include "params/env.h"

namespace ctl {
namespace {

int ItemOf(FileStyle style) { return style == FileStyle::Traditional ? 0 : 1; }

}  // namespace

Scenario::Scenario(ConsolePlatform::Sink sink) : platform_(std::move(sink)), program_(platform_) {}

bool Scenario::Read(const std::string& file, FileStyle style) {
  // The file layer's own path calls: the bytes stay UTF-8 on every system.
  const std::string path = params::AbsolutePath(file);
  platform_.cwd = params::FolderOf(path);
  window().startFile = path;
  // The style is chosen before the window opens, as it stands at start: no warning box.
  window().RadioGroup1->setItemIndex(ItemOf(style));
  const int before = errors();
  program_.Start();
  return errors() == before;
}

std::vector<std::string> Scenario::MissingKeywords() const {
  if (!program_.frmWarning->WarningActive) return {};
  return program_.frmWarning->Memo1->lines();
}

std::string Scenario::WarningCaption() const { return program_.frmWarning->LblWarning->caption(); }

bool Scenario::Validate() {
  bool accepted = false;
  program_.Application.dispatch([this, &accepted] { accepted = window().CheckChoice(); });
  return accepted;
}

bool Scenario::Save(const std::string& out, FileStyle style) {
  Tmain& w = window();
  w.RadioGroup1->setItemIndex(ItemOf(style));
  // Save acts on changes only; a command always writes, as after any edit.
  w.NumbersChanged();
  const int errorsBefore = errors(), informationsBefore = platform_.informations();
  if (out.empty()) {
    w.ButtonSave->userClick();
  } else {
    platform_.fileChoices.push_back(params::AbsolutePath(out));
    w.ButtonSaveAs->userClick();
  }
  platform_.fileChoices.clear();
  // Both commands disable Save only once the file is written.
  return !w.ButtonSave->enabled() && errors() == errorsBefore && platform_.informations() == informationsBefore;
}

std::vector<WrittenParameter> Scenario::Written() {
  Tmain& w = window();
  const int before = errors();
  program_.Application.dispatch([&w] { w.CollectionStep(); });
  if (errors() != before) return {};
  std::vector<WrittenParameter> out;
  for (const parameters::FreeformLine& line : parameters::kFreeformLayout) {
    if (line.parameter) {
      if (!line.onlyWhen || (w.*line.onlyWhen)->checked())
        out.push_back({line.parameter, parameters::WrittenValue(w, *line.parameter)});
      continue;
    }
    // A fixed line may still be a parameter's line (the version the writer always writes).
    for (const parameters::Parameter& p : parameters::kParameters) {
      const std::string_view text = line.text;
      if (text.size() > p.keyword.size() && text.substr(0, p.keyword.size()) == p.keyword &&
          text[p.keyword.size()] == ' ')
        out.push_back({&p, std::string(text.substr(p.keyword.size() + 1))});
    }
  }
  return out;
}

std::vector<std::string> WarningLines(const Scenario& scenario) {
  std::vector<std::string> keywords = scenario.MissingKeywords();
  if (keywords.empty()) return {};
  std::vector<std::string> lines{scenario.WarningCaption()};
  lines.insert(lines.end(), keywords.begin(), keywords.end());
  return lines;
}

}  // namespace ctl
