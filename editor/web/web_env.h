#pragma once
// The page's file layer: the editor works on the module's in-memory copy of the folder the
// person opened, and each save, once its temporary file is complete, is written through to the
// real file by the page before it replaces the copy.
#include "params/os_env.h"

namespace pakmor_web {

class WebEnv : public params::OsEnv {
 public:
  // A failure of the page's write throws its IoError: the temporary goes, the target stays.
  void replace(const std::string& from, const std::string& to) override;
};

}  // namespace pakmor_web
