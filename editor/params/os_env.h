#pragma once
// The operating system's file layer, declared once for the systems the editor runs on:
// env_posix.cpp on POSIX systems (Linux, and the page's emscripten file system, which the page's
// Env builds on) and env_windows.cpp on Windows, the build taking the one of its system.
#include "params/env.h"

namespace params {

class OsEnv : public Env {
 public:
  std::unique_ptr<SequentialFile> openForReading(const std::string& path) override;
  std::unique_ptr<WritableFile> createNewFile(const std::string& path, bool locked) override;
  void replace(const std::string& from, const std::string& to) override;
  void remove(const std::string& path) override;
  bool removeIfUnlocked(const std::string& path) override;
  FileInfo stat(const std::string& path) override;
  FileInfo lstat(const std::string& path) override;
  std::optional<std::string> readLink(const std::string& path) override;
  bool mayWrite(const std::string& path, const FileInfo& info) override;
  std::vector<FolderEntry> listFolder(const std::string& folder) override;
  std::vector<std::string> driveRoots() override;
  void makeFolder(const std::string& folder) override;
  void syncFolder(const std::string& folder) override;
  std::string currentFolder() override;
  void setCurrentFolder(const std::string& folder) override;
  std::unique_ptr<FileLock> lockFile(const std::string& path, std::chrono::milliseconds wait) override;
  unsigned long processTag() override;
};

}  // namespace params
