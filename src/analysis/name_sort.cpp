// Comparing names through their indices reads two scattered places in memory per
// comparison, and a million names make some twenty million comparisons. Instead the names
// are sorted a chunk of their key at a time: each name's next key bytes are packed into
// integers, the small packed items are sorted by distributing them byte by byte, and only the
// groups that are still equal and go on are sorted again on their next chunk. Two keys are
// sorted so: a name's folded bytes (nameOrder), and the name set's key, in which each number
// is its digit count and its digits (NameSetSort).
#include "analysis/name_sort.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "analysis/run_on_threads.h"

namespace {

// ---- The distribution of packed items, for both kinds of item ----

// An item has `keyBytes` key bytes, byte(k) for k from 0, compared as unsigned values, and a
// Difference that or-s together the bits in which items differ from a first one.

// Distributes items whose keys agree in their bytes before k into buckets by byte k, in
// place, and tells where each bucket ends. The names of a large series share a long
// beginning and differ in a few digits: a comparison sort compares the same bytes over and
// over, while each distribution looks at one byte once. The counting pass also notes which
// bytes differ at all: when byte k is the same in every item, nothing moves, k is moved on
// to the first byte in which some items differ (keyBytes when there is none) and the answer
// is false, so that a shared beginning of any length costs a single pass.
template <class Item>
bool distribute(Item* begin, Item* end, int& k, Item* (&bucketEnd)[256]) {
  std::size_t count[256] = {};
  typename Item::Difference difference;
  for (const Item* item = begin; item != end; ++item) {
    ++count[item->byte(k)];
    difference.add(*item, *begin);
  }
  if (count[begin->byte(k)] == static_cast<std::size_t>(end - begin)) {
    k = difference.firstByte();
    return false;
  }

  Item* next[256];
  Item* position = begin;
  for (std::size_t b = 0; b < 256; ++b) {
    next[b] = position;
    position += count[b];
    bucketEnd[b] = position;
  }
  for (unsigned b = 0; b < 256; ++b) {
    while (next[b] != bucketEnd[b]) {
      // Carry the item to its bucket, and the one it displaces to its own, until one that
      // belongs here comes back.
      Item item = *next[b];
      for (unsigned d = item.byte(k); d != b; d = item.byte(k)) std::swap(item, *next[d]++);
      *next[b]++ = item;
    }
  }
  return true;
}

// Sorts items whose keys agree in their bytes before k, bucket by bucket.
template <class Item>
void radixSort(Item* begin, Item* end, int k) {
  constexpr std::ptrdiff_t smallGroup = 64;
  if (end - begin < smallGroup) {
    std::sort(begin, end, [](const Item& a, const Item& b) { return a.keyLess(b); });
    return;
  }
  Item* bucketEnd[256];
  if (!distribute(begin, end, k, bucketEnd)) {
    if (k < Item::keyBytes) radixSort(begin, end, k);
    return;
  }
  if (k + 1 == Item::keyBytes) return;
  Item* bucketBegin = begin;
  for (std::size_t b = 0; b < 256; ++b) {
    if (bucketEnd[b] - bucketBegin > 1) radixSort(bucketBegin, bucketEnd[b], k + 1);
    bucketBegin = bucketEnd[b];
  }
}

// The first key byte that the or-ed differences of a word show, counted from `first`.
int firstByteOf(std::uint64_t bits, int first) { return first + __builtin_clzll(bits) / 8; }

// ---- The name order: sixteen folded bytes at a time ----

constexpr std::size_t wordSize = 8;
// Sixteen bytes take most names of a numbered series past their shared beginning in one pass.
constexpr std::size_t chunkSize = 2 * wordSize;
// `rest` of a name whose bytes go on past the chunk.
constexpr std::uint32_t goesOn = chunkSize + 1;

struct SortItem {
  std::uint64_t high;   // the chunk's first eight folded bytes, the first one highest,
  std::uint64_t low;    // then the next eight; missing bytes are 0
  std::uint32_t rest;   // bytes of the name from the chunk's start on, at most goesOn
  std::uint32_t index;

