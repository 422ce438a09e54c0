/*
 * Converts text between UTF-16 and UTF-8 so that any UTF-16 input, lone surrogate halves included,
 * comes back unit for unit. Decoding runs through utf8CharacterAt one character at a time:
 * utf8SequenceLength judges the bytes, and only the three-byte surrogate form is accepted beyond
 * it. Other malformed bytes turn into REPLACEMENT_CHARACTER, so such UTF-8 does not survive a
 * round trip.
 */
#include "console/wide_text.h"

#include "console/utf8_text.h"

namespace {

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
      // Each half carries ten bits above 0x10000: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
      // 0x1F600.
      const char32_t code = 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      appendUtf8(code, out);
      ++i;
    } else {
      appendUtf8(unit, out);  // a lone surrogate too: its value in three bytes
    }
  }
  return out;
}

namespace {

// The three bytes UTF-8 would give a surrogate half: the form of a lone half of a Windows
// name, which is not well-formed UTF-8.
bool isEncodedSurrogate(std::string_view text, std::size_t at) {
  // The size test comes first, as it keeps the reads at + 1 and at + 2 inside the text.
  return text.size() - at >= 3 && static_cast<unsigned char>(text[at]) == 0xED &&
         static_cast<unsigned char>(text[at + 1]) >= 0xA0 &&
         isUtf8Continuation(static_cast<unsigned char>(text[at + 1])) &&
         isUtf8Continuation(static_cast<unsigned char>(text[at + 2]));
}

}  // namespace

// `at` must lie inside the text, since the lead byte is read unchecked.
Utf8Character utf8CharacterAt(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = utf8SequenceLength(text, at);
  if (length == 0 && isEncodedSurrogate(text, at)) length = 3;
  // A length of 1 keeps callers' loops moving and tries the next byte as a new start.
  if (length == 0) return {REPLACEMENT_CHARACTER, 1};
  // The mask strips the lead's length bits: E2 82 AC starts as 2, then becomes 0x82 and 0x20AC.
  char32_t code = lead & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
  for (std::size_t k = 1; k < length; ++k) {
    code = (code << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
  }
  return {code, length};
}

void appendUtf16(char32_t code, std::u16string& out) {
  // Surrogate values pass through here as single units, which restores a lone half.
  if (code < 0x10000) {
    out += static_cast<char16_t>(code);
    return;
  }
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
  out.reserve(text.size());
  appendUtf16FromUtf8(text, out);
  return out;
}
