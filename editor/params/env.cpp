#include "params/env.h"

#include <filesystem>

namespace params {
namespace {
Env* g_env = nullptr;
}  // namespace

Env& CurrentEnv() { return g_env ? *g_env : SystemEnv(); }

void SetCurrentEnv(Env* env) { g_env = env; }

std::string FullPath(const std::string& path, Env& env) {
  std::filesystem::path p(path);
  if (!p.is_absolute()) p = std::filesystem::path(env.currentFolder()) / p;
  std::string s = p.lexically_normal().string();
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

}  // namespace params
