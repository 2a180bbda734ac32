// A read shows the file, whatever the window held before: for generated parameter sets in both
// styles, a read after another file, after a person checked "Set Cooling From Final
// Temperature" and typed junk into the schedule boxes, or after a file that checked every
// option box, shows what the same read shows in a fresh window, and saving it unchanged writes
// back the values read.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "params/numbers.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

// One parameter set in its written forms (reals as the writers write them).
struct ParameterSet {
  // Kept as text, so a saved file can be compared with the generated one character by character,
  // with no further rounding in the test.
  std::string blm, prop, Tinit, Tcool, outbest, costthresh, tpf1, tpf2, misslevel;
  std::int32_t iterations, Titns, iseed, repeats, runopts, itimptype, heurotype, clumptype, verbose;
  std::int32_t saverun, savebest, savesummary, savesen, savespecies, savesumsoln, savelog;
  std::int32_t savesnapsteps, savesnapchanges, savesnapfrequency;
  std::string savename, indir, outdir, specname, puname, puvsprname, boundaryname, blockdefname;
};

// Each draw moves the one random sequence on, so adding, removing or reordering a draw changes
// every set after it. The sets repeat from run to run as long as the seed and the library stay the
// same.
class Generator {
 public:
  explicit Generator(unsigned seed) : rng_(seed) {}

  ParameterSet next(bool traditional) {
    ParameterSet p;
    p.blm = real(false);
    p.prop = real(true);
    // A quarter of the sets get -1, an eighth (3/4 of 1/6) an explicit zero, and the rest a real
    // that is never negative. So -1 is the only negative initial temperature.
    p.Tinit = pick(4) == 0 ? "-1.00000000000000E+0000" : pick(6) == 0 ? params::WriteReal(0) : real(false);
    p.Tcool = real(true);
    p.outbest = real(true);
    p.costthresh = real(true);
    p.tpf1 = real(true);
    p.tpf2 = real(true);
    p.misslevel = real(true);
    p.iterations = integer(false);
    // One set in five draws from -3 to 3, so that zero and its neighbours turn up, which the wide
    // range would rarely give.
    p.Titns = pick(5) == 0 ? std::int32_t(between(-3, 3)) : integer(true);
    p.iseed = integer(true);
    p.repeats = integer(false);
    p.runopts = between(-1, 6);
    p.itimptype = between(0, 3);
    p.heurotype = between(-1, 7);
    p.clumptype = between(-1, 2);
    p.verbose = between(-1, 3);
    // The writers give every saved flag one code: 2 with ArcView Format, which a 2 among the
    // flags that decide it turns on.
    const int code = 1 + pick(2);
    // Only flags that the style writes may decide the code; the traditional file has no line for
    // savelog, so a 2 there would be lost.
    std::vector<std::int32_t*> deciding = {&p.saverun, &p.savebest, &p.savesummary, &p.savesen, &p.savespecies,
                                           &p.savesumsoln};
    if (!traditional) deciding.push_back(&p.savelog);
    for (auto* f : deciding) *f = pick(2) ? code : 0;
    // With code 2 all the deciding flags may still have drawn 0 while a snapshot flag holds 2. The
    // read would then find no ArcView Format and the save would write that flag with the other
    // code, so one deciding flag is forced to 2.
    if (code == 2) *deciding[pick(static_cast<int>(deciding.size()))] = 2;
    // The traditional file does not carry the snapshot values, so they stay 0 and use up no draws.
    p.savesnapsteps = traditional ? 0 : (pick(2) ? code : 0);
    p.savesnapchanges = traditional ? 0 : (pick(2) ? code : 0);
    p.savesnapfrequency = traditional ? 0 : integer(true);
    // The scenario name may be empty; the folders and the three file names after them have at
    // least one byte.
    p.savename = text(0, 30);
    p.indir = text(1, 200);
    p.outdir = text(1, 200);
    p.specname = text(1, 30);
    p.puname = text(1, 30);
    p.puvsprname = text(1, 30);
    // Empty stands for an absent keyword: Freeform leaves the whole line out.
    p.boundaryname = pick(2) ? text(1, 30) : "";
    p.blockdefname = pick(2) ? text(1, 30) : "";
    return p;
  }

