#pragma once
// The few file operations of pakmorctl's own, beside the editor's reads and saves: scratch
// folders, standard input and output as files, and putting a finished folder into place. Kept in
// one module, in the standard library's terms, so that they can move to the editor's file layer.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ctl {

// A new, empty folder of our own, removed with everything in it when it goes. In the system's
// temporary folder, or beside `beside` as a hidden folder (so that a rename can put it in place).
class ScratchFolder {
 public:
  ScratchFolder();
  explicit ScratchFolder(const std::filesystem::path& beside);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Renames the folder to target, which must not exist or be an empty folder; afterwards
  // nothing is removed. A Failure when the rename fails.
  void MoveTo(const std::filesystem::path& target);

 private:
  void Make(const std::filesystem::path& parent, const std::string& prefix);
  std::filesystem::path path_;
  bool kept_ = false;
};

// A command's input file: the file named, or for "-" a copy of standard input.
class InputFile {
 public:
  explicit InputFile(const std::string& operand);
  const std::string& path() const { return path_; }
  const std::string& shown() const { return shown_; }  // as messages name it
  bool isStandardInput() const { return copy_ != nullptr; }

 private:
  std::unique_ptr<ScratchFolder> copy_;
  std::string path_, shown_;
};

struct FileToWrite {
  std::filesystem::path relative;  // NAME, or FOLDER/NAME
  std::string bytes;
};

// Writes the files under dir whole or not at all: into a hidden folder beside dir that is then
// renamed to dir, or, where dir exists, one inside it whose pieces are moved into place (a new
// folder whole, a file into an existing folder, replacing what stands there: a symbolic link as
// the link, never what it points to), the replaced ones put back when a move fails. A failure
// removes what was made, the folders made above dir included, and is a Failure naming the file.
void WriteWhole(const std::filesystem::path& dir, const std::vector<FileToWrite>& files);

enum class FolderState { Missing, NotAFolder, NotWritable, Usable };
// What stands at folder; NotWritable only when writable is asked for and no file can be made there.
FolderState FolderStateOf(const std::filesystem::path& folder, bool writable);

// The whole content of a file; a Failure naming shownAs when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path, const std::string& shownAs);

// Writes the bytes of standard input into path; a Failure when either fails.
void CopyStandardInput(const std::filesystem::path& path);

// Writes bytes to standard output (checked at the program's end).
void WriteStandardOutput(const std::string& bytes);

}  // namespace ctl
