#include <algorithm>

#include "listing/listing.h"
#include "listing/utf8_text.h"

namespace {

bool isC0OrDelete(unsigned char byte) { return byte < 32 || byte == 127; }
bool isC1(unsigned char byte) { return byte >= 0x80 && byte <= 0x9F; }

// A UTF-8 C1 control: C2 followed by 80 to 9F.
bool isUtf8C1(std::string_view text, std::size_t i) {
  return static_cast<unsigned char>(text[i]) == 0xC2 && i + 1 < text.size() &&
         isC1(static_cast<unsigned char>(text[i + 1]));
}

}  // namespace

bool hasControlBytes(std::string_view text) {
  bool highBytes = false;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (isC0OrDelete(byte)) return true;
    highBytes = highBytes || byte >= 0x80;
  }
  if (!highBytes) return false;
  if (!isWellFormedUtf8(text)) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return isC1(static_cast<unsigned char>(c)); });
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (isUtf8C1(text, i)) return true;
  }
  return false;
}

std::string maskControlBytes(std::string_view text) {
  const bool utf8 = isWellFormedUtf8(text);
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (isC0OrDelete(byte) || (!utf8 && isC1(byte))) {
      shown += '?';
    } else if (utf8 && isUtf8C1(text, i)) {
      shown += '?';
      ++i;  // the control's second byte
    } else {
      shown += static_cast<char>(byte);
    }
  }
  return shown;
}