 private:
  // Gives 0 to n - 1, so n must be at least 1; between includes both of its ends.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  std::int32_t between(std::int32_t lo, std::int32_t hi) {
    return std::uniform_int_distribution<std::int32_t>(lo, hi)(rng_);
  }
  std::int32_t integer(bool negative) {
    // A third of the values span the whole non-negative range. The largest, 2147483647, can still
    // be negated within 32 bits, so the sign never overflows.
    const std::int32_t magnitude = pick(3) == 0 ? between(0, 2147483647) : between(0, 20000);
    return negative && pick(2) ? -magnitude : magnitude;
  }
  // Up to 15 significant digits over a wide range of exponents.
  std::string real(bool negative) {
    // The digits below start with 1 to 9 and cannot form a zero, so zero gets its own chance of
    // one in eight.
    if (pick(8) == 0) return params::WriteReal(0);
    std::string digits = std::to_string(between(1, 9));
    // One leading digit and 0 to 14 more make at most 15. A 4 followed by two draws, 0 and 7, with
    // exponent -12 becomes "407E-12".
    for (int n = pick(15); n > 0; --n) digits += std::to_string(between(0, 9));
    std::string text = (negative && pick(2) ? "-" : "") + digits + "E" + std::to_string(between(-40, 40));
    // Reading the number and writing it again puts it in the writer's own form, the one a saved
    // file is compared against.
    return params::WriteReal(params::StrToFloat(text, '.'));
  }
  // Bytes a person might type into a name box: no blanks at the ends (the freeform reader trims
  // them), now and then a two-byte character.
  std::string text(int minLength, int maxLength) {
    static const std::string chars = "abcXYZ019_-./ \\~";
    std::string s;
    const int length = between(minLength, maxLength);
    while (static_cast<int>(s.size()) < length) {
      // Length counts bytes, so the two-byte character is added only when two bytes still fit;
      // otherwise a single one is taken and the text ends at exactly the drawn length.
      if (pick(10) == 0 && static_cast<int>(s.size()) + 2 <= length)
        s += "\xc3\xa9";
      else
        s += chars[pick(static_cast<int>(chars.size()))];
    }
    while (!s.empty() && s.back() == ' ') s.back() = 'q';
    while (!s.empty() && s.front() == ' ') s.front() = 'q';
    // An end blank was replaced, not removed, so the length holds. One replacement at each end is
    // enough: "  a " becomes "q aq", and inner blanks stay.
    return s;
  }
  std::mt19937 rng_;
};

std::string Freeform(const ParameterSet& p) {
  std::string out = "Input file for Annealing program.\r\n\r\nGeneral Parameters\r\nVERSION 0.1\r\n";
  // One space parts keyword and value, and KeywordValues cuts at that same space. An empty
  // scenario name gives "SCENNAME " and is read back as an empty value, not as a missing keyword.
  auto line = [&out](const std::string& key, const std::string& value) { out += key + " " + value + "\r\n"; };
  auto integer = [&line](const std::string& key, std::int32_t v) { line(key, params::IntToStr(v)); };
  line("BLM", p.blm);
  line("PROP", p.prop);
  integer("RANDSEED", p.iseed);
  line("BESTSCORE", p.outbest);
  integer("NUMREPS", p.repeats);
  integer("NUMITNS", p.iterations);
  line("STARTTEMP", p.Tinit);
  line("COOLFAC", p.Tcool);
  integer("NUMTEMP", p.Titns);
  line("COSTTHRESH", p.costthresh);
  line("THRESHPEN1", p.tpf1);
  line("THRESHPEN2", p.tpf2);
  line("INPUTDIR", p.indir);
  line("SPECNAME", p.specname);
  line("PUNAME", p.puname);
  line("PUVSPRNAME", p.puvsprname);
  // An empty name must leave no line at all, since the comparison after saving also notices a
  // keyword that appears on one side only.
  if (!p.boundaryname.empty()) line("BOUNDNAME", p.boundaryname);
  if (!p.blockdefname.empty()) line("BLOCKDEFNAME", p.blockdefname);
  line("SCENNAME", p.savename);
  integer("SAVERUN", p.saverun);
  integer("SAVEBEST", p.savebest);
  integer("SAVESUMMARY", p.savesummary);
  integer("SAVESCEN", p.savesen);
  integer("SAVETARGMET", p.savespecies);
  integer("SAVESUMSOLN", p.savesumsoln);
  integer("SAVELOG", p.savelog);
  integer("SAVESNAPSTEPS", p.savesnapsteps);
  integer("SAVESNAPCHANGES", p.savesnapchanges);
  integer("SAVESNAPFREQUENCY", p.savesnapfrequency);
  line("OUTPUTDIR", p.outdir);
  integer("RUNMODE", p.runopts);
  line("MISSLEVEL", p.misslevel);
  integer("ITIMPTYPE", p.itimptype);
  integer("HEURTYPE", p.heurotype);
  integer("CLUMPTYPE", p.clumptype);
  integer("VERBOSITY", p.verbose);
  return out + "\r\n";
}

