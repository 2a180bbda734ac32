/*
 * Wraps the page script's functions as plain C++ calls. Strings go out as pointers that
 * UTF8ToString copies into JavaScript strings, and text comes back through Take. The EM_JS calls
 * return at once, while the EM_ASYNC_JS ones suspend the C++ stack until the page's promise
 * settles, so the references passed in stay valid in the waiting caller. The functions in
 * pakmor_web::page keep no state of their own.
 */
#include "web/page_bridge.h"

#include <emscripten.h>

#include <cstdlib>

// The page script lives in globalThis.PakmorPage; strings come back in malloc'd UTF-8 that the
// C++ side frees. A fault of the page script is logged and read as the plain answer (OK, Cancel,
// a failed write), so that it never unwinds into the suspended C++ stack.
// The page's JavaScript, which the C++ formatter would break apart.
// clang-format off
EM_JS(void, pk_create, (const char* w, const char* n, const char* k, const char* p), {
  PakmorPage.create(UTF8ToString(w), UTF8ToString(n), UTF8ToString(k), UTF8ToString(p));
});
// The value travels as JSON, so one function serves strings, numbers, arrays and objects;
// malformed text makes JSON.parse throw.
EM_JS(void, pk_set, (const char* w, const char* n, const char* prop, const char* json), {
  PakmorPage.set(UTF8ToString(w), UTF8ToString(n), UTF8ToString(prop), JSON.parse(UTF8ToString(json)));
});
EM_JS(void, pk_show_window, (const char* w, int modal), { PakmorPage.showWindow(UTF8ToString(w), !!modal); });
EM_JS(void, pk_hide_window, (const char* w), { PakmorPage.hideWindow(UTF8ToString(w)); });
EM_JS(void, pk_remove_window, (const char* w), { PakmorPage.removeWindow(UTF8ToString(w)); });
EM_JS(void, pk_program_ended, (), { PakmorPage.programEnded(); });
EM_JS(void, pk_reply, (const char* json), { PakmorPage.reply(UTF8ToString(json)); });
// Gives the first UTF-16 unit as a number, 44 for a comma, which DecimalSeparator narrows to a
// char.
EM_JS(int, pk_decimal_separator, (), { return PakmorPage.decimalSeparator().charCodeAt(0); });

// lengthBytesUTF8 leaves out the terminating zero, hence the extra byte: the event text "abc"
// takes four.
EM_ASYNC_JS(char*, pk_next_event, (), {
  const text = await PakmorPage.nextEvent();
  const size = lengthBytesUTF8(text) + 1;
  const out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});
EM_ASYNC_JS(int, pk_message_box, (const char* kind, const char* title, const char* text, int defaultNo), {
  try {
    return (await PakmorPage.messageBox(UTF8ToString(kind), UTF8ToString(title), UTF8ToString(text), defaultNo !== 0))
               ? 1
               : 0;
  } catch (e) {
    console.error(e);
    return 0;
  }
});
// Returns 0 for no choice, which reaches C++ as a null pointer; an empty path would still be an
// allocated string.
EM_ASYNC_JS(char*, pk_file_dialog, (const char* request), {
  let path = null;
  try {
    path = await PakmorPage.fileDialog(JSON.parse(UTF8ToString(request)));
  } catch (e) {
    console.error(e);
  }
  if (path === null || path === undefined) return 0;
  const size = lengthBytesUTF8(path) + 1;
  const out = _malloc(size);
  stringToUTF8(path, out, size);
  return out;
});
EM_ASYNC_JS(int, pk_write_through, (const char* written, const char* target), {
  try {
    return await PakmorPage.writeThrough(UTF8ToString(written), UTF8ToString(target));
  } catch (e) {
    console.error(e);
    // A nonzero code makes WebEnv::replace throw and leave the in-memory target as it was.
    return 5;
  }
});
// clang-format on

namespace pakmor_web::page {
namespace {

// Copies the text before freeing it and reads null as an empty string; free accepts null too.
std::string Take(char* text) {
  std::string out = text ? text : "";
  std::free(text);
  return out;
}

}  // namespace

void Create(const std::string& window, const std::string& name, const char* kind, const std::string& parent) {
  pk_create(window.c_str(), name.c_str(), kind, parent.c_str());
}
void Set(const std::string& window, const std::string& name, const char* property, const std::string& json) {
  pk_set(window.c_str(), name.c_str(), property, json.c_str());
}
void ShowWindow(const std::string& window, bool modal) { pk_show_window(window.c_str(), modal ? 1 : 0); }
void HideWindow(const std::string& window) { pk_hide_window(window.c_str()); }
void RemoveWindow(const std::string& window) { pk_remove_window(window.c_str()); }
void ProgramEnded() { pk_program_ended(); }
std::string NextEvent() { return Take(pk_next_event()); }
bool MessageBox(const char* kind, const std::string& title, const std::string& text, bool defaultNo) {
  return pk_message_box(kind, title.c_str(), text.c_str(), defaultNo ? 1 : 0) != 0;
}
std::optional<std::string> FileDialog(const std::string& requestJson) {
  char* path = pk_file_dialog(requestJson.c_str());
  // Tested before Take, which would turn the null of a Cancel into an empty path.
  if (!path) return std::nullopt;
  return Take(path);
}
int WriteThrough(const std::string& written, const std::string& target) {
  return pk_write_through(written.c_str(), target.c_str());
}
void Reply(const std::string& json) { pk_reply(json.c_str()); }
char DecimalSeparator() { return static_cast<char>(pk_decimal_separator()); }

}  // namespace pakmor_web::page
