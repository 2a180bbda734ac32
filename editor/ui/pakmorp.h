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
  forms::Button* Button1 = nullptr;       // Load
  forms::Button* ButtonSave = nullptr;
  forms::Button* Button3 = nullptr;       // Exit
  forms::PageControl* PageControl1 = nullptr;
  forms::Button* ButtonSaveAs = nullptr;
  forms::Button* ButtonTarsel = nullptr;  // hidden
  forms::StatusBar* StatusBar1 = nullptr;

  // ---- Pages ----
  forms::TabSheet* TabSheet1 = nullptr;  // Problem
  forms::TabSheet* TabSheet2 = nullptr;  // Run Options
  forms::TabSheet* TabSheet3 = nullptr;  // Annealing
  forms::TabSheet* TabSheet6 = nullptr;  // Input
  forms::TabSheet* h = nullptr;          // Output
  forms::TabSheet* TabSheet4 = nullptr;  // Cost Threshold
  forms::TabSheet* TabSheet5 = nullptr;  // Misc

  // Problem
  forms::GroupBox* GroupBox5 = nullptr;
  forms::Label* Label14 = nullptr;
  forms::Edit* Edit11 = nullptr;
  forms::GroupBox* GroupBox2 = nullptr;
  forms::Label* Label3 = nullptr;
  forms::Edit* Edit3 = nullptr;
  forms::RadioGroup* RadioGroup1 = nullptr;
  forms::Label* Label1 = nullptr;
  forms::Label* Label2 = nullptr;
  // Run Options
  forms::CheckBox* cbxAnnealOn = nullptr;
  forms::Label* Label19 = nullptr;
  forms::CheckBox* cbxHeuroOn = nullptr;
  forms::ComboBox* ComboBox1 = nullptr;
  forms::CheckBox* cbxItImpOn = nullptr;
  forms::ComboBox* ComboBox4 = nullptr;
  // Annealing
  forms::GroupBox* GroupBox6 = nullptr;
  forms::Edit* Edit5 = nullptr;
  forms::Label* Label5 = nullptr;
  forms::Edit* Edit2 = nullptr;
  forms::Label* Label9 = nullptr;
  forms::CheckBox* CheckBox1 = nullptr;
  forms::Edit* Edit4 = nullptr;
  forms::Label* Label10 = nullptr;
  forms::Label* Label11 = nullptr;
  forms::Edit* Edit6 = nullptr;
  forms::Label* Label15 = nullptr;
  forms::Label* Label16 = nullptr;
  forms::CheckBox* CheckBox2 = nullptr;
  forms::Edit* Edit7 = nullptr;
  // Input
  forms::GroupBox* GroupBox4 = nullptr;
  forms::Edit* Edit12 = nullptr;
  forms::Button* Button6 = nullptr;
  forms::Label* Label21 = nullptr;
  forms::Button* Button7 = nullptr;
  forms::Edit* Edit15 = nullptr;
  forms::Label* Label25 = nullptr;
  forms::Button* Button8 = nullptr;
  forms::Edit* Edit20 = nullptr;
  forms::Label* Label28 = nullptr;
  forms::GroupBox* GroupBox8 = nullptr;
  forms::Button* Button9 = nullptr;
  forms::Edit* Edit21 = nullptr;
  forms::CheckBox* CheckBox12 = nullptr;
  forms::Label* Label26 = nullptr;
  forms::Button* Button10 = nullptr;
  forms::Edit* Edit22 = nullptr;
  forms::CheckBox* CheckBox13 = nullptr;
  forms::Button* Button4 = nullptr;
  forms::Label* Label12 = nullptr;
  forms::Edit* Edit17 = nullptr;
  // Output
  forms::ComboBox* ComboBox2 = nullptr;
  forms::Label* Label13 = nullptr;
  forms::CheckBox* CheckBox4 = nullptr;
  forms::CheckBox* CheckBox10 = nullptr;
  forms::CheckBox* CheckBox5 = nullptr;
  forms::CheckBox* CheckBox11 = nullptr;
  forms::CheckBox* CheckBox6 = nullptr;
  forms::CheckBox* CheckBox18 = nullptr;
  forms::CheckBox* CheckBox7 = nullptr;
  forms::CheckBox* CheckBox19 = nullptr;
  forms::CheckBox* CheckBox8 = nullptr;
  forms::CheckBox* CheckBox20 = nullptr;
  forms::Edit* Edit23 = nullptr;
  forms::Label* Label29 = nullptr;
  forms::Edit* Edit19 = nullptr;
  forms::Label* Label24 = nullptr;
  forms::Label* Label22 = nullptr;
  forms::Edit* Edit16 = nullptr;
  forms::Label* Label23 = nullptr;
  forms::Edit* Edit18 = nullptr;
  forms::Button* Button5 = nullptr;
  // Cost Threshold
  forms::GroupBox* GroupBox1 = nullptr;
  forms::CheckBox* CheckBox3 = nullptr;
  forms::Label* Label4 = nullptr;
  forms::Edit* Edit13 = nullptr;
  forms::Label* Label7 = nullptr;
  forms::Edit* Edit14 = nullptr;
  forms::Label* Label6 = nullptr;
  forms::Label* Label8 = nullptr;
  forms::Edit* Edit1 = nullptr;
  // Misc
  forms::GroupBox* GroupBox7 = nullptr;
  forms::Label* Label20 = nullptr;
  forms::Edit* Edit8 = nullptr;
  forms::CheckBox* CheckBox9 = nullptr;
  forms::Edit* Edit9 = nullptr;
  forms::Label* Label18 = nullptr;
  forms::Label* Label27 = nullptr;
  forms::ComboBox* ComboBoxClumpType = nullptr;
  forms::GroupBox* GroupBox3 = nullptr;
  forms::Edit* Edit10 = nullptr;
  forms::CheckBox* CheckBox14 = nullptr;
  forms::Memo* Memo1 = nullptr;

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
  void BuildLayout();
  forms::Platform& platform();
  char decimalSeparator();

  // The file commands' shared steps: read or write filename in the style RadioGroup1 selects.
  void ReadCurrentStyle();
  bool WriteCurrentStyle();
  void SaveCurrentFile();  // Save, and the hidden button's save
  bool CloseQuery();       // the close box

  // Text-to-number rules of the edit boxes (the regional separator) and of the freeform reader.
  std::int32_t IntOf(const forms::Edit& box);
  double RealOf(const forms::Edit& box);

  TfrmWarning* frmWarning_ = nullptr;
  TFdir* Fdir_ = nullptr;

  // The last read of filename failed, so its content is unknown: Save then asks for a name.
  bool readFailed_ = false;
  // The fill after a read and the collection before a write serve both file styles; the
  // traditional file holds fewer values.
  enum class FileStyle { Traditional, Freeform };
  void FillControls(FileStyle style);
  void CollectControls(FileStyle style);

  // ---- Helpers of the option rules, the traditional file and the pickers ----
  // A read's fill is running: the rules still set enabled states and labels, but keep the
  // values the read puts in place and do not fail on them (a read shows the file).
  bool reading_ = false;
  // The fill is setting Edit4, Edit6 and Edit2 one after another: until all three hold their
  // new values, the schedule rule waits.
  bool fillingSchedule_ = false;
  struct ReadingScope {
    explicit ReadingScope(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~ReadingScope() { flag_ = was_; }
    ReadingScope(const ReadingScope&) = delete;
    ReadingScope& operator=(const ReadingScope&) = delete;
    bool& flag_;
    bool was_;
  };
  void ShowFinalTemperature();  // the label from Edit4, Edit6 and Edit2
  void FillSchedule();          // Edit4, Edit6, Edit2 from Tinit, Tcool, Titns, then the label
  void FillAdaptive();          // CheckBox1 from Tinit
  void FillTraditional();
  void BrowseDirectory(forms::Edit& box, int mode);
  void BrowseFile(forms::Edit& box);
};
