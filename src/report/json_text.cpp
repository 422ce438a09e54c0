/*
 * Turns names of unknown encoding into JSON fields, appended to the caller's string.
 * appendJsonName joins the parts: the readable text goes through appendJsonString, and the exact
 * bytes follow through appendBase64 only where the text is not UTF-8.
 */
#include "report/json_text.h"

#include <algorithm>
#include <utility>

#include "console/utf8_text.h"

namespace {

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

bool isUtf8Text(std::string_view text) { return isWellFormedUtf8(text); }

void appendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const std::size_t length = utf8SequenceLength(text, i);
    // Length 0 marks a byte that starts no valid character. Stepping on by one byte gives each
    // such byte its own replacement and lets the next character be found.
    if (length == 0) {
      out += "\xEF\xBF\xBD";  // U+FFFD, the replacement character
      ++i;
    } else if (byte == '"' || byte == '\\') {
      out += '\\';
      out += static_cast<char>(byte);
      ++i;
    } else if (byte < 0x20 || byte == 0x7F) {
      appendEscapedControl(out, byte);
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
      // n bytes give n + 1 letters, and "=" fills up to four: the single byte 0x4D makes the group
      // 0x4D0000, indices 19 and 16, so "TQ==".
      out += k <= taken ? alphabet[(group >> (18 - 6 * k)) & 63] : '=';
    }
  }
}

// The key is written without escaping, so it must hold no quote, backslash or control character.
void appendJsonName(std::string& out, std::string_view key, std::string_view text) {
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
