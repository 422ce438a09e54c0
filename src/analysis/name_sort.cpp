// Comparing names through their indices reads two scattered places in memory per
// comparison, and a million names make some twenty million comparisons. Instead the names
// are sorted eleven bytes at a time: each name's next eleven case-folded bytes are packed
// into a small item beside its index, the items are sorted, and only the groups that are
// still equal and go on are sorted again on their next eleven bytes. A large list is first
// cut on the threads into ranges of keys that a sample of its names gives, and the ranges are
// sorted each on a thread.
#include "analysis/name_sort.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>
#include <vector>

#include "analysis/bulk_memory.h"
#include "analysis/work_threads.h"

namespace {

constexpr std::size_t wordSize = 8;
// Eleven bytes fill a sixteen-byte item beside the index and the count below; the items of a
// million names then take 16 MB.
constexpr std::size_t chunkSize = 11;
// The count of a name whose bytes go on past the chunk.
constexpr std::uint32_t goesOn = chunkSize + 1;

struct SortItem {
  std::uint64_t high;  // the chunk's first eight folded bytes, the first one highest;
  // then its next three, and in the lowest byte the count of the name's bytes from the
  // chunk's start on, at most goesOn. Missing bytes are 0.
  std::uint32_t low;
  std::uint32_t index;
};

std::uint32_t restOf(const SortItem& item) { return item.low & 0xFFu; }

bool sameChunk(const SortItem& a, const SortItem& b) { return a.high == b.high && a.low == b.low; }

// Packing orders names as their folded bytes do. Where two chunks are equal, a name that
// ends inside the chunk is the beginning of the other (its missing bytes are 0 and so are the
// other's bytes there) and orders first: the count after the chunk's bytes does just that.
bool itemLess(const SortItem& a, const SortItem& b) {
  if (a.high != b.high) return a.high < b.high;
  return a.low < b.low;
}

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

// The folded bytes of the name from `offset` on, at most `wanted` (1 to 8) of them, the first
// one highest; missing bytes are 0.
std::uint64_t packWord(std::string_view name, std::size_t offset, std::size_t wanted,
                       PrefixFolding folding) {
  const std::size_t available = name.size() > offset ? name.size() - offset : 0;
  const std::size_t taken = std::min(available, wanted);
  if (taken == 0) return 0;
  std::uint64_t word = 0;
  if (available >= wordSize) {
    // Eight bytes at once, the first one highest.
    std::memcpy(&word, name.data() + offset, wordSize);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  } else {
    for (std::size_t i = 0; i < taken; ++i) {
      word = (word << 8) | static_cast<unsigned char>(name[offset + i]);
    }
    word <<= 8 * (wordSize - taken);
  }
  word &= ~std::uint64_t{0} << 8 * (wordSize - taken);
  constexpr std::uint64_t highBits = 0x8080808080808080ull;
  if ((word & highBits) == 0) return foldWord(word);  // below 128 every folding is a to z as A to Z
  word = 0;
  for (std::size_t i = 0; i < taken; ++i)
    word = (word << 8) | foldedByte(name, offset + i, folding);
  return word << 8 * (wordSize - taken);
}

void packChunk(SortItem& item, std::string_view name, std::size_t offset, PrefixFolding folding) {
  item.high = packWord(name, offset, wordSize, folding);
  const std::size_t available = name.size() > offset ? name.size() - offset : 0;
  const auto nextThree =
      static_cast<std::uint32_t>(packWord(name, offset + wordSize, 3, folding) >> 40);
  item.low = nextThree << 8 | static_cast<std::uint32_t>(std::min<std::size_t>(available, goesOn));
}

// Byte k of an item's key: 0 to 7 in `high`, 8 to 11 in `low`, the count last.
unsigned keyByte(const SortItem& item, int k) {
  if (k < 8) return static_cast<unsigned>(item.high >> (56 - 8 * k)) & 0xFFu;
  return (item.low >> (24 - 8 * (k - 8))) & 0xFFu;
}

constexpr int keyBytes = 12;

// The first key byte in which some item differs from the first one, from the bits in which
// they differ (their exclusive ors, or-ed together); keyBytes when they are all equal.
int firstDifferentByte(std::uint64_t highBits, std::uint32_t lowBits) {
  if (highBits != 0) return __builtin_clzll(highBits) / 8;
  return lowBits != 0 ? 8 + __builtin_clz(lowBits) / 8 : keyBytes;
}

// How many items have each value of key byte k, and the bits in which they differ from the
// first item (their exclusive ors with it, or-ed together).
struct ByteCounts {
  std::size_t count[256] = {};
  std::uint64_t highBits = 0;
  std::uint32_t lowBits = 0;