  // Byte k of the key: 0 to 7 in `high`, 8 to 15 in `low`, then `rest`.
  static constexpr int keyBytes = 17;
  unsigned byte(int k) const {
    if (k < 8) return static_cast<unsigned>(high >> (56 - 8 * k)) & 0xFFu;
    if (k < 16) return static_cast<unsigned>(low >> (56 - 8 * (k - 8))) & 0xFFu;
    return rest;
  }

  // Packing orders names as their folded bytes do. Where two chunks are equal, a name that
  // ends inside the chunk is the beginning of the other (its missing bytes are 0 and so are
  // the other's bytes there) and orders first: comparing `rest` after the chunk does just that.
  bool keyLess(const SortItem& other) const {
    if (high != other.high) return high < other.high;
    if (low != other.low) return low < other.low;
    return rest < other.rest;
  }
  bool sameKey(const SortItem& other) const {
    return high == other.high && low == other.low && rest == other.rest;
  }

  struct Difference {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    std::uint32_t rest = 0;
    void add(const SortItem& item, const SortItem& first) {
      high |= item.high ^ first.high;
      low |= item.low ^ first.low;
      rest |= item.rest ^ first.rest;
    }
    int firstByte() const {
      if (high != 0) return firstByteOf(high, 0);
      if (low != 0) return firstByteOf(low, 8);
      return rest != 0 ? 16 : keyBytes;
    }
  };
};

// a to z as A to Z in all eight bytes of a word at once.
std::uint64_t foldWord(std::uint64_t word) {
  constexpr std::uint64_t ones = 0x0101010101010101ull;
  constexpr std::uint64_t highBits = 0x80 * ones;
  const std::uint64_t low7 = word & ~highBits;
  // Adding to the low seven bits of a byte never carries into the next byte; bit 7 of the
  // sum tells whether those bits reached 'a', and whether they went past 'z'.
  const std::uint64_t fromA = (low7 + (0x80 - 'a') * ones) & highBits;
  const std::uint64_t pastZ = (low7 + (0x80 - 'z' - 1) * ones) & highBits;
  const std::uint64_t lowerCase = fromA & ~pastZ & ~word;
  return word ^ (lowerCase >> 2);  // 0x80 >> 2 is the 0x20 between a and A
}

std::uint64_t packWord(std::string_view name, std::size_t offset, PrefixFolding folding) {
  const std::size_t available = name.size() > offset ? name.size() - offset : 0;
  const std::size_t taken = std::min(available, wordSize);
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < taken; ++i) {
    word = (word << 8) | static_cast<unsigned char>(name[offset + i]);
  }
  constexpr std::uint64_t highBits = 0x8080808080808080ull;
  if ((word & highBits) == 0) {
    // Below 128 every folding is a to z as A to Z.
    word = foldWord(word);
  } else {
    word = 0;
    for (std::size_t i = 0; i < taken; ++i) word = (word << 8) | foldedByte(name, offset + i, folding);
  }
  if (taken < wordSize) word = taken == 0 ? 0 : word << (8 * (wordSize - taken));
  return word;
}

void packChunk(SortItem& item, std::string_view name, std::size_t offset, PrefixFolding folding) {
  item.high = packWord(name, offset, folding);
  item.low = packWord(name, offset + wordSize, folding);
  const std::size_t available = name.size() > offset ? name.size() - offset : 0;
  item.rest = static_cast<std::uint32_t>(std::min<std::size_t>(available, goesOn));
}

void sortFrom(const NameList& names, SortItem* begin, SortItem* end, std::size_t offset,
              PrefixFolding folding);

void packChunks(const NameList& names, SortItem* begin, SortItem* end, std::size_t offset,
                PrefixFolding folding) {
  // Past the first chunk the items are in sorted order and their names lie scattered in
  // memory: asking for the bytes of names a few items ahead lets those reads overlap.
  constexpr std::ptrdiff_t lookAhead = 16;
  for (SortItem* item = begin; item != end; ++item) {
    if (offset > 0 && end - item > lookAhead) {
      __builtin_prefetch(names.namePointer(item[lookAhead].index) + offset);
    }
    packChunk(*item, names[item->index], offset, folding);
  }
}

