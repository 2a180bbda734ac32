#pragma once
// Renders one window of the kit in the page. Every property change of the model is handed to
// the page script, which draws the control in HTML at the model's place; a person's actions come
// back by control name and enter the model through the kit's user* calls, at the application's
// event boundary. No exception leaves this class towards the page.
#include <string>
#include <vector>

#include "forms/control.h"
#include "forms/window.h"

namespace pakmor_web {

class WebPlatform;

// Where a page control shows its pages, inside its own rectangle: below the row of tabs.
forms::Rect SheetArea(const forms::Rect& pageControl);

class WebView {
 public:
  WebView(forms::Window& model, WebPlatform& platform);
  ~WebView();
  WebView(const WebView&) = delete;
  WebView& operator=(const WebView&) = delete;

  forms::Window& model() const { return model_; }

  // A person's action on a control of this window: "click", "text", "select", "page",
  // "highlight", "open", or "close" for the window's close box.
  void userAction(const std::string& control, const std::string& action, int number, const std::string& text);

  // Every control's place as the model holds it, for the page's tests.
  std::string geometryJson() const;

 private:
  void build(forms::Control& control, const std::string& parent);
  void apply(forms::Control& control, forms::Property property);
  void applyAll(forms::Control& control);
  void applyHints(forms::Control& control);
  void nameForReaders(const forms::Control& control);
  void sendTabChain();
  void shownChanged();
  void send(const forms::Control& control, const char* property, const std::string& json);

  forms::Window& model_;
  WebPlatform& platform_;
  std::vector<forms::Control*> order_;  // creation order
  bool named_ = false;                  // every control has its accessible name: changes renew those they touch
};

}  // namespace pakmor_web