  void take(const SortItem* begin, const SortItem* end, const SortItem& first, int k) {
    for (const SortItem* item = begin; item != end; ++item) {
      ++count[keyByte(*item, k)];
      highBits |= item->high ^ first.high;
      lowBits |= item->low ^ first.low;
    }
  }

  void add(const ByteCounts& other) {
    for (std::size_t b = 0; b < 256; ++b) count[b] += other.count[b];
    highBits |= other.highBits;
    lowBits |= other.lowBits;
  }
};

// Distributes items whose keys agree in their bytes before k into buckets by byte k, in
// place, and tells where each bucket ends. The names of a large series share a long
// beginning and differ in a few digits: a comparison sort compares the same bytes over and
// over, while each distribution looks at one byte once. The counts also tell which bytes
// differ at all: when byte k is the same in every item, nothing moves, k is moved on to the
// first byte in which some items differ (keyBytes when there is none) and the answer is
// false, so that a shared beginning of any length costs a single counting pass.
bool distributeCounted(SortItem* begin, SortItem* end, int& k, const ByteCounts& counts,
                       SortItem* (&bucketEnd)[256]) {
  if (counts.count[keyByte(*begin, k)] == static_cast<std::size_t>(end - begin)) {
    k = firstDifferentByte(counts.highBits, counts.lowBits);
    return false;
  }
  SortItem* next[256];
  SortItem* position = begin;
  for (std::size_t b = 0; b < 256; ++b) {
    next[b] = position;
    position += counts.count[b];
    bucketEnd[b] = position;
  }
  for (unsigned b = 0; b < 256; ++b) {
    while (next[b] != bucketEnd[b]) {
      // Carry the item to its bucket, and the one it displaces to its own, until one that
      // belongs here comes back.
      SortItem item = *next[b];
      for (unsigned d = keyByte(item, k); d != b; d = keyByte(item, k)) {
        std::swap(item, *next[d]++);
      }
      *next[b]++ = item;
    }
  }
  return true;
}

bool distribute(SortItem* begin, SortItem* end, int& k, SortItem* (&bucketEnd)[256]) {
  ByteCounts counts;
  counts.take(begin, end, *begin, k);
  return distributeCounted(begin, end, k, counts, bucketEnd);
}

void sortFrom(const NameList& names, SortItem* begin, SortItem* end, std::size_t offset,
              PrefixFolding folding);
void sortEqualChunks(const NameList& names, SortItem* begin, SortItem* end, std::size_t offset,
                     PrefixFolding folding);

// Whether items that agree in their first k bytes are better packed again from there on: the
// chunk then holds k more bytes of where the names differ, so that the digits of a series
// whose names share a long beginning do not fall across the end of the chunk and leave small
// groups to be packed and sorted again.
bool worthPackingAgain(int k) { return k >= 4 && k < static_cast<int>(chunkSize); }

// Sorts items packed from `offset` whose keys agree in their bytes before k, bucket by bucket,
// and the items still equal after the last byte on their names' next bytes.
void radixSort(const NameList& names, SortItem* begin, SortItem* end, std::size_t offset, int k,
               PrefixFolding folding) {
  constexpr std::ptrdiff_t smallGroup = 64;
  if (end - begin < smallGroup) {
    std::sort(begin, end, itemLess);
    sortEqualChunks(names, begin, end, offset, folding);
    return;
  }
  SortItem* bucketEnd[256];
  if (!distribute(begin, end, k, bucketEnd)) {
    if (worthPackingAgain(k)) {
      sortFrom(names, begin, end, offset + static_cast<std::size_t>(k), folding);
    } else if (k < keyBytes) {
      radixSort(names, begin, end, offset, k, folding);
    } else {
      sortEqualChunks(names, begin, end, offset, folding);
    }
    return;
  }
  SortItem* bucketBegin = begin;
  for (std::size_t b = 0; b < 256; ++b) {
    if (bucketEnd[b] - bucketBegin > 1) {
      if (k + 1 == keyBytes) {
        sortEqualChunks(names, bucketBegin, bucketEnd[b], offset, folding);
      } else {
        radixSort(names, bucketBegin, bucketEnd[b], offset, k + 1, folding);
      }
    }
    bucketBegin = bucketEnd[b];
  }
}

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
    while (groupEnd != end && sameChunk(*group, *groupEnd)) ++groupEnd;
    if (groupEnd - group > 1) {
      if (restOf(*group) == goesOn) {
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
  radixSort(names, begin, end, offset, 0, folding);
}

// A range of items packed from `offset` that agree in their key bytes before k and can be
// sorted on its own; `packAgain` where they agree in so many that they are better packed
// from there on (worthPackingAgain).
struct Piece {
  SortItem* begin;
  SortItem* end;
  std::size_t offset;
  int k;
  bool packAgain;

  std::ptrdiff_t size() const { return end - begin; }
};

// Pushes one piece for each bucket that holds items, the items of a piece packed from
// `offset` and agreeing in their key bytes before k.
void pushBuckets(SortItem* begin, SortItem* const (&bucketEnd)[256], std::size_t offset, int k,
                 std::vector<Piece>& pieces) {
  SortItem* bucketBegin = begin;
  for (std::size_t b = 0; b < 256; ++b) {
    if (bucketEnd[b] != bucketBegin) pieces.push_back({bucketBegin, bucketEnd[b], offset, k, false});
    bucketBegin = bucketEnd[b];
  }
}

// Distributes a piece's items once by their key byte k into pieces, one per bucket, or, when
// that byte is the same in all of them, moves the piece's k on to the first byte in which some
// differ. Each piece is a bucket, so items with equal chunks never end up in different pieces.
void splitOnce(const Piece& piece, std::vector<Piece>& pieces) {
  int k = piece.k;
  SortItem* bucketEnd[256];
  if (!distribute(piece.begin, piece.end, k, bucketEnd)) {
    pieces.push_back({piece.begin, piece.end, piece.offset, k, worthPackingAgain(k)});
    return;
  }
  pushBuckets(piece.begin, bucketEnd, piece.offset, k + 1, pieces);
}

// What the split of one large piece on the threads works with: the items it belongs to, and
// room for an index for each of them (the order the sort hands back, not filled yet).
struct ThreadedSplit {
  const NameList& names;
  PrefixFolding folding;
  unsigned threads;
  SortItem* items;
  std::uint32_t* spare;
};

// splitOnce for a piece too large for one thread: the items are counted in stripes on the
// threads, then, where byte k is one of the names' bytes, each stripe writes its indices to
// their buckets' places in the spare room, and the items are made again from the names in
// that order, packed from past byte k, since the items of a bucket agree in it. Moving the
// items themselves in place would leave that to one thread.
void splitOnThreads(const ThreadedSplit& split, const Piece& piece, std::vector<Piece>& pieces) {
  int k = piece.k;
  const unsigned threads = split.threads;
  const Stripes stripes{static_cast<std::size_t>(piece.size()), threads};
  std::vector<ByteCounts> stripeCounts(threads);
  runOnThreads(threads, threads, [&](std::size_t t) {
    ByteCounts counts;
    counts.take(piece.begin + stripes.begin(t), piece.begin + stripes.end(t), *piece.begin, k);
    stripeCounts[t] = counts;
  });
  ByteCounts counts;
  for (const ByteCounts& stripe : stripeCounts) counts.add(stripe);
  SortItem* bucketEnd[256];
  if (k >= static_cast<int>(chunkSize)) {
    // The count of bytes after the chunk: this thread moves the items.
    if (distributeCounted(piece.begin, piece.end, k, counts, bucketEnd)) {
      pushBuckets(piece.begin, bucketEnd, piece.offset, k + 1, pieces);
    } else {
      pieces.push_back({piece.begin, piece.end, piece.offset, k, false});
    }
    return;
  }
  if (counts.count[keyByte(*piece.begin, k)] == static_cast<std::size_t>(piece.size())) {
    k = firstDifferentByte(counts.highBits, counts.lowBits);
    pieces.push_back({piece.begin, piece.end, piece.offset, k, worthPackingAgain(k)});
    return;
  }
  // Where each stripe's items of each bucket go: the buckets one after the other, in each
  // the stripes in turn.
  std::vector<std::array<std::size_t, 256>> place(threads);
  std::size_t position = 0;
  for (std::size_t b = 0; b < 256; ++b) {
    for (std::size_t t = 0; t < threads; ++t) {
      place[t][b] = position;
      position += stripeCounts[t].count[b];
    }
    bucketEnd[b] = piece.begin + position;
  }
  std::uint32_t* const spare = split.spare + (piece.begin - split.items);
  runOnThreads(threads, threads, [&](std::size_t t) {
    for (std::size_t i = stripes.begin(t); i < stripes.end(t); ++i) {
      const SortItem& item = piece.begin[i];
      spare[place[t][keyByte(item, k)]++] = item.index;
    }
  });
  const std::size_t offset = piece.offset + static_cast<std::size_t>(k) + 1;
  runOnThreads(threads, threads, [&](std::size_t t) {
    SortItem* const first = piece.begin + stripes.begin(t);
    SortItem* const last = piece.begin + stripes.end(t);
    for (SortItem* item = first; item != last; ++item) item->index = spare[item - piece.begin];
    packChunks(split.names, first, last, offset, split.folding);
  });
  pushBuckets(piece.begin, bucketEnd, offset, 0, pieces);
}

// Packs a large piece again from where its items start to differ, in stripes on the threads.
void packAgainOnThreads(const NameList& names, Piece& piece, PrefixFolding folding,
                        unsigned threads) {
  piece.offset += static_cast<std::size_t>(piece.k);
  piece.k = 0;
  piece.packAgain = false;
  const Stripes stripes{static_cast<std::size_t>(piece.size()), threads};
  runOnThreads(threads, threads, [&](std::size_t t) {
    packChunks(names, piece.begin + stripes.begin(t), piece.begin + stripes.end(t), piece.offset,
               folding);
  });
}

// Splits the pieces until none holds more than `largest` (or its items have equal keys),
// leaving the rest of the sort to be done piece by piece. The pieces still too large are
// split at once on the threads, a level of buckets at a time: a single one on all threads.
std::vector<Piece> splitIntoPieces(const ThreadedSplit& threaded, std::vector<Piece> tooLarge,
                                   std::ptrdiff_t largest) {
  const NameList& names = threaded.names;
  const PrefixFolding folding = threaded.folding;
  const unsigned threads = threaded.threads;
  std::vector<Piece> pieces;
  while (!tooLarge.empty()) {
    std::vector<std::vector<Piece>> split(tooLarge.size());
    // A single piece is split on the threads; several are split at once, one on each.
    if (tooLarge.size() == 1) {
      splitOnThreads(threaded, tooLarge[0], split[0]);
    } else {
      runOnThreads(threads, tooLarge.size(),
                   [&](std::size_t i) { splitOnce(tooLarge[i], split[i]); });
    }
    tooLarge.clear();
    for (std::vector<Piece>& found : split) {
      for (Piece& piece : found) {
        if (piece.size() <= largest || piece.k == keyBytes) {
          pieces.push_back(piece);
          continue;
        }
        if (piece.packAgain) packAgainOnThreads(names, piece, folding, threads);
        tooLarge.push_back(piece);
      }
    }
  }
  return pieces;
}

// Whether the key of item a is at or after b's, as itemLess orders them, without a branch:
// the search below takes one of two ways at random for names spread over the ranges.
bool atOrAfter(const SortItem& a, const SortItem& b) {
  return (a.high > b.high) | ((a.high == b.high) & (a.low >= b.low));
}

// The first split of a large list: into ranges of keys between splitters taken from a sample
// of the names, a piece for each range, rather than byte by byte. The names of a large series
// share their first bytes while a few names of other series differ in each of them: byte by
// byte, each such byte costs a pass over nearly every item to set a few apart.
class SampleSplit {
 public:
  SampleSplit(const NameList& names, PrefixFolding folding, unsigned threads)
      : names_(names), folding_(folding), threads_(threads) {
    const std::size_t ranges = std::min(mostRanges, rangesPerThread * threads);
    std::vector<SortItem> sample(std::min(names.size(), ranges * samplePerRange));
    for (std::size_t i = 0; i < sample.size(); ++i) {
      packChunk(sample[i], names[i * names.size() / sample.size()], 0, folding);
    }
    listInOrder_ = std::is_sorted(sample.begin(), sample.end(), itemLess);
    std::sort(sample.begin(), sample.end(), itemLess);
    // Each splitter after the one before, the first after the sample's least name.
    for (std::size_t r = 1; r < ranges && !sample.empty(); ++r) {
      const SortItem& splitter = sample[r * sample.size() / ranges];
      const SortItem& before = splitters_.empty() ? sample.front() : splitters_.back();
      if (itemLess(before, splitter)) splitters_.push_back(splitter);
    }
  }

  // Whether the ranges are worth their second packing of every name. Where the sample's names
  // all share their first chunk there are none: the split byte by byte finds where the names
  // differ. A list that comes in order (a sorted list, or a listing whose names of one width
  // come sorted) is split byte by byte faster: its buckets are runs of items already in their
  // place (a sorted series of 10 million names took 15 % longer through the ranges).
  bool worthSplitting() const { return !splitters_.empty() && !listInOrder_; }

  // Packs the names' first chunks into `items`, range after range, and returns the ranges as
  // pieces packed from 0. Each name is packed twice, once to count its range and once into its
  // place: cheaper than a second room for the items to be moved to.
  std::vector<Piece> split(SortItem* items) const {
    const Stripes stripes{names_.size(), threads_};
    std::vector<std::uint8_t, BulkAllocator<std::uint8_t>> rangeOf(names_.size());
    std::vector<std::array<std::size_t, mostRanges>> next(threads_);
    runOnThreads(threads_, threads_, [&](std::size_t t) {
      std::array<std::size_t, mostRanges> count{};
      for (std::size_t i = stripes.begin(t); i < stripes.end(t); ++i) {
        SortItem item;
        packChunk(item, names_[i], 0, folding_);
        rangeOf[i] = rangeFor(item);
        ++count[rangeOf[i]];
      }
      next[t] = count;
    });
    // The ranges one after the other, in each the stripes in turn: within a range the items
    // stay in the names' order.
    std::vector<Piece> pieces;
    std::size_t position = 0;
    for (std::size_t r = 0; r <= splitters_.size(); ++r) {
      const std::size_t first = position;
      for (std::size_t t = 0; t < threads_; ++t) {
        const std::size_t count = next[t][r];
        next[t][r] = position;
        position += count;
      }
      if (position > first) pieces.push_back({items + first, items + position, 0, 0, false});
    }
    runOnThreads(threads_, threads_, [&](std::size_t t) {
      for (std::size_t i = stripes.begin(t); i < stripes.end(t); ++i) {
        SortItem& item = items[next[t][rangeOf[i]]++];
        packChunk(item, names_[i], 0, folding_);
        item.index = static_cast<std::uint32_t>(i);
      }
    });
    return pieces;
  }

 private:
  // A range's number fits in a byte.
  static constexpr std::size_t mostRanges = 256;
  // Ranges for each thread, so that the pieces share out well.
  static constexpr std::size_t rangesPerThread = 8;
  // Names of the sample for each range, so that the ranges come out of about the same size.
  static constexpr std::size_t samplePerRange = 16;

  // The number of splitters at or before the item: equal items fall in one range.
  std::uint8_t rangeFor(const SortItem& item) const {
    const SortItem* base = splitters_.data();
    for (std::size_t n = splitters_.size(); n > 1; n -= n / 2) {
      base = atOrAfter(item, base[n / 2]) ? base + n / 2 : base;
    }
    return static_cast<std::uint8_t>(base - splitters_.data() + atOrAfter(item, *base));
  }

  const NameList& names_;
  PrefixFolding folding_;
  unsigned threads_;
  std::vector<SortItem> splitters_;  // in order, no two equal
  bool listInOrder_ = false;         // the sample, taken in the list's order, was in order
};

void sortPiece(const NameList& names, const Piece& piece, PrefixFolding folding) {
  if (piece.packAgain) {
    sortFrom(names, piece.begin, piece.end, piece.offset + static_cast<std::size_t>(piece.k),
             folding);
  } else if (piece.k < keyBytes) {
    radixSort(names, piece.begin, piece.end, piece.offset, piece.k, folding);
  } else {
    sortEqualChunks(names, piece.begin, piece.end, piece.offset, folding);
  }
}

// A large list sorted on several cores: the names split into ranges of keys on the threads
// (or, where a sample tells that ranges gain nothing, packed and split byte by byte), the
// pieces still too large split further, and the pieces sorted, largest first. Fills every item.
void sortOnThreads(const NameList& names, SortItem* begin, SortItem* end, PrefixFolding folding,
                   unsigned threads, std::uint32_t* spare) {
  const std::size_t size = static_cast<std::size_t>(end - begin);
  const auto largest = static_cast<std::ptrdiff_t>(size / (2 * threads));
  const SampleSplit sampleSplit(names, folding, threads);
  std::vector<Piece> pieces;
  std::vector<Piece> tooLarge;
  if (sampleSplit.worthSplitting()) {
    for (const Piece& piece : sampleSplit.split(begin)) {
      (piece.size() <= largest ? pieces : tooLarge).push_back(piece);
    }
  } else {
    const Stripes stripes{size, threads};
    runOnThreads(threads, threads, [&](std::size_t t) {
      for (std::size_t i = stripes.begin(t); i < stripes.end(t); ++i) {
        begin[i].index = static_cast<std::uint32_t>(i);
      }
      packChunks(names, begin + stripes.begin(t), begin + stripes.end(t), 0, folding);
    });
    tooLarge.push_back({begin, end, 0, 0, false});
  }
  if (!tooLarge.empty()) {
    std::vector<Piece> split =
        splitIntoPieces({names, folding, threads, begin, spare}, std::move(tooLarge), largest);
    pieces.insert(pieces.end(), split.begin(), split.end());
  }
  std::sort(pieces.begin(), pieces.end(),
            [](const Piece& a, const Piece& b) { return a.size() > b.size(); });
  runOnThreads(threads, pieces.size(),
               [&](std::size_t i) { sortPiece(names, pieces[i], folding); });
}

using SortItems = std::vector<SortItem, BulkAllocator<SortItem>>;

}  // namespace

NameOrder nameOrder(const NameList& names, PrefixFolding folding) {
  const unsigned threads = threadsFor(names.size());
  const Stripes stripes{names.size(), threads};
  SortItems items(names.size());  // not cleared: the threads touch its pages first
  SortItem* const begin = items.data();
  SortItem* const end = begin + items.size();
  // The order is made first: the sort on threads takes its room for the time being.
  NameOrder order(items.size());
  if (threads > 1) {
    sortOnThreads(names, begin, end, folding, threads, order.data());
  } else {
    for (std::size_t i = 0; i < items.size(); ++i) items[i].index = static_cast<std::uint32_t>(i);
    sortFrom(names, begin, end, 0, folding);
  }
  runOnThreads(threads, threads, [&](std::size_t t) {
    for (std::size_t i = stripes.begin(t); i < stripes.end(t); ++i) order[i] = items[i].index;
  });
  return order;
}
