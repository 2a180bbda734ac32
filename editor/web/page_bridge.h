#pragma once
// The calls between the editor's C++ and the page's script (pakmor_page.js). Only these cross
// the border; the ones marked "waits" suspend the C++ stack until the page answers, so a
// handler that shows a box or runs a dialog sees the answer as its own return value.
#include <optional>
#include <string>

namespace pakmor_web::page {

// Building and mirroring: kind and property names as the page script knows them.
void Create(const std::string& window, const std::string& name, const char* kind, const std::string& parent);
void Set(const std::string& window, const std::string& name, const char* property, const std::string& json);
void ShowWindow(const std::string& window, bool modal);
void HideWindow(const std::string& window);
void RemoveWindow(const std::string& window);
// Tells the page that the program has ended (its main window closed).
void ProgramEnded();

// Waits for a person's next action, encoded as fields separated by the unit separator.
std::string NextEvent();
// Waits for the box's button: kind "information", "confirmation" or "error"; true for Yes or OK.
// A confirmation with defaultNo starts on No, so that Enter answers No.
bool MessageBox(const char* kind, const std::string& title, const std::string& text, bool defaultNo = false);
// Waits for the file dialog; the chosen file's full path, or nothing on Cancel.
std::optional<std::string> FileDialog(const std::string& requestJson);
// Waits while the page writes the written file's bytes to the place the target stands for (the
// opened folder, or a download); 0 when done, otherwise the editor's I/O error code.
int WriteThrough(const std::string& written, const std::string& target);
// Answers a query event of the page (the tests' view of the model).
void Reply(const std::string& json);

char DecimalSeparator();

}  // namespace pakmor_web::page
