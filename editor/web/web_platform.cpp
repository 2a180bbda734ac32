/*
 * Carries out the kit's platform calls by handing them to the page bridge. Boxes and file dialogs
 * are single waiting calls, whereas showModal runs its own event loop on top of the caller's
 * stack, so a nested dialog adds another loop. The views registered here let the host route an
 * event to its window.
 */
#include "web/web_platform.h"

#include <algorithm>

#include "forms/window.h"
#include "params/env.h"
#include "web/json.h"
#include "web/page_bridge.h"
#include "web/web_view.h"

namespace pakmor_web {

void WebPlatform::informationBox(const std::string& title, const std::string& text) {
  page::MessageBox("information", title, text);
}

bool WebPlatform::confirmationBox(const std::string& text, forms::DefaultAnswer defaultAnswer) {
  return page::MessageBox("confirmation", "Confirm", text, defaultAnswer == forms::DefaultAnswer::No);
}

void WebPlatform::errorBox(const std::string& title, const std::string& text) {
  page::MessageBox("error", title, text);
}

// The free texts go through JsonString, so that a quote or backslash in a path cannot break the
// request.
std::string FileDialogRequestJson(const forms::FileDialogRequest& request) {
  std::string filters = "[";
  for (std::size_t i = 0; i < request.filters.size(); ++i) {
    if (i) filters += ',';
    filters += "{\"shown\":" + JsonString(request.filters[i].shown) +
               ",\"pattern\":" + JsonString(request.filters[i].pattern) + "}";
  }
  filters += "]";
  return std::string("{\"mode\":\"") + (request.mode == forms::FileDialogRequest::Mode::Open ? "open" : "save") +
         "\",\"title\":" + JsonString(request.title) + ",\"filters\":" + filters +
         ",\"filterIndex\":" + std::to_string(request.filterIndex) +
         ",\"defaultExtension\":" + JsonString(request.defaultExtension) +
         ",\"fileName\":" + JsonString(request.fileName) +
         ",\"initialDirectory\":" + JsonString(request.initialDirectory) +
         ",\"currentDirectory\":" + JsonString(WebPlatform().currentDirectory()) + "}";
}

std::optional<std::string> WebPlatform::runFileDialog(const forms::FileDialogRequest& request) {
  return page::FileDialog(FileDialogRequestJson(request));
}

void WebPlatform::showModal(forms::Window& window) {
  page::ShowWindow(window.name(), true);
  // Host::startIn refuses to rebuild the program while this is above 0, since that would destroy
  // the window this loop still uses.
  ++modalDepth_;
  // The page sends nothing to other windows while this one is in front.
  while (window.shown() && handleNextEvent) handleNextEvent();
  --modalDepth_;
  page::HideWindow(window.name());
}

void WebPlatform::showNonModal(forms::Window& window) { page::ShowWindow(window.name(), false); }

std::string WebPlatform::currentDirectory() {
  const std::string folder = params::CurrentEnv().currentFolder();
  // An empty current folder is reported as the root, so the dialog gets a path to start from.
  return folder.empty() ? std::string("/") : folder;
}

char WebPlatform::decimalSeparator() { return page::DecimalSeparator(); }

// Null when no view has the name; the host then drops the event.
WebView* WebPlatform::viewFor(const std::string& windowName) const {
  for (WebView* v : views_)
    if (v->model().name() == windowName) return v;
  return nullptr;
}

}  // namespace pakmor_web
