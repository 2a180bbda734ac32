#pragma once
// The main window: it owns the one scenario parameter set as plain fields, shows it in its
// controls, and holds every handler of its controls. No toolkit header: the window is built
// from the forms kit, so every rule runs headless in tests.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "forms/application.h"
#include "forms/controls.h"
#include "forms/file_dialog.h"
#include "forms/window.h"

class TfrmWarning;
class TFdir;

// Destination of one FindVar: an integer field, a real field, or for a text any field or none,
// since a text goes to tempstr.
using FindVarTarget = std::variant<std::monostate, std::int32_t*, double*, std::string*>;

class Tmain : public forms::Window {
 public:
  explicit Tmain(forms::Application& app);
  ~Tmain() override;

  // The other two windows, created after this one; set before the window is first shown.
  void attach(TfrmWarning& warning, TFdir& chooser);

  // ---- Scenario parameter set, in its declared order ----
  std::string filename;
  std::int32_t puno = 0;
  std::int32_t spno = 0;
  double version = 0;
  double blm = 0;
  double prop = 0;
  std::int32_t iterations = 0;
  std::int32_t Titns = 0;
  double Tinit = 0;
  double Tcool = 0;
  std::int32_t iseed = 0;
  std::int32_t repeats = 0;
  std::int32_t outmode = 0;
  std::int32_t verbose = 0;
  double misslevel = 0;
  double outbest = 0;
  std::int32_t runopts = 0;
  std::int32_t itimptype = 0;
  std::int32_t heurotype = 0;
  double costthresh = 0;
  double tpf1 = 0;
  double tpf2 = 0;
  std::int32_t saverun = 0;
  std::int32_t savebest = 0;
  std::int32_t savesummary = 0;
  std::int32_t savesen = 0;
  std::int32_t savespecies = 0;
  std::int32_t savesumsoln = 0;
  std::int32_t savelog = 0;
  std::int32_t savesnapsteps = 0;
  std::int32_t savesnapchanges = 0;
  std::int32_t savesnapfrequency = 0;
  std::int32_t clumptype = 0;
  std::string savename;      // text[30]
  std::string indir;         // text[200]
  std::string outdir;        // text[200]
  std::string pakmordir;     // text[200]
  std::string specname;      // text[30]
  std::string puname;        // text[30]
  std::string puvsprname;    // text[30]
  std::string boundaryname;  // text[30]
  std::string blockdefname;  // text[30]
  std::string tempstr;
  // The cost-threshold values the collection step takes for the writers; the fields
  // costthresh, tpf1 and tpf2 keep what the last read put there.
  double writtenCostthresh = 0;
  double writtenTpf1 = 0;
  double writtenTpf2 = 0;

  // ---- Controls directly on the window ----
  forms::Button* Button1 = nullptr;            // "Load"
  forms::Button* ButtonSave = nullptr;         // "Save"
  forms::Button* Button3 = nullptr;            // "Exit"
  forms::PageControl* PageControl1 = nullptr;  // the seven pages
  forms::Button* ButtonSaveAs = nullptr;       // "Save As"
  forms::Button* ButtonTarsel = nullptr;       // "Tarsel", hidden
  forms::StatusBar* StatusBar1 = nullptr;      // the current file's path

  // ---- Pages ----
  forms::TabSheet* TabSheet1 = nullptr;  // Problem
  forms::TabSheet* TabSheet2 = nullptr;  // Run Options
  forms::TabSheet* TabSheet3 = nullptr;  // Annealing
  forms::TabSheet* TabSheet6 = nullptr;  // Input
  forms::TabSheet* h = nullptr;          // Output
  forms::TabSheet* TabSheet4 = nullptr;  // Cost Threshold
  forms::TabSheet* TabSheet5 = nullptr;  // Misc

