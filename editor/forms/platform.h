#pragma once
// What the editor asks of the platform beyond its controls: message boxes, file dialogs,
// showing windows, the current directory and the regional decimal separator. The Qt front end
// implements it for people; tests implement it with a script.
#include <optional>
#include <string>
#include <vector>

namespace forms {

class Window;

struct FileFilter {
  std::string shown;    // "(*.dat)"
  std::string pattern;  // "*.dat"
  friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

struct FileDialogRequest {
  enum class Mode { Open, Save } mode = Mode::Open;
  std::string title;
  std::vector<FileFilter> filters;
  int filterIndex = 1;  // 1-based, the first filter selected
  std::string defaultExtension;
  std::string fileName;          // proposed name (may be a full path)
  std::string initialDirectory;  // empty: the dialog's own choice
};

// The button a confirmation box starts on, which Enter presses; Escape always answers No.
enum class DefaultAnswer { Yes, No };

class Platform {
 public:
  virtual ~Platform() = default;
  // A text and an OK button, titled with the application's title.
  virtual void informationBox(const std::string& title, const std::string& text) = 0;
  // A text, a question icon, Yes and No, titled "Confirm". True for Yes.
  virtual bool confirmationBox(const std::string& text, DefaultAnswer defaultAnswer) = 0;
  // A stop icon and OK; the text is already in its shown form (see ErrorBoxText).
  virtual void errorBox(const std::string& title, const std::string& text) = 0;
  // The chosen file's full path, or nothing when the user cancels.
  virtual std::optional<std::string> runFileDialog(const FileDialogRequest& request) = 0;
  // Shows the window modally and returns once it is hidden again.
  virtual void showModal(Window& window) = 0;
  // Shows the window without blocking, or brings it to the front when it shows already.
  virtual void showNonModal(Window& window) = 0;
  virtual std::string currentDirectory() = 0;
  virtual char decimalSeparator() = 0;
};

// The error box shows the message with a full stop appended when its last character sorts
// after the full stop.
std::string ErrorBoxText(const std::string& message);

}  // namespace forms
