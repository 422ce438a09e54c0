// Colour markers and the marked-up text of one depth's report.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

// A colour marker is the byte 255 followed by one of these codes.
enum ColourMarker : unsigned char {
  MARK_NUMBER = 1,      // numbers that are present
  MARK_PLAIN = 2,       // plain text
  MARK_MISSING = 3,     // missing numbers
  MARK_COMPLETE = 4,    // count of a complete sequence
  MARK_INCOMPLETE = 5,  // count of a sequence with gaps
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

  void addMarker(ColourMarker marker) {
    encoded_.push_back(static_cast<char>(MARKER_BYTE));
    encoded_.push_back(static_cast<char>(marker));
  }

  void addLineBreak() { encoded_.append("\r\n"); }

  // Puts the other report's text in front, in this report's own buffer: cheaper than
  // appending a large report to a small one.
  void prepend(const DepthReport& other) { encoded_.insert(0, other.encoded_); }

  const std::string& encoded() const { return encoded_; }

 private:
  std::string encoded_;
};