  // Problem
  forms::GroupBox* GroupBox5 = nullptr;      // "Miscellaneous"
  forms::Label* Label14 = nullptr;           // "Repeat Runs"
  forms::Edit* Edit11 = nullptr;             // "Repeat Runs" box: repeats
  forms::GroupBox* GroupBox2 = nullptr;      // "Boundaries"
  forms::Label* Label3 = nullptr;            // "Boundary Modifier"
  forms::Edit* Edit3 = nullptr;              // "Boundary Modifier" box: blm
  forms::RadioGroup* RadioGroup1 = nullptr;  // "Input file type": traditional or freeform
  forms::Label* Label1 = nullptr;            // the program's title line
  forms::Label* Label2 = nullptr;            // the credit line
  // Run Options
  forms::CheckBox* cbxAnnealOn = nullptr;  // "Simulated Annealing" (run mode)
  forms::Label* Label19 = nullptr;         // "Options for Simulated Annealing appear on next tab"
  forms::CheckBox* cbxHeuroOn = nullptr;   // "Heuristic" (run mode)
  forms::ComboBox* ComboBox1 = nullptr;    // heuristic list, under "Heuristic": heurotype
  forms::CheckBox* cbxItImpOn = nullptr;   // "Iterative Improvement" (run mode)
  forms::ComboBox* ComboBox4 = nullptr;    // iterative-improvement list: itimptype
  // Annealing
  forms::GroupBox* GroupBox6 = nullptr;  // "Annealing Controls"
  forms::Edit* Edit5 = nullptr;          // "Number of Iterations" box: iterations
  forms::Label* Label5 = nullptr;        // "Number of Iterations"
  forms::Edit* Edit2 = nullptr;          // "Temperature Decreases" box: Titns
  forms::Label* Label9 = nullptr;        // "Temperature Decreases"
  forms::CheckBox* CheckBox1 = nullptr;  // "Adaptive Annealing"
  forms::Edit* Edit4 = nullptr;          // "Initial Temperature" box: Tinit
  forms::Label* Label10 = nullptr;       // "Initial Temperature"
  forms::Label* Label11 = nullptr;       // "Cooling Factor"
  forms::Edit* Edit6 = nullptr;          // "Cooling Factor" box: Tcool
  forms::Label* Label15 = nullptr;       // "Final Temperature"
  forms::Label* Label16 = nullptr;       // the final temperature computed
  forms::CheckBox* CheckBox2 = nullptr;  // "Set Cooling From Final Temperature"
  forms::Edit* Edit7 = nullptr;          // final temperature box, under "Set Cooling From Final Temperature"
  // Input
  forms::GroupBox* GroupBox4 = nullptr;   // "Necessary Input Files"
  forms::Edit* Edit12 = nullptr;          // "Species File Name" box: specname
  forms::Button* Button6 = nullptr;       // "Browse" for the species file
  forms::Label* Label21 = nullptr;        // "Species File Name"
  forms::Button* Button7 = nullptr;       // "Browse" for the planning-unit file
  forms::Edit* Edit15 = nullptr;          // "Planning Unit File Name" box: puname
  forms::Label* Label25 = nullptr;        // "Planning Unit File Name"
  forms::Button* Button8 = nullptr;       // "Browse" for the matrix file
  forms::Edit* Edit20 = nullptr;          // "Planning Unit versus Species" box: puvsprname
  forms::Label* Label28 = nullptr;        // "Planning Unit versus Species"
  forms::GroupBox* GroupBox8 = nullptr;   // "Optional Input Files"
  forms::Button* Button9 = nullptr;       // "Browse" for the block definitions
  forms::Edit* Edit21 = nullptr;          // "Block Definitions" box: blockdefname
  forms::CheckBox* CheckBox12 = nullptr;  // block definitions on (captioned by Label26)
  forms::Label* Label26 = nullptr;        // "Block Definitions"
  forms::Button* Button10 = nullptr;      // "Browse" for the boundary length file
  forms::Edit* Edit22 = nullptr;          // "Boundary Length" box: boundaryname
  forms::CheckBox* CheckBox13 = nullptr;  // "Boundary Length"
  forms::Button* Button4 = nullptr;       // "Browse" for the input directory
  forms::Label* Label12 = nullptr;        // "Input Directory"
  forms::Edit* Edit17 = nullptr;          // "Input Directory" box: indir
  // Output
  forms::ComboBox* ComboBox2 = nullptr;   // "Screen Output" list: verbose
  forms::Label* Label13 = nullptr;        // "Screen Output"
  forms::CheckBox* CheckBox4 = nullptr;   // "Save Each Run" (saverun)
  forms::CheckBox* CheckBox10 = nullptr;  // "ArcView Format": save codes 2
  forms::CheckBox* CheckBox5 = nullptr;   // "Save Overall Best" (savebest)
  forms::CheckBox* CheckBox11 = nullptr;  // "Save Summed Solution" (savesumsoln)
  forms::CheckBox* CheckBox6 = nullptr;   // "Save Summary" (savesummary)
  forms::CheckBox* CheckBox18 = nullptr;  // "Save Log File" (savelog)
  forms::CheckBox* CheckBox7 = nullptr;   // "Save Scenario Details" (savesen)
  forms::CheckBox* CheckBox19 = nullptr;  // "Save each n Steps" (savesnapsteps)
  forms::CheckBox* CheckBox8 = nullptr;   // "Save Missing Values Info" (savespecies)
  forms::CheckBox* CheckBox20 = nullptr;  // "Save each n Changes" (savesnapchanges)
  forms::Edit* Edit23 = nullptr;          // "Frequency" box: savesnapfrequency
  forms::Label* Label29 = nullptr;        // "Frequency"
  forms::Edit* Edit19 = nullptr;          // "Species missing if ..." box: misslevel
  forms::Label* Label24 = nullptr;        // "Species missing if proportion of target lower than"
  forms::Label* Label22 = nullptr;        // "Save File Name"
  forms::Edit* Edit16 = nullptr;          // "Save File Name" box: savename
  forms::Label* Label23 = nullptr;        // "Output Directory"
  forms::Edit* Edit18 = nullptr;          // "Output Directory" box: outdir
  forms::Button* Button5 = nullptr;       // "Browse" for the output directory
  // Cost Threshold
  forms::GroupBox* GroupBox1 = nullptr;  // "Cost Threshold"
  forms::CheckBox* CheckBox3 = nullptr;  // "Threshold Enabled"
  forms::Label* Label4 = nullptr;        // "Threshold"
  forms::Edit* Edit13 = nullptr;         // "Threshold" box: cost threshold
  forms::Label* Label7 = nullptr;        // the penalty formula
  forms::Edit* Edit14 = nullptr;         // "Penalty Factor A" box: tpf1
  forms::Label* Label6 = nullptr;        // "Penalty Factor A"
  forms::Label* Label8 = nullptr;        // "Penalty Factor B"
  forms::Edit* Edit1 = nullptr;          // "Penalty Factor B" box: tpf2
  // Misc
  forms::GroupBox* GroupBox7 = nullptr;          // "Advanced Options"
  forms::Label* Label20 = nullptr;               // "Starting Prop"
  forms::Edit* Edit8 = nullptr;                  // "Starting Prop" box: prop
  forms::CheckBox* CheckBox9 = nullptr;          // "Specify Random Seed"
  forms::Edit* Edit9 = nullptr;                  // "Random Seed" box: iseed
  forms::Label* Label18 = nullptr;               // "Random Seed"
  forms::Label* Label27 = nullptr;               // "Clumping Rule"
  forms::ComboBox* ComboBoxClumpType = nullptr;  // "Clumping Rule" list: clumptype
  forms::GroupBox* GroupBox3 = nullptr;          // "Out-dated Options"
  forms::Edit* Edit10 = nullptr;                 // best score box, beside "Best Score Speedup": outbest
  forms::CheckBox* CheckBox14 = nullptr;         // "Best Score Speedup"
  forms::Memo* Memo1 = nullptr;                  // additional text, written after the parameters

