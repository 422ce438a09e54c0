// Colour markers and the marked-up text of one depth's report.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "analysis/number.h"

// A colour marker is the byte 255 followed by one of these codes.
enum ColourMarker : unsigned char {
  MARK_NUMBER = 1,      // numbers that are present
  MARK_PLAIN = 2,       // plain text
  MARK_MISSING = 3,     // missing numbers
  MARK_COMPLETE = 4,    // count of a complete sequence
  MARK_INCOMPLETE = 5,  // count of a sequence with gaps
  MARK_EMPTY = 6,       // numbers that only files of zero bytes hold (the series view)
};

inline constexpr unsigned char MARKER_BYTE = 255;
// Follows MARKER_BYTE where the text itself holds a byte 255 (the letter "ÿ" in code page
// 1252): a name's bytes are never taken for a marker.
inline constexpr unsigned char LITERAL_MARKER_BYTE = 255;

// The report of one depth: text and line breaks with colour markers in between. Text is
// stored as it is, except that its bytes 255 are doubled, so that only markMarker() can
// put a marker into it.
class DepthReport {
 public:
  DepthReport() = default;
  // Wraps text that is already encoded, markers and doubled bytes 255 included.
  explicit DepthReport(std::string encoded) : encoded_(std::move(encoded)) {}

  void addText(std::string_view text) {
    const void* special = std::memchr(text.data(), MARKER_BYTE, text.size());
    if (special == nullptr) {
      encoded_.append(text);
      return;
    }
    for (char c : text) {
      encoded_.push_back(c);
      if (static_cast<unsigned char>(c) == MARKER_BYTE) {
        encoded_.push_back(static_cast<char>(LITERAL_MARKER_BYTE));
      }
    }
  }

  // Text of the report's own (signs, words), which holds no byte 255.
  void addOwnText(std::string_view text) { encoded_.append(text); }

  // A number: "-" first when negative, then its digits with leading zeros up to `width`.
  void addNumber(const Number& value, std::size_t width) {
    if (value.isNegative()) encoded_.push_back('-');
    value.appendDigits(encoded_, width);
  }

  void addMarker(ColourMarker marker) {
    encoded_.push_back(static_cast<char>(MARKER_BYTE));
    encoded_.push_back(static_cast<char>(marker));
  }

  void addLineBreak() { encoded_.append("\r\n"); }

  // On a report still empty: keeps room for `bytes` of text in front, for a prepend() to
  // come, so that a header known only once a long report is built takes no copy of it.
  void keepRoomInFront(std::size_t bytes) {
    encoded_.assign(bytes, '\0');
    start_ = bytes;
  }

  // Puts the other report's text in front: into the room kept for it where it fits, else
  // into this report's own buffer, which is cheaper than appending a large report to a
  // small one.
  void prepend(const DepthReport& other) {
    const std::string_view text = other.encoded();
    if (text.size() <= start_) {
      start_ -= text.size();
      encoded_.replace(start_, text.size(), text);
    } else {
      encoded_.replace(0, start_, text);
      start_ = 0;
    }
  }

  // Appends text that is already encoded: a part of another report's encoded().
  void addEncoded(std::string_view encoded) { encoded_.append(encoded); }

  // Room for this many bytes of text in all, the room kept in front included.
  void reserve(std::size_t bytes) { encoded_.reserve(bytes); }

  std::string_view encoded() const { return std::string_view(encoded_).substr(start_); }

  // Empties the report and keeps its buffer, for the next piece of the same kind.
  void clear() {
    encoded_.clear();
    start_ = 0;
  }

 private:
  std::string encoded_;
  std::size_t start_ = 0;  // where the text begins: the bytes before are room kept in front
};
