#pragma once

#include <stdexcept>
#include <string>

namespace params {

// Every failure the editor reports. what() is exactly the text of the error
// box, before the box appends its full stop.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace params
