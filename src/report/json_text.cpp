/*
 * Appends text to JSON that the caller is building. characterLength() alone decides what counts as
 * a UTF-8 character, and both isUtf8Text() and appendJsonString() advance by its result. So
 * appendJsonName() adds the base64 field in just the cases where the string received a replacement
 * character.
 */
#include "report/json_text.h"

#include <algorithm>
#include <utility>

namespace {

bool isIn(unsigned char byte, unsigned char low, unsigned char high) {
  return byte >= low && byte <= high;
}

// The length of the UTF-8 character at i, or 0 when the bytes there start none.
std::size_t characterLength(std::string_view text, std::size_t i) {
  // Past the end this reads 0, which is no valid second or later byte, so a character cut off by
  // the end of the text is refused.
  const auto byte = [&](std::size_t k) -> unsigned char {
    return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
  };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  // The second byte's range depends on the lead: it rules out overlong forms, surrogates and
  // values above U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  std::size_t length = 0;
  // C0 and C1 could only start overlong forms, so they fall through to 0, as do stray continuation
  // bytes and leads above F4.
  if (isIn(lead, 0xC2, 0xDF)) {
    length = 2;
  } else if (isIn(lead, 0xE0, 0xEF)) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (isIn(lead, 0xF0, 0xF4)) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (!isIn(byte(1), low, high)) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (!isIn(byte(k), 0x80, 0xBF)) return 0;
  }
  return length;
}

void appendEscapedControl(std::string& out, unsigned code) {
  constexpr char hex[] = "0123456789abcdef";
  constexpr std::pair<unsigned, char> shortForms[] = {
      {'\b', 'b'}, {'\f', 'f'}, {'\n', 'n'}, {'\r', 'r'}, {'\t', 't'}};
  for (const auto& [control, letter] : shortForms) {
    if (code == control) {
      out += '\\';
      out += letter;
      return;
    }
  }
  out += "\\u00";
  out += hex[code >> 4];
  out += hex[code & 15];
}

}  // namespace

bool isUtf8Text(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = characterLength(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

void appendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const std::size_t length = characterLength(text, i);
    if (length == 0) {
      out += "\xEF\xBF\xBD";  // U+FFFD, the replacement character
      // Only one byte is skipped, so a valid character right after a broken one is still found.
      ++i;
    } else if (byte == '"' || byte == '\\') {
      out += '\\';
      out += static_cast<char>(byte);
      ++i;
    } else if (byte < 0x20 || byte == 0x7F) {
      appendEscapedControl(out, byte);
      // C2 followed by 80 to 9F encodes U+0080 to U+009F, so the second byte is itself the code.
      // It exists, because characterLength() returned 2.
      ++i;
    } else if (byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
      appendEscapedControl(out, static_cast<unsigned char>(text[i + 1]));  // a C1 control
      i += 2;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  out += '"';
}

void appendBase64(std::string& out, std::string_view bytes) {
  constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t taken = std::min<std::size_t>(3, bytes.size() - i);
    unsigned group = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      group = (group << 8) | (k < taken ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    }
    for (std::size_t k = 0; k < 4; ++k) {
      // A group of n bytes gives n + 1 letters, then padding: the single byte 0x4D becomes "TQ==".
      out += k <= taken ? alphabet[(group >> (18 - 6 * k)) & 63] : '=';
    }
  }
}

void appendJsonName(std::string& out, std::string_view key, std::string_view text) {
  // The key is written unescaped, so it must hold nothing that JSON would need escaped.
  out += '"';
  out += key;
  out += "\":";
  appendJsonString(out, text);
  if (isUtf8Text(text)) return;
  out += ",\"";
  out += key;
  out += "_bytes\":\"";
  appendBase64(out, text);
  out += '"';
}
