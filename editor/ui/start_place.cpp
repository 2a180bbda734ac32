/*
 * Turns the command line into a start folder and file by asking the current environment what its
 * single argument names.
 */
#include "ui/start_place.h"

#include "params/env.h"
#include "params/io_error.h"

std::optional<StartPlace> StartPlaceOf(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return StartPlace{};
  if (arguments.size() > 1 || arguments[0].empty()) return std::nullopt;
  params::FileInfo info;
  try {
    info = params::CurrentEnv().stat(arguments[0]);
  } catch (const params::IoError&) {
    return std::nullopt;
  }
  if (info.kind == params::FileKind::Missing) return std::nullopt;
  if (info.kind == params::FileKind::Folder) return StartPlace{params::FullPath(arguments[0]), {}};
  // The path is made full first, so a bare name such as a.dat still yields its folder.
  const std::string file = params::FullPath(arguments[0]);
  return StartPlace{params::FullPath(params::FolderOf(file)), file};
}
