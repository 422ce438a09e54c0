// The list of file names a run works on, kept compact: the names in pieces of a few large
// buffers, one 32-bit end per name. A list shows its names in the order they were added, or,
// once sorted, in the order the sort found, without moving their bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/bulk_memory.h"

// An order of names: their indices in the order the names were added.
using NameOrder = std::vector<std::uint32_t, BulkAllocator<std::uint32_t>>;

// A piece of a list: names numbered from `first`, whose bytes stay where they are once the
// piece is complete, however many names the list takes on after it. Cheap to copy.
class NamePiece {
 public:
  NamePiece() = default;
  NamePiece(std::size_t first, const char* bytes, const std::uint32_t* ends, std::size_t size)
      : first_(first), bytes_(bytes), ends_(ends), size_(size) {}

  std::size_t first() const { return first_; }  // the index of its first name in the list
  std::size_t size() const { return size_; }

  // Its names are numbered from 0 here.
  std::string_view operator[](std::size_t i) const {
    const std::uint32_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(bytes_ + begin, ends_[i] - begin);
  }

  const char* namePointer(std::size_t i) const { return bytes_ + (i == 0 ? 0 : ends_[i - 1]); }

 private:
  std::size_t first_ = 0;
  const char* bytes_ = nullptr;
  const std::uint32_t* ends_ = nullptr;
  std::size_t size_ = 0;
};

class NameList {
 public:
  // The names a piece holds: a piece's buffers are its own, so that none is ever moved or
  // copied when the list grows, and its ends fit in 32 bits.
  static constexpr std::size_t pieceNames = std::size_t{1} << 16;

  NameList() = default;
  NameList(const NameList& other);
  NameList& operator=(const NameList& other);
  NameList(NameList&& other) noexcept = default;
  NameList& operator=(NameList&& other) noexcept = default;
  ~NameList() = default;

  // Adds a name after the others; not once the list is shown in a sorted order.
  void add(std::string_view name) {
    if (pieces_.empty() || pieces_.back()->full()) startPiece();
    pieces_.back()->add(name);
    ++added_;
  }

  std::size_t size() const { return ordered_ ? order_.size() : added_; }
  bool empty() const { return size() == 0; }

  // Names are numbered from 0 here, in the order the list shows them.
  std::string_view operator[](std::size_t index) const { return added(shownIndex(index)); }

  // Where the bytes of a name start, for reading them ahead of use.
  const char* namePointer(std::size_t index) const {
    const std::size_t i = shownIndex(index);
    return pieces_[i / pieceNames]->namePointer(i % pieceNames);
  }

  // Asks the memory of the name `ahead` places after `index`, and the place of the name twice as
  // far, to be read now: a scan through a sorted order reads names scattered in memory, and
  // reads a few names ahead overlap instead of waiting one after the other.
  void readAhead(std::size_t index, std::size_t ahead) const;

  // Room for about this many names of this many bytes: the first pieces are sized from it.
  void reserve(std::size_t names, std::size_t bytes);

  // The bytes of all names added.
  std::size_t byteCount() const;

  // The pieces, each of pieceNames names but the last, in the order the names were added.
  std::size_t pieceCount() const { return pieces_.size(); }
  NamePiece piece(std::size_t k) const {
    const Piece& piece = *pieces_[k];
    return {k * pieceNames, piece.bytes.data(), piece.ends.data(), piece.ends.size()};
  }

  // The name at this index in the order the names were added.
  std::string_view added(std::size_t index) const {
    return pieces_[index / pieceNames]->name(index % pieceNames);
  }

  // Puts the names in the order of the given indices (a permutation of 0 .. size - 1), their
  // bytes copied into that order.
  void reorder(const std::vector<std::uint32_t>& order);

  // Shows the names in this order, of indices in the order they were added, from now on: names
  // left out of it are no longer part of the list, though their bytes stay.
  void showInOrder(NameOrder order);