std::string Traditional(const ParameterSet& p) {
  std::string out;
  auto line = [&out](const std::string& v) { out += v + "\r\n"; };
  auto integer = [&line](std::int32_t v) { line(params::IntToStr(v)); };
  // The 26 lines carry no keywords, so a line's position alone says which value it is, and
  // changing the order here changes the meaning of the file. The input file names, savelog, the
  // snapshot values, itimptype and clumptype have no line.
  line("3.1");
  line(p.blm);
  line(p.prop);
  integer(p.iterations);
  line(p.Tinit);
  line(p.Tcool);
  integer(p.Titns);
  integer(p.iseed);
  line(p.outbest);
  integer(p.repeats);
  line(p.costthresh);
  line(p.tpf1);
  line(p.tpf2);
  for (std::int32_t v : {p.saverun, p.savebest, p.savesummary, p.savesen, p.savespecies, p.savesumsoln}) integer(v);
  line(p.savename);
  line(p.indir);
  line(p.outdir);
  integer(p.runopts);
  line(p.misslevel);
  integer(p.heurotype);
  integer(p.verbose);
  return out;
}

// The keyword lines of a freeform file, by keyword (VERSION is always written as 0.1).
std::map<std::string, std::string> KeywordValues(const std::string& bytes) {
  static const char* const keys[] = {
      "BLM", "PROP", "RANDSEED", "BESTSCORE", "NUMREPS", "NUMITNS", "STARTTEMP", "COOLFAC", "NUMTEMP",
      "COSTTHRESH", "THRESHPEN1", "THRESHPEN2", "INPUTDIR", "SPECNAME", "PUNAME", "PUVSPRNAME", "BOUNDNAME",
      "BLOCKDEFNAME", "SCENNAME", "SAVERUN", "SAVEBEST", "SAVESUMMARY", "SAVESCEN", "SAVETARGMET", "SAVESUMSOLN",
      "SAVELOG", "SAVESNAPSTEPS", "SAVESNAPCHANGES", "SAVESNAPFREQUENCY", "OUTPUTDIR", "RUNMODE", "MISSLEVEL",
      "ITIMPTYPE", "HEURTYPE", "CLUMPTYPE", "VERBOSITY"};
  std::map<std::string, std::string> out;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find("\r\n", start);
    // A last line without a line end runs to the end of the bytes; start then moves past the size
    // and the loop stops.
    if (end == std::string::npos) end = bytes.size();
    const std::string line = bytes.substr(start, end - start);
    for (const char* k : keys) {
      // The added space makes the whole word match, and the first line for a keyword wins.
      // "NUMREPS 12" is stored as "12" under NUMREPS.
      const std::string key = std::string(k) + " ";
      if (line.compare(0, key.size(), key) == 0 && !out.count(k)) out[k] = line.substr(key.size());
    }
    start = end + 2;
  }
  return out;
}

// One program on the scripted platform.
struct Rig {
  testing_support::ScriptedPlatform platform;
  std::unique_ptr<Pakmor> program;
  // Points into the window that program owns, and is valid only as long as program is.
  Tmain* m;

  explicit Rig(const TempDir& dir) {
    platform.cwd = dir.path().string();
    program = std::make_unique<Pakmor>(platform);
    m = program->main.get();
  }
  void load(const std::string& path, bool traditional) {
    // The style has to be chosen before the file is read: item 0 is traditional, item 1 freeform.
    m->RadioGroup1->setItemIndex(traditional ? 0 : 1);
    LoadGoingOn(platform, *m, path);
  }
  void save(const std::string& path) {
    // The save dialog takes its answer during the click, so the path is queued first.
    platform.fileChoices.push_back(path);
    m->ButtonSaveAs->userClick();
  }
  // A person types into a box, whatever the rules then say.
  void type(forms::Edit& e, const std::string& text) { e.userSetText(text); }

