/*
 * Orders a save so that a nonzero code from the page throws before OsEnv::replace runs.
 */
#include "web/web_env.h"

#include "params/io_error.h"
#include "web/page_bridge.h"

namespace pakmor_web {

void WebEnv::replace(const std::string& from, const std::string& to) {
  const int code = page::WriteThrough(from, to);
  if (code != 0) throw params::IoError(code);
  OsEnv::replace(from, to);
}

}  // namespace pakmor_web