  // ---- Dialogs ----
  std::unique_ptr<forms::FileDialog> OpenDialog1;
  std::unique_ptr<forms::FileDialog> SaveDialog2;
  std::unique_ptr<forms::FileDialog> SaveDialog1;

  // ---- Program start, file commands, changed state, validation ----
  // A file named when the program was started: FormCreate reads it instead of the current
  // folder's input.dat. Empty for none.
  std::string startFile;
  void FormCreate();
  void Button1Click();       // Load
  void ButtonSaveClick();    // Save
  void ButtonSaveAsClick();  // Save As
  void Button3Click();       // Exit
  void ButtonTarselClick();
  void RadioGroup1Click();
  void j();
  void NumbersChanged();
  bool CheckChoice();

  // ---- Moving values between the fields and the controls ----
  void DisplayStep();
  void CollectionStep();
  void SetControls();

  // ---- Freeform file ----
  void LoadFile2();
  bool FindVar(FindVarTarget destination, const std::string& file, const std::string& keyword, int typeCode,
               bool required);
  // FindVar's line test: the shorter text is a leading part of the longer, neither empty.
  bool compstr(std::string_view line, std::string_view keyword) const;
  bool SaveFile2();  // true when the file was written

  // ---- Traditional file ----
  void LoadFile();
  bool SaveFile();  // true when the file was written