// Sorts the groups of sorted items that are equal in their chunk at `offset`: on their next
// chunk where their names go on, else by their raw bytes.
void sortEqualChunks(const NameList& names, SortItem* begin, SortItem* end, std::size_t offset,
                     PrefixFolding folding) {
  for (SortItem* group = begin; group != end;) {
    SortItem* groupEnd = group + 1;
    while (groupEnd != end && group->sameKey(*groupEnd)) ++groupEnd;
    if (groupEnd - group > 1) {
      if (group->rest == goesOn) {
        sortFrom(names, group, groupEnd, offset + chunkSize, folding);
      } else {
        // Equal but for letter case: the raw bytes decide.
        std::sort(group, groupEnd, [&names](const SortItem& a, const SortItem& b) {
          return names[a.index] < names[b.index];
        });
      }
    }
    group = groupEnd;
  }
}

void sortFrom(const NameList& names, SortItem* begin, SortItem* end, std::size_t offset,
              PrefixFolding folding) {
  packChunks(names, begin, end, offset, folding);
  radixSort(begin, end, 0);
  sortEqualChunks(names, begin, end, offset, folding);
}

// A range of items that agree in their key bytes before k and can be sorted on its own.
struct Piece {
  SortItem* begin;
  SortItem* end;
  int k;
};

// Distributes the items until no piece holds more than `largest` (or its items have equal
// keys), leaving the rest of the sort to be done piece by piece. Each piece is a bucket, so
// items with equal chunks never end up in different pieces.
void splitIntoPieces(SortItem* begin, SortItem* end, int k, std::ptrdiff_t largest,
                     std::vector<Piece>& pieces) {
  if (end - begin <= largest || k == SortItem::keyBytes) {
    pieces.push_back({begin, end, k});
    return;
  }
  SortItem* bucketEnd[256];
  if (!distribute(begin, end, k, bucketEnd)) {
    splitIntoPieces(begin, end, k, largest, pieces);
    return;
  }
  SortItem* bucketBegin = begin;
  for (std::size_t b = 0; b < 256; ++b) {
    if (bucketEnd[b] != bucketBegin) {
      splitIntoPieces(bucketBegin, bucketEnd[b], k + 1, largest, pieces);
    }
    bucketBegin = bucketEnd[b];
  }
}

// The first chunk of a large list sorted on several cores. The first distributions, which
// every item goes through, are done here; the pieces they leave are independent of each
// other and sorted by the threads, largest first.
void sortOnThreads(const NameList& names, SortItem* begin, SortItem* end, PrefixFolding folding,
                   unsigned threads) {
  const std::size_t size = static_cast<std::size_t>(end - begin);
  const std::size_t stripe = (size + threads - 1) / threads;
  runOnThreads(threads, threads, [&](std::size_t t) {
    SortItem* stripeBegin = begin + std::min(size, t * stripe);
    packChunks(names, stripeBegin, begin + std::min(size, (t + 1) * stripe), 0, folding);
  });
  std::vector<Piece> pieces;
  splitIntoPieces(begin, end, 0, static_cast<std::ptrdiff_t>(size / (2 * threads)), pieces);
  std::sort(pieces.begin(), pieces.end(),
            [](const Piece& a, const Piece& b) { return a.end - a.begin > b.end - b.begin; });
  runOnThreads(threads, pieces.size(), [&](std::size_t i) {
    const Piece& piece = pieces[i];
    if (piece.k < SortItem::keyBytes) radixSort(piece.begin, piece.end, piece.k);
    sortEqualChunks(names, piece.begin, piece.end, 0, folding);
  });
}

// Threads pay off from about this many names; below, starting them costs more than they save.
constexpr std::size_t threadedFrom = std::size_t{1} << 17;

// ---- The name set's order: a key in which each number is its digit count and its digits ----

// The key of a name for the name set's order: its bytes (folded, or raw for the tie between
// names equal but for letter case), each run of digits written as the count of its
// significant digits and those digits, two to a byte. The count comes first so that a longer
// number is a larger one; it is written in the bytes of the digits themselves, "1" to "8" for
// one to eight digits and "9" and four bytes for more, so that where a number meets another
// byte it compares as a digit would. The digits are packed as the digit plus one in each half
// of a byte (a last half of 0 for an odd count): numbers of equal count compare by value.
class KeyReader {
 public:
  KeyReader(std::string_view name, PrefixFolding folding, bool folded)
      : name_(name), folding_(folding), folded_(folded) {}