  // What a rewrite answers for a name that is to be left out.
  static constexpr std::size_t dropped = static_cast<std::size_t>(-1);

  // Rewrites the names of piece k: `rewrite(name, out)` writes the new name at `out` and
  // answers its length, or `dropped` for a name that keeps its bytes. In place, `out` lies at
  // or before the name's own bytes, so no name may grow; else the piece takes a buffer of its
  // own, of `bytes` bytes, what the rewritten names take. Pieces may be rewritten at once on
  // several threads; the order the list is shown in stays.
  template <class Rewrite>
  void rewritePiece(std::size_t k, bool inPlace, std::size_t bytes, Rewrite rewrite);

  void swap(NameList& other) noexcept {
    pieces_.swap(other.pieces_);
    std::swap(added_, other.added_);
    std::swap(firstPieceBytes_, other.firstPieceBytes_);
    order_.swap(other.order_);
    std::swap(ordered_, other.ordered_);
  }

 private:
  struct Piece {
    std::basic_string<char, std::char_traits<char>, BulkAllocator<char>> bytes;
    std::vector<std::uint32_t> ends;  // where each name ends in bytes; it starts where the one
                                      // before it ends

    bool full() const { return ends.size() == pieceNames; }
    void add(std::string_view name) {
      bytes.append(name);
      ends.push_back(static_cast<std::uint32_t>(bytes.size()));
    }
    std::string_view name(std::size_t i) const {
      const std::uint32_t begin = i == 0 ? 0 : ends[i - 1];
      return std::string_view(bytes.data() + begin, ends[i] - begin);
    }
    const char* namePointer(std::size_t i) const { return bytes.data() + (i == 0 ? 0 : ends[i - 1]); }
  };

  std::size_t shownIndex(std::size_t index) const { return ordered_ ? order_[index] : index; }
  // Asks for the memory that tells where the name at this index lies.
  void prefetchPlace(std::size_t index) const;
  void startPiece();

  std::vector<std::unique_ptr<Piece>> pieces_;
  std::size_t added_ = 0;
  std::size_t firstPieceBytes_ = 0;  // the room reserve() asked for in the first piece
  NameOrder order_;
  bool ordered_ = false;
};

template <class Rewrite>
void NameList::rewritePiece(std::size_t k, bool inPlace, std::size_t bytes, Rewrite rewrite) {
  Piece& piece = *pieces_[k];
  if (!inPlace) {
    Piece rewritten;
    rewritten.bytes.resize(bytes);
    rewritten.ends.reserve(piece.ends.size());
    std::size_t end = 0;
    for (std::size_t i = 0; i < piece.ends.size(); ++i) {
      const std::string_view name = piece.name(i);
      const std::size_t length = rewrite(name, rewritten.bytes.data() + end);
      if (length == dropped) {
        name.copy(rewritten.bytes.data() + end, name.size());
        end += name.size();
      } else {
        end += length;
      }
      rewritten.ends.push_back(static_cast<std::uint32_t>(end));
    }
    rewritten.bytes.resize(end);
    piece = std::move(rewritten);
  } else {
    // The names before this one take no more room than they did, so each name is written at
    // or before the place it is read from, and never over a name still to be read.
    std::size_t begin = 0;
    std::size_t end = 0;
    for (std::size_t i = 0; i < piece.ends.size(); ++i) {
      const std::size_t nameEnd = piece.ends[i];
      const std::string_view name(piece.bytes.data() + begin, nameEnd - begin);
      std::size_t length = rewrite(name, piece.bytes.data() + end);
      if (length == dropped) {
        std::char_traits<char>::move(piece.bytes.data() + end, name.data(), name.size());
        length = name.size();
      }
      begin = nameEnd;
      end += length;
      piece.ends[i] = static_cast<std::uint32_t>(end);
    }
    piece.bytes.resize(end);
  }
}
