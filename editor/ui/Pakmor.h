#pragma once
// The program: its application object and its three windows, created in the order main window,
// warning window, Choose Directory window. A front end renders them and runs the event loop.
#include <memory>

#include "forms/application.h"
#include "forms/platform.h"
#include "ui/Unit1.h"
#include "ui/fWarning.h"
#include "ui/pakmorp.h"

class Pakmor {
 public:
  explicit Pakmor(forms::Platform& platform);
  ~Pakmor();

  forms::Application Application;
  std::unique_ptr<Tmain> main;
  std::unique_ptr<TfrmWarning> frmWarning;
  std::unique_ptr<TFdir> Fdir;

  // Shows the main window, which runs its show handler (the start-up read).
  void Start();
};

// The three windows as a desktop front end shows them, each in a View of its toolkit: the main
// window ends the program; the warning window and the chooser are owned by it (in front of it,
// gone with it).
template <class View>
struct ProgramViews {
  template <class Platform>
  ProgramViews(Pakmor& program, Platform& platform)
      : main(*program.main, platform), warning(*program.frmWarning, platform), chooser(*program.Fdir, platform) {
    main.setEndsProgram(true);
    warning.setOwner(&main);
    chooser.setOwner(&main);
  }
  View main, warning, chooser;
};
