#include "analysis/prefix_fold.h"

#include <array>

namespace {

using FoldTable = std::array<unsigned char, 256>;

constexpr FoldTable makeFoldTable(bool withCodePage437Letters) {
  FoldTable table{};
  for (std::size_t b = 0; b < 256; ++b) table[b] = static_cast<unsigned char>(b);
  for (std::size_t b = 'a'; b <= 'z'; ++b) table[b] = static_cast<unsigned char>(b - 'a' + 'A');
  if (withCodePage437Letters) {
    // ü é ä å ç ö ñ become Ü É Ä Å Ç Ö Ñ.
    table[129] = 154;
    table[130] = 144;
    table[132] = 142;
    table[134] = 143;
    table[135] = 128;
    table[148] = 153;
    table[164] = 165;
  }
  return table;
}

constexpr FoldTable codePage437Fold = makeFoldTable(true);
constexpr FoldTable asciiFold = makeFoldTable(false);

// The second bytes of ü é ä å ç ö ñ after the lead byte C3, mapped to those of their capitals.
constexpr FoldTable makeUtf8SecondByteFold() {
  FoldTable table{};
  for (std::size_t b = 0; b < 256; ++b) table[b] = static_cast<unsigned char>(b);
  table[0xBC] = 0x9C;
  table[0xA9] = 0x89;
  table[0xA4] = 0x84;
  table[0xA5] = 0x85;
  table[0xA7] = 0x87;
  table[0xB6] = 0x96;
  table[0xB1] = 0x91;
  return table;
}

constexpr FoldTable utf8SecondByteFold = makeUtf8SecondByteFold();
constexpr unsigned char utf8LatinLead = 0xC3;

bool equalUnderTable(std::string_view a, std::string_view b, const FoldTable& table) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (table[static_cast<unsigned char>(a[i])] != table[static_cast<unsigned char>(b[i])]) {
      return false;
    }
  }
  return true;
}

bool equalUtf8(std::string_view a, std::string_view b) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (asciiFold[x] == asciiFold[y]) continue;
    // Both bytes follow the same lead byte here, since everything before them was equal.
    const bool afterLatinLead = i > 0 && static_cast<unsigned char>(a[i - 1]) == utf8LatinLead;
    if (afterLatinLead && utf8SecondByteFold[x] == utf8SecondByteFold[y]) continue;
    return false;
  }
  return true;
}

}  // namespace

unsigned char foldedByte(std::string_view text, std::size_t i, PrefixFolding folding) {
  const auto byte = static_cast<unsigned char>(text[i]);
  if (folding == PrefixFolding::codePage437) return codePage437Fold[byte];
  // In UTF-8 the byte before decides whether this is the second byte of one of the letters.
  const bool afterLatinLead = i > 0 && static_cast<unsigned char>(text[i - 1]) == utf8LatinLead;
  return afterLatinLead ? utf8SecondByteFold[asciiFold[byte]] : asciiFold[byte];
}

int compareFolded(std::string_view a, std::string_view b, PrefixFolding folding) {
  const std::size_t common = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < common; ++i) {
    const unsigned char x = foldedByte(a, i, folding);
    const unsigned char y = foldedByte(b, i, folding);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool prefixesEqual(std::string_view a, std::string_view b, PrefixFolding folding) {
  if (a.size() != b.size()) return false;
  if (folding == PrefixFolding::codePage437) return equalUnderTable(a, b, codePage437Fold);
  return equalUtf8(a, b);
}
