/*
 * Picks the file layer in force and does the path arithmetic around it. One process-wide pointer
 * decides which Env CurrentEnv() returns. The path functions work on text alone and ask an Env
 * only for its current folder; FullPath builds on AbsolutePath, in a Windows and a POSIX variant.
 */
#include "params/env.h"

#include <filesystem>

namespace params {
namespace {
// Not owned: an Env put here must outlive its use.
Env* g_env = nullptr;
}  // namespace

Env& CurrentEnv() { return g_env ? *g_env : SystemEnv(); }

void SetCurrentEnv(Env* env) { g_env = env; }

#ifdef _WIN32
// A path from Windows may use either separator; the editor's form has '/' ("C:/x/y"), and a
// drive's root keeps its separator ("C:/").
namespace {
std::filesystem::path PathOf(std::string s) {
  for (char& c : s)
    if (c == '\\') c = '/';
  // Through u8string the bytes are taken as UTF-8; a plain string would be read in the system's
  // code page.
  return std::filesystem::path(std::u8string(s.begin(), s.end()));
}
std::string BytesOf(const std::filesystem::path& p) {
  const std::u8string s = p.generic_u8string();
  return std::string(s.begin(), s.end());
}
}  // namespace

std::string AbsolutePath(const std::string& path, Env& env) {
  const std::filesystem::path p = PathOf(path);
  // A path with a root but no drive takes the current one: "/x" from "D:/a" gives "D:/x".
  return BytesOf(p.is_absolute() ? p : PathOf(env.currentFolder()) / p);
}

std::string FullPath(const std::string& path, Env& env) {
  std::string s = BytesOf(PathOf(AbsolutePath(path, env)).lexically_normal());
  while (s.size() > 1 && s.back() == '/' && !(s.size() == 3 && s[1] == ':')) s.pop_back();
  return s;
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  // "C:/a.dat" gives "C:/", as a bare "C:" would mean that drive's current folder.
  if (slash == 2 && path[1] == ':') return path.substr(0, 3);
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
#else
std::string AbsolutePath(const std::string& path, Env& env) {
  const std::filesystem::path p(path);
  return p.is_absolute() ? path : (std::filesystem::path(env.currentFolder()) / p).string();
}

std::string FullPath(const std::string& path, Env& env) {
  // Purely textual: "link/../x" becomes "x" wherever link leads.
  std::string s = std::filesystem::path(AbsolutePath(path, env)).lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
#endif

}  // namespace params
