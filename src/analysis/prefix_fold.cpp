#include "analysis/prefix_fold.h"

#include <array>

#include "console/wide_text.h"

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

// The first position where the bytes of a and b differ under the table, or the shorter's
// length.
std::size_t firstDifferenceUnderTable(std::string_view a, std::string_view b,
                                      const FoldTable& table) {
  const std::size_t common = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < common; ++i) {
    if (table[static_cast<unsigned char>(a[i])] != table[static_cast<unsigned char>(b[i])]) {
      return i;
    }
  }
  return common;
}

std::size_t firstDifferenceUtf8(std::string_view a, std::string_view b) {
  const std::size_t common = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < common; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (asciiFold[x] == asciiFold[y]) continue;
    // Both bytes follow the same lead byte here, since everything before them was equal.
    const bool afterLatinLead = i > 0 && static_cast<unsigned char>(a[i - 1]) == utf8LatinLead;
    if (afterLatinLead && utf8SecondByteFold[x] == utf8SecondByteFold[y]) continue;
    return i;
  }
  return common;
}

// The code page order: for each character below U+10000 the byte of the code page that
// stands for it, 0 for none. In that order a character of the code page is written as the byte
// 0xC1, which never starts a UTF-8 character and sorts after ASCII and before every lead byte,
// then its byte, then a 0 where its UTF-8 form is three bytes long: the key of every character
// is as long as its UTF-8 form, so that the order is read byte by byte at the name's own
// positions, and no key begins another.
std::array<unsigned char, 0x10000> codePageByteOf{};
bool codePageOrderInUse = false;
constexpr unsigned char codePageKeyLead = 0xC1;

// ü é ä å ç ö ñ as their capitals, any other character as it is.
char32_t foldedLetter(char32_t code) {
  constexpr char32_t smallLetters[] = {0xFC, 0xE9, 0xE4, 0xE5, 0xE7, 0xF6, 0xF1};
  for (const char32_t letter : smallLetters) {
    if (code == letter) return code - 0x20;
  }
  return code;
}

// Byte i of the text's key in the code page order, or -1 when the character that holds it is
// not one of the code page's.
int codePageKeyByte(std::string_view text, std::size_t i) {
  std::size_t start = i;
  while (start > 0 && i - start < 3 && isUtf8Continuation(static_cast<unsigned char>(text[start]))) {
    --start;
  }
  const Utf8Character character = utf8CharacterAt(text, start);
  if (character.length < 2 || character.length > 3 || start + character.length <= i) return -1;
  const unsigned char byte = codePageByteOf[foldedLetter(character.code)];
  if (byte == 0) return -1;
  const std::size_t k = i - start;
  return k == 0 ? codePageKeyLead : k == 1 ? byte : 0;
}

}  // namespace

void useCodePageOrder(const CodePageCharacters& characters) {
  codePageByteOf.fill(0);
  codePageOrderInUse = false;
  for (std::size_t b = 0; b < characters.size(); ++b) {
    const char32_t code = characters[b];
    // ASCII keeps its own bytes; a character two bytes stand for keeps the first.
    if (code < 0x80 || code >= 0x10000 || isSurrogate(code) || codePageByteOf[code] != 0) continue;
    codePageByteOf[code] = static_cast<unsigned char>(128 + b);
    codePageOrderInUse = true;
  }
}

unsigned char foldedByte(std::string_view text, std::size_t i, PrefixFolding folding) {
  const auto byte = static_cast<unsigned char>(text[i]);
  if (folding == PrefixFolding::codePage437) return codePage437Fold[byte];
  if (codePageOrderInUse && byte >= 0x80) {
    const int key = codePageKeyByte(text, i);
    if (key >= 0) return static_cast<unsigned char>(key);
  }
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
  return a.size() == b.size() && foldedCommonLength(a, b, folding) == a.size();
}

std::size_t foldedCommonLength(std::string_view a, std::string_view b, PrefixFolding folding) {
  if (folding == PrefixFolding::codePage437) return firstDifferenceUnderTable(a, b, codePage437Fold);
  return firstDifferenceUtf8(a, b);
}
