// UTF-16 text, as Windows keeps its command line and file names, to and from the UTF-8 the
// tool works in. Platform-free, so that the fuzz targets run the conversions the Windows build
// uses.
//
// A UTF-16 unit that is half of a surrogate pair but stands alone (a Windows file name may hold
// one) becomes the three bytes UTF-8 would give its value (the generalised form known as WTF-8),
// so that every name converts back to exactly the units it came from.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The UTF-8 form of UTF-16 text. Never holds byte 255 (the colour markers' byte) and never a
// byte below 128 that the UTF-16 text didn't hold as a unit of the same value.
std::string utf8FromUtf16(std::u16string_view text);

inline bool isUtf8Continuation(unsigned char value) { return (value & 0xC0) == 0x80; }

// One character of UTF-8 text: its code and how many bytes it took.
struct Utf8Character {
  char32_t code;
  std::size_t length;
};

inline constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

// The character that starts at `at` (before the end of the text). A byte that doesn't start
// a well-formed sequence is U+FFFD, one byte long; an encoded lone surrogate is its value.
Utf8Character utf8CharacterAt(std::string_view text, std::size_t at);

bool isSurrogate(char32_t code);

// Appends the UTF-16 form of one character (a pair above U+FFFF).
void appendUtf16(char32_t code, std::u16string& out);

// The UTF-16 form of UTF-8 text, by utf8CharacterAt: the text utf8FromUtf16 made of it.
std::u16string utf16FromUtf8(std::string_view text);
void appendUtf16FromUtf8(std::string_view text, std::u16string& out);
