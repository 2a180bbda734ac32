#include "ctl/scenario.h"

#include <algorithm>
#include <filesystem>

#include "ctl/console_files.h"
#include "ctl/control_routes.h"
#include "ctl/failure.h"
#include "params/env.h"
#include "params/error.h"
#include "params/find_var.h"

namespace ctl {
namespace {

int ItemOf(FileStyle style) { return style == FileStyle::Traditional ? 0 : 1; }

// The text a conversion message quotes ("'x' is not a valid integer value."); nullopt for any
// other message.
std::optional<std::string> QuotedValue(const std::string& text) {
  const std::size_t end = text.rfind("' is not a valid ");
  if (text.empty() || text[0] != '\'' || end == std::string::npos) return std::nullopt;
  return text.substr(1, end - 1);
}

}  // namespace

Scenario::Scenario(ConsolePlatform::Sink sink)
    : platform_([this](const std::string& text) { tell(text); }), program_(platform_), sink_(std::move(sink)) {}

void Scenario::tell(const std::string& text) {
  const std::string key = key_.empty() ? keyOf(text) : key_;
  // What the write meets is about the file written; a value that does not convert is the values'.
  const std::string& subject = !writtenTo_.empty() && !QuotedValue(text) ? writtenTo_ : subject_;
  sink_(subject + ": " + (key.empty() ? "" : key + ": ") + text);
}

// The key whose value a conversion message quotes: the first parameter line of the file that
// holds it while reading, else the first box that does.
std::string Scenario::keyOf(const std::string& text) const {
  const std::optional<std::string> quoted = QuotedValue(text);
  if (!quoted) return {};
  if (reading_ && style_ == FileStyle::Freeform) {
    for (const parameters::Parameter& p : parameters::kParameters) {
      if (parameters::IsText(p.field)) continue;
      try {
        const std::optional<std::string> value = params::FindKeywordValue(path_, p.keyword);
        if (value && params::Error::VisibleNul(*value) == *quoted) return std::string(p.keyword);
      } catch (const params::Error&) {
        return {};
      }
    }
  }
  Tmain& w = *program_.main;
  for (const ControlRoute& r : AllRoutes())
    if (r.control.box && params::Error::VisibleNul((w.*r.control.box)->text()) == *quoted) return std::string(r.key);
  return {};
}

bool Scenario::Read(const std::string& file, FileStyle style, const std::string& shownAs) {
  // The file layer's own path calls: the bytes stay UTF-8 on every system.
  path_ = params::AbsolutePath(file);
  subject_ = shownAs.empty() ? file : shownAs;
  style_ = style;
  platform_.cwd = params::FolderOf(path_);
  window().startFile = path_;
  // The style is chosen before the window opens, as it stands at start: no warning box.
  window().RadioGroup1->setItemIndex(ItemOf(style));
  const int before = errors();
  reading_ = true;
  program_.Start();
  reading_ = false;
  return errors() == before;
}

std::vector<std::string> Scenario::MissingKeywords() const {
  if (!program_.frmWarning->WarningActive) return {};
  return program_.frmWarning->Memo1->lines();
}

std::string Scenario::WarningCaption() const { return program_.frmWarning->LblWarning->caption(); }

void Scenario::TellWarnings() {
  const std::vector<std::string> keywords = MissingKeywords();
  if (keywords.empty()) return;
  sink_(subject_ + ": " + WarningCaption());
  for (const std::string& k : keywords) sink_(subject_ + ": " + k);
}

bool Scenario::LooksTraditional() const {
  if (style_ != FileStyle::Freeform) return false;
  try {
    for (const parameters::Parameter& p : parameters::kParameters)
      if (params::FindKeywordValue(path_, p.keyword)) return false;
  } catch (const params::Error&) {
    return false;
  }
  // A file of blanks alone holds no values to lose, though it reads in either style.
  try {
    const std::string bytes = ReadWholeFile(path_, subject_);
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; }))
      return false;
  } catch (const Failure&) {
    return false;
  }
  Scenario traditional([](const std::string&) {});
  return traditional.Read(path_, FileStyle::Traditional);
}

bool Scenario::Validate() {
  bool accepted = false;
  program_.Application.dispatch([this, &accepted] { accepted = window().CheckChoice(); });
  return accepted;
}

bool Scenario::Save(const std::string& out, FileStyle style, const std::string& outShown) {
  Tmain& w = window();
  w.RadioGroup1->setItemIndex(ItemOf(style));
  // The checks are about the values: told before the write.
  if (!Validate()) return false;
  writtenTo_ = out.empty() ? subject_ : outShown.empty() ? out : outShown;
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
  writtenTo_.clear();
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

}  // namespace ctl