  // What the controls that show a parameter show. The traditional file leaves the file-name
  // boxes, the log and snapshot boxes, two combo boxes and the speed-up box to the freeform file.
  std::vector<std::string> shown(bool traditional) {
    // Each entry carries its control's name, so two windows can be compared as plain lists and a
    // mismatch names the control. Enabled and visible states count too, since a read must reset
    // them as well as the texts.
    std::vector<std::string> out;
    std::vector<forms::Edit*> edits = {m->Edit3, m->Edit8, m->Edit5, m->Edit4, m->Edit6, m->Edit2,
                                       m->Edit9, m->Edit10, m->Edit11, m->Edit13, m->Edit14, m->Edit1,
                                       m->Edit17, m->Edit18, m->Edit19, m->Edit16};
    std::vector<forms::CheckBox*> checks = {m->CheckBox1, m->CheckBox3, m->CheckBox4, m->CheckBox5,
                                            m->CheckBox6, m->CheckBox7, m->CheckBox8, m->CheckBox9,
                                            m->CheckBox10, m->CheckBox11, m->cbxAnnealOn, m->cbxHeuroOn,
                                            m->cbxItImpOn};
    std::vector<forms::ComboBox*> combos = {m->ComboBox1, m->ComboBox2};
    std::vector<forms::Control*> enabled = {m->Edit4, m->Edit9, m->Edit13, m->Edit14, m->Edit1, m->ComboBox1,
                                            m->ComboBox4};
    if (!traditional) {
      edits.insert(edits.end(), {m->Edit12, m->Edit15, m->Edit20, m->Edit21, m->Edit22, m->Edit23});
      checks.insert(checks.end(), {m->CheckBox12, m->CheckBox13, m->CheckBox14, m->CheckBox18, m->CheckBox19,
                                   m->CheckBox20});
      combos.insert(combos.end(), {m->ComboBox4, m->ComboBoxClumpType});
      enabled.insert(enabled.end(), {m->Edit10, m->Edit21, m->Edit22, m->Edit23});
    }
    for (auto* e : edits) out.push_back(e->name() + "=" + e->text());
    for (auto* c : checks) out.push_back(c->name() + (c->checked() ? " checked" : " unchecked"));
    for (auto* c : combos) out.push_back(c->name() + " item " + std::to_string(c->itemIndex()));
    for (auto* c : enabled) out.push_back(c->name() + (c->enabled() ? " enabled" : " disabled"));
    if (!traditional) out.push_back(std::string("Edit23 ") + (m->Edit23->visible() ? "shown" : "hidden"));
    return out;
  }
};

// A file that turns on every box a read can check: speed-up, seed, adaptive annealing, ArcView,
// threshold.
ParameterSet EverythingOn(Generator& g) {
  // Starts from a freeform set because the snapshot flags exist only there. The other values stay
  // random; those below are fixed so that each box is sure to be checked, such as -1 for adaptive
  // annealing.
  ParameterSet p = g.next(false);
  p.outbest = params::WriteReal(5);
  p.iseed = 7;
  p.Tinit = params::WriteReal(-1);
  p.costthresh = params::WriteReal(3);
  p.savebest = 2;
  p.saverun = 2;
  p.boundaryname = "b.dat";
  p.blockdefname = "g.dat";
  p.savesnapsteps = 2;
  return p;
}

// Brings a window into some earlier state before the read under test. The flag is the style of
// that later read, which an entry may ignore.
struct Prior {
  const char* what;
  std::function<void(Rig&, const TempDir&, Generator&, bool)> apply;
};

