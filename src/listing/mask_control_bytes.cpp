#include "listing/listing.h"

#include <algorithm>

namespace {

bool isControlByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 32 || byte == 127;
}

}  // namespace

bool hasControlBytes(std::string_view text) {
  return std::any_of(text.begin(), text.end(), isControlByte);
}

std::string maskControlBytes(std::string_view text) {
  std::string shown(text);
  std::replace_if(shown.begin(), shown.end(), isControlByte, '?');
  return shown;
}
