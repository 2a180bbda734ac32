// The editor in a browser page: the program's three windows drawn by the page script, one
// event loop that pulls the page's events, and the page's "Open folder" playing the program's
// start in that folder. Files live in the module's in-memory file system; the page copies in
// what the editor reads and writes through what it saves.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "params/io_error.h"
#include "ui/Pakmor.h"
#include "web/page_bridge.h"
#include "web/web_env.h"
#include "web/web_platform.h"
#include "web/web_view.h"

namespace {

using pakmor_web::WebPlatform;
using pakmor_web::WebView;

// The folder the page starts in before anything is opened: in memory, empty.
constexpr const char* kScratchFolder = "/local";

struct Event {
  std::string kind, window, control, action, text;
  int number = 0;
};

Event Parse(const std::string& encoded) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  // The text is the last field and may hold anything, separators included.
  while (fields.size() < 5) {
    const std::size_t end = encoded.find('\x1f', start);
    if (end == std::string::npos) break;
    fields.push_back(encoded.substr(start, end - start));
    start = end + 1;
  }
  fields.push_back(encoded.substr(start));
  fields.resize(6);
  Event e{fields[0], fields[1], fields[2], fields[3], fields[5]};
  e.number = std::atoi(fields[4].c_str());
  return e;
}

class Host {
 public:
  Host() {
    platform_.handleNextEvent = [this] { handleEvent(); };
  }

  // Before a folder is opened the window shows its starting state: no start-up read, so the
  // page opens without an error box about a missing input.dat.
  void showInitialWindow() {
    create();
    auto start = program_->main->onShow;
    program_->main->onShow = nullptr;
    program_->Start();
    program_->main->onShow = start;
  }

  void run() {
    for (;;) {
      // The views and the kit catch at the event boundary; this guard keeps anything else, a
      // failure to build a window for instance, from ending the loop the page depends on.
      try {
        handleEvent();
      } catch (const std::exception& e) {
        std::fprintf(stderr, "pakmor: %s\n", e.what());
      } catch (...) {
        std::fprintf(stderr, "pakmor: unknown error\n");
      }
    }
  }

 private:
  void create() {
    program_ = std::make_unique<Pakmor>(platform_);
    views_.push_back(std::make_unique<WebView>(*program_->main, platform_));
    views_.push_back(std::make_unique<WebView>(*program_->frmWarning, platform_));
    views_.push_back(std::make_unique<WebView>(*program_->Fdir, platform_));
    ended_ = false;
  }

  void destroy() {
    views_.clear();
    program_.reset();
  }

  void handleEvent() {
    const Event e = Parse(pakmor_web::page::NextEvent());
    if (e.kind == "ui") {
      if (WebView* view = platform_.viewFor(e.window)) view->userAction(e.control, e.action, e.number, e.text);
    } else if (e.kind == "start") {
      startIn(e.text);
    } else if (e.kind == "query") {
      answer(e.action);
    }
    if (program_ && !ended_ && !program_->main->shown()) {
      ended_ = true;
      pakmor_web::page::ProgramEnded();
    }
  }

  // The page opened a folder: what the program does when it starts there. Unsaved changes are
  // asked about first, as Exit asks.
  void startIn(const std::string& folder) {
    bool go = platform_.modalDepth() == 0;
    if (go && program_ && !ended_ && program_->main->ButtonSave->enabled())
      go = platform_.confirmationBox("Exit without saving changes?");
    if (go) go = enterFolder(folder);
    pakmor_web::page::Reply(go ? "{\"started\":true}" : "{\"started\":false}");
    if (!go) return;
    destroy();
    create();
    program_->Start();
  }

  static bool enterFolder(const std::string& folder) {
    try {
      params::CurrentEnv().setCurrentFolder(folder);
      return true;
    } catch (const params::IoError&) {
      return false;
    }
  }

  void answer(const std::string& what) {
    if (what == "geometry") {
      std::string out = "[";
      for (std::size_t i = 0; i < views_.size(); ++i) out += (i ? "," : "") + views_[i]->geometryJson();
      pakmor_web::page::Reply(out + "]");
    } else {
      pakmor_web::page::Reply("null");
    }
  }

  WebPlatform platform_;
  std::unique_ptr<Pakmor> program_;
  std::vector<std::unique_ptr<WebView>> views_;
  bool ended_ = false;
};

}  // namespace

int main() {
  static pakmor_web::WebEnv env;
  params::SetCurrentEnv(&env);
  try {
    env.makeFolder(kScratchFolder);
    env.setCurrentFolder(kScratchFolder);
  } catch (const params::IoError&) {
    // Without its scratch folder the page still shows the window; a read reports the error.
  }
  static Host host;
  host.showInitialWindow();
  host.run();
}
