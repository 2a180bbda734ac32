#pragma once
// The message of the error an action throws, for tables of failing cases.
#include <string>

#include "params/error.h"

namespace params {

template <typename F>
std::string MessageOf(F&& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.what();
  }
  return "(no error)";
}

}  // namespace params