  // The next byte of the key, or -1 at its end.
  int next() {
    if (run_ < runEnd_) return numberByte();
    if (i_ >= name_.size()) return -1;
    const auto byte = static_cast<unsigned char>(name_[i_]);
    if (byte < '0' || byte > '9') {
      ++i_;
      if (!folded_) return byte;
      if (byte < 0x80) return byte >= 'a' && byte <= 'z' ? byte - ('a' - 'A') : byte;
      return foldedByte(name_, i_ - 1, folding_);
    }
    startNumber();
    return numberByte();
  }

 private:
  void startNumber() {
    std::size_t end = i_;
    while (end < name_.size() && name_[end] >= '0' && name_[end] <= '9') ++end;
    std::size_t significant = i_;
    while (significant + 1 < end && name_[significant] == '0') ++significant;
    run_ = significant;
    runEnd_ = end;
    i_ = end;
    const std::size_t digits = end - significant;
    countBytes_ = digits <= 8 ? 1 : 5;
    countByte_ = 0;
    digits_ = digits;
  }

  int numberByte() {
    if (countByte_ < countBytes_) {
      const std::size_t k = countByte_++;
      if (countBytes_ == 1) return '0' + static_cast<int>(digits_);
      if (k == 0) return '9';
      return static_cast<int>((digits_ >> (8 * (4 - k))) & 0xFF);
    }
    const int high = name_[run_++] - '0' + 1;
    const int low = run_ < runEnd_ ? name_[run_++] - '0' + 1 : 0;
    return high << 4 | low;
  }

  std::string_view name_;
  PrefixFolding folding_;
  bool folded_;
  std::size_t i_ = 0;  // the next byte of the name past the number being written
  std::size_t run_ = 0;
  std::size_t runEnd_ = 0;  // the number being written: its digits still to be packed
  std::size_t digits_ = 0;
  std::size_t countBytes_ = 0;
  std::size_t countByte_ = 0;
};

// Compares the names' keys: negative, zero or positive.
int compareKeys(std::string_view a, std::string_view b, PrefixFolding folding, bool folded) {
  KeyReader x(a, folding, folded);
  KeyReader y(b, folding, folded);
  for (;;) {
    const int p = x.next();
    const int q = y.next();
    if (p != q) return p < q ? -1 : 1;
    if (p < 0) return 0;
  }
}

bool keyOrderLess(std::string_view a, std::string_view b, PrefixFolding folding) {
  const int folded = compareKeys(a, b, folding, true);
  return folded != 0 ? folded < 0 : compareKeys(a, b, folding, false) < 0;
}

// An item of the name set's sort: sixteen bytes, eleven of the key at a time. So a folder's
// items take less memory than its names, and the first pass takes in the number of most
// names of a series (shot_1234567.exr: "SHOT_", the count, four bytes of digits).
constexpr std::size_t keyChunk = 11;
constexpr std::uint32_t keyGoesOn = keyChunk + 1;

struct KeyItem {
  std::uint64_t high;   // key bytes 0 to 7 of the chunk, the first one highest
  std::uint32_t low;    // bytes 8 to 10, then the key's bytes from the chunk's start on, at
                        // most keyGoesOn: missing bytes are 0, and that count tells them apart
  std::uint32_t index;  // in its piece

  static constexpr int keyBytes = 12;
  unsigned byte(int k) const {
    if (k < 8) return static_cast<unsigned>(high >> (56 - 8 * k)) & 0xFFu;
    return (low >> (24 - 8 * (k - 8))) & 0xFFu;
  }
  bool keyLess(const KeyItem& other) const {
    return high != other.high ? high < other.high : low < other.low;
  }
  bool sameKey(const KeyItem& other) const { return high == other.high && low == other.low; }
  bool goesOn() const { return (low & 0xFFu) == keyGoesOn; }

  struct Difference {
    std::uint64_t high = 0;
    std::uint32_t low = 0;
    void add(const KeyItem& item, const KeyItem& first) {
      high |= item.high ^ first.high;
      low |= item.low ^ first.low;
    }
    int firstByte() const {
      if (high != 0) return firstByteOf(high, 0);
      return low != 0 ? firstByteOf(std::uint64_t{low} << 32, 8) : keyBytes;
    }
  };
};

