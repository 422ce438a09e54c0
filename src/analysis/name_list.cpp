#include "analysis/name_list.h"

#include <algorithm>

NameList::NameList(const NameList& other)
    : added_(other.added_),
      firstPieceBytes_(other.firstPieceBytes_),
      order_(other.order_),
      ordered_(other.ordered_) {
  pieces_.reserve(other.pieces_.size());
  for (const std::unique_ptr<Piece>& piece : other.pieces_) {
    pieces_.push_back(std::make_unique<Piece>(*piece));
  }
}

NameList& NameList::operator=(const NameList& other) {
  if (this != &other) {
    NameList copy(other);
    swap(copy);
  }
  return *this;
}

void NameList::prefetchPlace(std::size_t index) const {
  const std::size_t i = shownIndex(index);
  __builtin_prefetch(pieces_[i / pieceNames]->ends.data() + i % pieceNames);
}

void NameList::readAhead(std::size_t index, std::size_t ahead) const {
  if (index + 2 * ahead < size()) prefetchPlace(index + 2 * ahead);
  if (index + ahead < size()) __builtin_prefetch(namePointer(index + ahead));
}

void NameList::reserve(std::size_t names, std::size_t bytes) {
  if (names == 0) return;
  // The first piece takes its share of the bytes; the pieces after it take the size of the one
  // before them.
  firstPieceBytes_ = names <= pieceNames ? bytes : bytes / names * pieceNames;
  if (pieces_.empty()) startPiece();
}

std::size_t NameList::byteCount() const {
  std::size_t bytes = 0;
  for (const std::unique_ptr<Piece>& piece : pieces_) bytes += piece->bytes.size();
  return bytes;
}

void NameList::startPiece() {
  auto piece = std::make_unique<Piece>();
  if (pieces_.empty()) {
    piece->bytes.reserve(firstPieceBytes_);
  } else {
    // Growing a buffer past its room copies it: a little more room than the piece before took
    // is seldom outgrown, and costs address space only where it isn't used.
    const std::size_t before = pieces_.back()->bytes.size();
    piece->bytes.reserve(before + before / 8);
    piece->ends.reserve(pieceNames);
  }
  pieces_.push_back(std::move(piece));
}

void NameList::reorder(const std::vector<std::uint32_t>& order) {
  // Copying into fresh buffers keeps the names contiguous in their new order, which the walks
  // that follow read front to back. The names are read in scattered order, a few ahead.
  constexpr std::size_t lookAhead = 16;
  NameList reordered;
  reordered.reserve(order.size(), byteCount());
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (i + 2 * lookAhead < order.size()) prefetchPlace(order[i + 2 * lookAhead]);
    if (i + lookAhead < order.size()) __builtin_prefetch(namePointer(order[i + lookAhead]));
    reordered.add((*this)[order[i]]);
  }
  swap(reordered);
}

void NameList::showInOrder(NameOrder order) {
  order_ = std::move(order);
  ordered_ = true;
}
