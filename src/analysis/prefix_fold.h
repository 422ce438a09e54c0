// Whether two names share a sequence prefix: equal after upper-casing a few letters; and the
// name order under the same upper-casing.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

enum class PrefixFolding {
  // Single-byte code page names: a to z, and ü é ä å ç ö ñ by their code page 437 values.
  codePage437,
  // UTF-8 names: a to z, and ü é ä å ç ö ñ in their two-byte UTF-8 forms.
  utf8,
};

bool prefixesEqual(std::string_view a, std::string_view b, PrefixFolding folding);

// The length of the longest beginnings of a and b that prefixesEqual takes for equal: each
// byte is compared with the one at its place and the byte before it, so beginnings of any
// length up to this one are equal, and none longer.
std::size_t foldedCommonLength(std::string_view a, std::string_view b, PrefixFolding folding);

// The byte at i of the text as the name order sees it: upper-cased, and under a code page
// order (useCodePageOrder) a byte of its character's place in that order.
unsigned char foldedByte(std::string_view text, std::size_t i, PrefixFolding folding);

// The characters of a single-byte code page, by byte: entry b - 128 is the character byte b
// stands for, 0 where it stands for none.
using CodePageCharacters = std::array<char32_t, 128>;

// Makes the UTF-8 name order (PrefixFolding::utf8) put the characters of a single-byte code
// page in the order of their bytes: after ASCII and before every character the code page
// lacks, as if the names were held in that code page. For a platform whose names were ordered
// by those bytes (Windows: its ANSI code page), so that the order stays as it was. Called
// before any sort starts; all zeros give back the order of the characters' codes.
void useCodePageOrder(const CodePageCharacters& characters);

// Orders texts under the same upper-casing, byte by byte, the shorter first where one is the
// beginning of the other: negative, zero or positive. Texts that prefixesEqual takes for equal
// compare as zero, so that a sort by this order keeps each sequence together.
int compareFolded(std::string_view a, std::string_view b, PrefixFolding folding);