  // ---- Option rules ----
  void Edit2Change();
  void Edit6Change();
  void Edit7Change();
  void CheckBox1Click();
  void CheckBox2Click();
  void CheckBox3Click();
  void CheckBox9Click();
  void CheckBox12Click();
  void CheckBox13Click();
  void CheckBox14Click();
  void CheckBox19Click();
  void CheckBox20Click();
  void cbxAnnealOnClick();
  void cbxHeuroOnClick();
  void cbxItImpOnClick();

  // ---- Pickers ----
  void Button4Click();
  void Button5Click();
  void Button6Click();
  void Button7Click();
  void Button8Click();
  void Button9Click();
  void Button10Click();

 private:
  void buildLayout();
  forms::Platform& platform();
  char decimalSeparator();

  // The file commands' shared steps: read or write filename in the style RadioGroup1 selects.
  void readCurrentStyle();
  bool writeCurrentStyle();
  void saveCurrentFile();  // Save, and the hidden button's save
  bool closeQuery();       // the close box

  // Text-to-number rules of the edit boxes (the regional separator); a box whose text is refused
  // is the one the person is taken to after the error box.
  std::int32_t intOf(forms::Edit& box);
  long double extendedOf(forms::Edit& box);
  double realOf(forms::Edit& box);

  TfrmWarning* frmWarning_ = nullptr;
  TFdir* Fdir_ = nullptr;

  // The last read of filename failed, so its content is unknown: Save then asks for a name.
  bool readFailed_ = false;
  // The fill after a read and the collection before a write serve both file styles; the
  // traditional file holds fewer values.
  enum class FileStyle { Traditional, Freeform };
  void fillControls(FileStyle style);
  void collectControls(FileStyle style);

  // ---- Helpers of the option rules, the traditional file and the pickers ----
  // A read's fill is running: the rules still set enabled states and labels, but keep the
  // values the read puts in place and do not fail on them (a read shows the file).
  bool reading_ = false;
  // The fill is setting Edit4, Edit6 and Edit2 one after another: until all three hold their
  // new values, the schedule rule waits.
  bool fillingSchedule_ = false;
  // Sets a flag for its lifetime and then puts back what it held, also when an error unwinds.
  struct ScopedFlag {
    explicit ScopedFlag(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~ScopedFlag() { flag_ = was_; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;
    bool& flag_;
    bool was_;
  };
  void showFinalTemperature();  // the label from Edit4, Edit6 and Edit2
  void fillSchedule();          // Edit4, Edit6, Edit2 from Tinit, Tcool, Titns, then the label
  void fillAdaptive();          // CheckBox1 from Tinit
  void fillTraditional();
  void browseDirectory(forms::Edit& box, int mode);
  void browseFile(forms::Edit& box);
};
