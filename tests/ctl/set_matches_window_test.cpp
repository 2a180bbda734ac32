// What `pakmorctl set` writes equals what the editor's window writes after a person's actions
// on its controls, for a table of action sequences: the command reaches each parameter through
// the control that shows it, and the window's rules do the rest.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ctl_run.h"
#include "support/scripted_platform.h"
#include "ui/Pakmor.h"

namespace ctl_test {
namespace {

// One edit told twice: as arguments for the command and as actions on the controls. SameBytes
// starts both from the same input and compares the files they write, so a new entry must make the
// same change both ways, and one that differs from the input.
struct Sequence {
  const char* name;
  std::string input;                       // the file both start from
  std::vector<std::string> arguments;      // for set, besides FILE and -o
  std::function<void(Tmain&)> person;      // the same, done in the window
  // GoogleTest finds this by argument-dependent lookup and prints the name in place of the raw
  // bytes of the struct.
  friend void PrintTo(const Sequence& s, std::ostream* os) { *os << s.name; }
};

std::string Example() { return Slurp(EXAMPLE_INPUT); }

// Replaces the first match only. When `from` is absent, a failure is recorded and the example
// comes back unchanged; EXPECT is used because ASSERT cannot return from a function with a result.
std::string ExampleWith(const std::string& from, const std::string& to) {
  std::string e = Example();
  const std::size_t at = e.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? e : e.replace(at, from.size(), to);
}

std::vector<Sequence> Sequences() {
  // These two inputs start with the setting already switched, so that one click on the same check
  // box goes the other way: CheckBox9 turns the seed on from -1 and off from 7.
  const std::string seeded = ExampleWith("RANDSEED -1", "RANDSEED 7");
  const std::string adaptive = ExampleWith("STARTTEMP  1.00000000000000E+0003", "STARTTEMP -2");
  return {
      {"EditBoxes", Example(), {"BLM=0.5", "NUMREPS=3", "PUNAME=units.dat"},
       [](Tmain& m) {
         m.Edit3->userSetText("0.5");
         m.Edit11->userSetText("3");
         m.Edit15->userSetText("units.dat");
       }},
      {"SeedSwitchedOn", Example(), {"RANDSEED=42"},
       [](Tmain& m) {
         m.CheckBox9->userClick();
         m.Edit9->userSetText("42");
       }},
      {"SeedSwitchedOff", seeded, {"RANDSEED=-4"}, [](Tmain& m) { m.CheckBox9->userClick(); }},
      {"Threshold", Example(), {"COSTTHRESH=5", "THRESHPEN2=2"},
       [](Tmain& m) {
         m.CheckBox3->userClick();
         m.Edit13->userSetText("5");
         m.Edit1->userSetText("2");
       }},
      {"RunModeAndHeuristic", Example(), {"RUNMODE=5", "HEURTYPE=6"},
       [](Tmain& m) {
         // RUNMODE=5 takes two clicks here, while HEURTYPE=6 is one selection in a list.
         m.cbxAnnealOn->userClick();
         m.cbxHeuroOn->userClick();
         m.ComboBox1->userSelect(6);
       }},
      {"AdaptiveAnnealingThenDecreases", Example(), {"STARTTEMP=-1", "NUMTEMP=50"},
       [](Tmain& m) {
         m.CheckBox1->userClick();
         m.Edit2->userSetText("50");
       }},
      {"AdaptiveAnnealingOff", adaptive, {"STARTTEMP=300"},
       [](Tmain& m) {
         m.CheckBox1->userClick();
         m.Edit4->userSetText("300");
       }},
      {"CoolingFromFinalTemperature", Example(), {"FINALTEMP=0.01", "STARTTEMP=100", "NUMTEMP=20"},
       [](Tmain& m) {
         m.CheckBox2->userClick();
         m.Edit7->userSetText("0.01");
         m.Edit4->userSetText("100");
         m.Edit2->userSetText("20");
       }},
      {"SaveFlagsSnapshotsArcView", Example(), {"SAVESNAPSTEPS=1", "SAVESNAPFREQUENCY=9", "ARCVIEW=1", "SAVEBEST=0"},
       [](Tmain& m) {
         m.CheckBox19->userClick();
         m.Edit23->userSetText("9");
         m.CheckBox10->userClick();
         m.CheckBox5->userClick();
       }},
      {"OptionalNames", Example(), {"BOUNDNAME=", "BLOCKDEFNAME=b.dat", "SPECNAME=s.dat"},
       [](Tmain& m) {
         // The empty BOUNDNAME= is matched by a click alone, with no text typed.
         m.CheckBox13->userClick();
         m.CheckBox12->userClick();
         m.Edit21->userSetText("b.dat");
         m.Edit12->userSetText("s.dat");
       }},
      {"TraditionalStyle", Example(), {"--write-traditional", "BLM=2", "VERBOSITY=0"},
       [](Tmain& m) {
         m.Edit3->userSetText("2");
         m.ComboBox2->userSelect(0);
         m.RadioGroup1->userSelect(0);
       }},
  };
}

class SetMatchesWindow : public ::testing::TestWithParam<Sequence> {};

TEST_P(SetMatchesWindow, SameBytes) {
  const Sequence& s = GetParam();
  std::vector<std::string> arguments{"set", "input.dat"};
  arguments.insert(arguments.end(), s.arguments.begin(), s.arguments.end());
  // For EditBoxes the full list is now: set input.dat BLM=0.5 NUMREPS=3 PUNAME=units.dat -o
  // out.dat.
  arguments.insert(arguments.end(), {"-o", "out.dat"});
  const Outcome ctl = RunCtl(arguments, {{"input.dat", s.input}});
  ASSERT_EQ(ctl.status, 0) << ctl.err;
  // Fatal, because at("out.dat") below would throw if the command had left no such file.
  ASSERT_EQ(ctl.folder.count("out.dat"), 1u);

  Scratch scratch;
  Spill(scratch.work() / "input.dat", s.input);
  testing_support::ScriptedPlatform platform;
  // Set before Start, which reads input.dat from this folder.
  platform.cwd = scratch.work().string();
  Pakmor program(platform);
  program.Start();
  s.person(*program.main);
  // The answer for the file dialog must be queued before the click that opens it.
  platform.fileChoices.push_back((scratch.work() / "out.dat").string());
  program.main->ButtonSaveAs->userClick();
  for (const testing_support::ShownBox& box : platform.boxes)
    EXPECT_NE(box.kind, testing_support::ShownBox::Kind::Error) << box.text;

  // A missing out.dat reads as an empty string, so the comparison with the command's bytes is what
  // catches a save that never happened.
  const std::string window = Slurp(scratch.work() / "out.dat");
  EXPECT_EQ(ctl.folder.at("out.dat"), window);
  EXPECT_NE(window, s.input);  // the actions changed something
}

// The names become part of the test names, so each must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Sequences, SetMatchesWindow, ::testing::ValuesIn(Sequences()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace ctl_test