static_assert(sizeof(KeyItem) == 16);

// The key chunk of the name that starts `offset` bytes into its key.
void packKey(KeyItem& item, std::string_view name, std::size_t offset, PrefixFolding folding) {
  KeyReader key(name, folding, true);
  for (std::size_t skipped = 0; skipped < offset && key.next() >= 0; ++skipped) {
  }
  std::uint64_t high = 0;
  std::uint32_t low = 0;
  std::uint32_t taken = 0;
  int byte = 0;
  for (; taken < keyChunk && (byte = key.next()) >= 0; ++taken) {
    const auto value = static_cast<std::uint64_t>(byte);
    if (taken < 8) {
      high |= value << (56 - 8 * taken);
    } else {
      low |= static_cast<std::uint32_t>(value << (24 - 8 * (taken - 8)));
    }
  }
  if (taken == keyChunk && key.next() >= 0) taken = keyGoesOn;
  item.high = high;
  item.low = low | taken;
}

void sortKeysFrom(const NamePiece& names, KeyItem* begin, KeyItem* end, std::size_t offset,
                  PrefixFolding folding);

// Sorts the groups of sorted items that are equal in their chunk at `offset`: on their next
// chunk where their keys go on, else by their raw keys (names equal but for letter case). The
// items keep the chunk at `offset`, so that sorted pieces can be merged by their first chunks.
void sortEqualKeys(const NamePiece& names, KeyItem* begin, KeyItem* end, std::size_t offset,
                   PrefixFolding folding) {
  for (KeyItem* group = begin; group != end;) {
    KeyItem* groupEnd = group + 1;
    while (groupEnd != end && group->sameKey(*groupEnd)) ++groupEnd;
    if (groupEnd - group > 1) {
      if (group->goesOn()) {
        const KeyItem chunk = *group;
        sortKeysFrom(names, group, groupEnd, offset + keyChunk, folding);
        for (KeyItem* item = group; item != groupEnd; ++item) {
          item->high = chunk.high;
          item->low = chunk.low;
        }
      } else {
        std::sort(group, groupEnd, [&](const KeyItem& a, const KeyItem& b) {
          return compareKeys(names[a.index], names[b.index], folding, false) < 0;
        });
      }
    }
    group = groupEnd;
  }
}

void sortKeysFrom(const NamePiece& names, KeyItem* begin, KeyItem* end, std::size_t offset,
                  PrefixFolding folding) {
  for (KeyItem* item = begin; item != end; ++item) {
    packKey(*item, names[item->index], offset, folding);
  }
  radixSort(begin, end, 0);
  sortEqualKeys(names, begin, end, offset, folding);
}

bool hasDigit(std::string_view name) {
  for (const char c : name) {
    if (c >= '0' && c <= '9') return true;
  }
  return false;
}

}  // namespace

std::vector<std::uint32_t> nameOrder(const NameList& names, PrefixFolding folding) {
  std::vector<SortItem, BulkAllocator<SortItem>> items(names.size());
  for (std::size_t i = 0; i < items.size(); ++i) items[i].index = static_cast<std::uint32_t>(i);
  const unsigned threads = items.size() < threadedFrom ? 1 : workThreads();
  if (threads > 1) {
    sortOnThreads(names, items.data(), items.data() + items.size(), folding, threads);
  } else {
    sortFrom(names, items.data(), items.data() + items.size(), 0, folding);
  }
  std::vector<std::uint32_t> order(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) order[i] = items[i].index;
  return order;
}

bool nameSetOrderLess(std::string_view a, std::string_view b, PrefixFolding folding) {
  return keyOrderLess(a, b, folding);
}

struct NameSetSort::SortedPiece {
  NamePiece names;
  std::vector<KeyItem> items;
};

NameSetSort::NameSetSort(PrefixFolding folding) : folding_(folding) {}

NameSetSort::~NameSetSort() = default;

