/*
 * Converts text between UTF-16 and UTF-8 one character at a time, keeping no state between calls.
 * On the way to UTF-8, surrogate pairs are joined before appendUtf8 encodes them. The way back
 * decodes with utf8CharacterAt, whose length is at least one even for a bad byte, so that the loop
 * in appendUtf16FromUtf8 moves on.
 */
#include "console/wide_text.h"

namespace {

// Expects a code of at most U+10FFFF and doesn't check it. U+20AC becomes E2 82 AC.
void appendUtf8(char32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

bool isSurrogate(char32_t code) { return code >= 0xD800 && code <= 0xDFFF; }

std::string utf8FromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
      const char32_t code = 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      appendUtf8(code, out);
      ++i;
    } else {
      appendUtf8(unit, out);  // a lone surrogate too: its value in three bytes
    }
  }
  return out;
}

Utf8Character utf8CharacterAt(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {lead, 1};
  std::size_t length;
  char32_t code;
  char32_t smallest;
  // C0 and C1 could start only overlong forms, so they are no leads.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
    smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
    smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
    smallest = 0x10000;
  } else {
    return {REPLACEMENT_CHARACTER, 1};
  }
  if (text.size() - at < length) return {REPLACEMENT_CHARACTER, 1};
  for (std::size_t k = 1; k < length; ++k) {
    const auto byte = static_cast<unsigned char>(text[at + k]);
    // Only the lead is given up: in E2 82 41 the next call starts at 82, and the 41 survives as
    // "A".
    if (!isUtf8Continuation(byte)) return {REPLACEMENT_CHARACTER, 1};
    code = (code << 6) | (byte & 0x3F);
  }
  // Overlong forms and codes past U+10FFFF are not characters.
  if (code < smallest || code > 0x10FFFF) return {REPLACEMENT_CHARACTER, 1};
  return {code, length};
}

void appendUtf16(char32_t code, std::u16string& out) {
  if (code < 0x10000) {
    out += static_cast<char16_t>(code);
    return;
  }
  // U+1F600 leaves 0xF600: the upper ten bits, 0x3D, give D83D and the lower ten, 0x200, give
  // DE00.
  code -= 0x10000;
  out += static_cast<char16_t>(0xD800 + (code >> 10));
  out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
}

void appendUtf16FromUtf8(std::string_view text, std::u16string& out) {
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Character character = utf8CharacterAt(text, i);
    appendUtf16(character.code, out);
    i += character.length;
  }
}

std::u16string utf16FromUtf8(std::string_view text) {
  std::u16string out;
  // Enough for any text: no character takes more UTF-16 units than it took bytes.
  out.reserve(text.size());
  appendUtf16FromUtf8(text, out);
  return out;
}
