/*
 * Joins texts into a JSON array, leaving the quoting to params::JsonString; an empty vector gives
 * [].
 */
#include "web/json.h"

#include "params/json_string.h"

namespace pakmor_web {

std::string JsonStrings(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i) out += ',';
    out += params::JsonString(texts[i]);
  }
  return out + "]";
}

}  // namespace pakmor_web