TEST(AnyPriorState, AReadShowsTheFileAndSavesItBackUnchanged) {
  TempDir dir;
  Generator g(20261222);
  // Files are overwritten under fixed names. The priors write other.dat and on.dat, never set.dat,
  // so the file under test is still intact when it is read after them.
  auto writeFile = [&dir](const std::string& name, const std::string& bytes) {
    WriteBytes(dir.file(name), bytes);
    return dir.file(name);
  };
  auto loadOther = [&](Rig& r, Generator& gen, bool traditional) {
    ParameterSet other = gen.next(traditional);
    other.Tinit = params::WriteReal(250);  // no adaptive annealing, so CheckBox2 can be clicked
    r.load(writeFile("other.dat", traditional ? Traditional(other) : Freeform(other)), traditional);
  };
  // Expects CheckBox2 to be unchecked and clickable, so loadOther with its initial temperature of
  // 250 comes first.
  auto coolingFromFinalAndJunk = [&](Rig& r) {
    r.type(*r.m->Edit6, "junk6");
    r.m->CheckBox2->userClick();  // copies the label into Edit7, which recomputes Edit6
    r.type(*r.m->Edit4, "junk4");
    r.type(*r.m->Edit2, "junk2");
    r.type(*r.m->Edit7, "junk7");
  };
  const Prior priors[] = {
      {"another file of the same style", [&](Rig& r, const TempDir&, Generator& gen, bool t) { loadOther(r, gen, t); }},
      {"Set Cooling From Final Temperature checked and junk in the schedule boxes",
       [&](Rig& r, const TempDir&, Generator& gen, bool t) {
         loadOther(r, gen, t);
         coolingFromFinalAndJunk(r);
       }},
      {"a freeform file that checked every option box, with cooling from final checked before it",
       [&](Rig& r, const TempDir&, Generator& gen, bool) {
         loadOther(r, gen, false);
         // Clicked while the temperature is still 250; the next file switches adaptive annealing
         // on, after which the box could not be clicked.
         r.m->CheckBox2->userClick();
         r.load(writeFile("on.dat", Freeform(EverythingOn(gen))), false);
       }},
      {"every option box checked by a person, then junk", [&](Rig& r, const TempDir&, Generator& gen, bool t) {
         loadOther(r, gen, t);
         coolingFromFinalAndJunk(r);
         // The file just loaded may have checked some of these already, and a click would turn
         // them off again, so only unchecked ones are clicked.
         for (forms::CheckBox* c : {r.m->CheckBox3, r.m->CheckBox9, r.m->CheckBox14, r.m->CheckBox10,
                                    r.m->CheckBox12, r.m->CheckBox13, r.m->CheckBox1})
           if (!c->checked()) c->userClick();
         r.type(*r.m->Edit13, "junk13");
       }},
  };

  for (bool traditional : {false, true}) {
    for (int n = 0; n < 30; ++n) {
      const ParameterSet p = g.next(traditional);
      const std::string bytes = traditional ? Traditional(p) : Freeform(p);
      const std::string path = writeFile("set.dat", bytes);
      SCOPED_TRACE(std::string(traditional ? "traditional" : "freeform") + " set " + std::to_string(n) + ":\n" +
                   bytes);

      Rig fresh(dir);
      fresh.load(path, traditional);
      // Ends the whole test, because a fresh window that complained is no standard to compare
      // with. The text is fetched only on failure, so an empty list is never indexed.
      ASSERT_TRUE(fresh.platform.boxes.empty()) << fresh.platform.texts()[0];
      const std::vector<std::string> expected = fresh.shown(traditional);

      for (const Prior& prior : priors) {
        SCOPED_TRACE(prior.what);
        // A new program for each prior, so that no state adds up from one to the next.
        Rig r(dir);
        prior.apply(r, dir, g, traditional);
        // Junk typed by the prior may have raised boxes of its own; only those from the read below
        // count.
        r.platform.boxes.clear();
        r.load(path, traditional);
        EXPECT_TRUE(r.platform.boxes.empty()) << r.platform.texts()[0];
        EXPECT_EQ(r.shown(traditional), expected);
        // The final temperature of the schedule read, unless the fresh window could not show one
        // (a negative cooling factor, an initial temperature of 0, a schedule too steep).
        if (fresh.m->Label16->caption() != "Label16") {
          EXPECT_EQ(r.m->Label16->caption(), fresh.m->Label16->caption());
        }
        EXPECT_FALSE(r.m->ButtonSave->enabled());

        // Nothing is edited between read and save, so a difference in the file comes from these
        // two steps alone.
        r.save(dir.file("saved.dat"));
        EXPECT_TRUE(r.platform.boxes.empty()) << r.platform.texts()[0];
        const std::string written = ReadBytes(dir.file("saved.dat"));
        if (traditional)
          EXPECT_EQ(written, bytes);
        else
          EXPECT_EQ(KeywordValues(written), KeywordValues(bytes));
      }
    }
  }
}

}  // namespace
}  // namespace ui_test
