// Whether two names share a sequence prefix: equal after upper-casing a few letters.
#pragma once

#include <cstddef>
#include <string_view>

enum class PrefixFolding {
  // Single-byte code page names: a to z, and ü é ä å ç ö ñ by their code page 437 values.
  codePage437,
  // UTF-8 names: a to z, and ü é ä å ç ö ñ in their two-byte UTF-8 forms.
  utf8,
};

bool prefixesEqual(std::string_view a, std::string_view b, PrefixFolding folding);

// The byte at i of the text as the upper-casing sees it.
unsigned char foldedByte(std::string_view text, std::size_t i, PrefixFolding folding);

// Orders texts under the same upper-casing, byte by byte, the shorter first where one is the
// beginning of the other: negative, zero or positive. Texts that prefixesEqual takes for equal
// compare as zero, so that a sort by this order keeps each sequence together.
int compareFolded(std::string_view a, std::string_view b, PrefixFolding folding);