void NameSetSort::sortPiece(const NamePiece& piece) {
  auto sorted = std::make_unique<SortedPiece>();
  sorted->names = piece;
  std::vector<KeyItem>& items = sorted->items;
  items.reserve(piece.size());
  for (std::size_t i = 0; i < piece.size(); ++i) {
    const std::string_view name = piece[i];
    if (!hasDigit(name)) continue;
    KeyItem item;
    packKey(item, name, 0, folding_);
    item.index = static_cast<std::uint32_t>(i);
    items.push_back(item);
  }
  radixSort(items.data(), items.data() + items.size(), 0);
  sortEqualKeys(piece, items.data(), items.data() + items.size(), 0, folding_);
  const std::lock_guard<std::mutex> lock(mutex_);
  pieces_.push_back(std::move(sorted));
}

namespace {

// Where a merge stands in one sorted piece.
struct Cursor {
  const NamePiece* names;
  const KeyItem* next;
  const KeyItem* end;
};

// Whether a's item comes before b's: by their first chunks, and where those are equal, by the
// whole keys of their names.
bool comesBefore(const Cursor& a, const Cursor& b, PrefixFolding folding) {
  if (!a.next->sameKey(*b.next)) return a.next->keyLess(*b.next);
  return keyOrderLess((*a.names)[a.next->index], (*b.names)[b.next->index], folding);
}

// Merges the cursors' items into `out`: the indices in the list of their names.
void mergeInto(std::vector<Cursor> cursors, std::uint32_t* out, PrefixFolding folding) {
  std::erase_if(cursors, [](const Cursor& c) { return c.next == c.end; });
  // A heap of the cursors, the one whose item comes first on top.
  const auto later = [folding](const Cursor& a, const Cursor& b) {
    return comesBefore(b, a, folding);
  };
  std::make_heap(cursors.begin(), cursors.end(), later);
  while (!cursors.empty()) {
    std::pop_heap(cursors.begin(), cursors.end(), later);
    Cursor& first = cursors.back();
    *out++ = static_cast<std::uint32_t>(first.names->first() + first.next->index);
    if (++first.next == first.end) {
      cursors.pop_back();
    } else {
      std::push_heap(cursors.begin(), cursors.end(), later);
    }
  }
}

}  // namespace

NameOrder NameSetSort::merge(unsigned threads) {
  std::vector<std::unique_ptr<SortedPiece>> pieces;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    pieces.swap(pieces_);
  }
  std::size_t total = 0;
  for (const auto& piece : pieces) total += piece->items.size();
  NameOrder order(total);
  std::vector<Cursor> whole;
  for (const auto& piece : pieces) {
    const KeyItem* items = piece->items.data();
    whole.push_back({&piece->names, items, items + piece->items.size()});
  }
  if (pieces.size() < 2 || threads < 2) {
    mergeInto(whole, order.data(), folding_);
    return order;
  }
  // The merge is cut into ranges at items of the largest piece, each range of every piece found
  // by a binary search; the ranges are merged on the threads, each into its own place.
  const auto largest = std::max_element(pieces.begin(), pieces.end(), [](const auto& a, const auto& b) {
    return a->items.size() < b->items.size();
  });
  const std::size_t ranges = std::size_t{4} * threads;
  std::vector<std::vector<Cursor>> cuts(ranges);
  std::vector<std::size_t> starts(ranges, 0);
  std::vector<const KeyItem*> begins;
  for (const Cursor& cursor : whole) begins.push_back(cursor.next);
  for (std::size_t r = 0; r < ranges; ++r) {
    const bool last = r + 1 == ranges;
    const KeyItem* splitter =
        (*largest)->items.data() + (*largest)->items.size() * (r + 1) / ranges;
    const Cursor at{&(*largest)->names, splitter, splitter + 1};
    for (std::size_t p = 0; p < whole.size(); ++p) {
      const Cursor& piece = whole[p];
      const KeyItem* end = last ? piece.end
                                : std::partition_point(begins[p], piece.end, [&](const KeyItem& item) {
                                    return comesBefore({piece.names, &item, piece.end}, at, folding_);
                                  });
      cuts[r].push_back({piece.names, begins[p], end});
      if (r + 1 < ranges) starts[r + 1] += static_cast<std::size_t>(end - whole[p].next);
      begins[p] = end;
    }
  }
  runOnThreads(threads, ranges, [&](std::size_t r) {
    mergeInto(cuts[r], order.data() + starts[r], folding_);
  });
  return order;
}
