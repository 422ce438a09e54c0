#include "analysis/depth_pieces.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

#include "analysis/found.h"
#include "analysis/name_at_depth.h"
#include "analysis/sequence_reader.h"
#include "analysis/work_threads.h"
#include "report/sequence_line.h"

namespace {

// The first cut in [from, to), 0 < from.
std::optional<PieceCut> firstCutIn(const DepthNames& names, std::size_t from, std::size_t to) {
  if (from >= to) return std::nullopt;
  NameAtDepth before = names.at(from - 1);
  Number beforeValue = before.takesPart() ? Number::fromDigits(before.run) : Number();
  for (std::size_t k = from; k < to; ++k) {
    if (!before.takesPart()) return PieceCut{k, false};
    const NameAtDepth name = names.afterPrefix(k, before.prefix);
    if (!name.takesPart()) return PieceCut{k, false};
    Number value = Number::fromDigits(name.run);
    if (value > beforeValue + 1) return PieceCut{k, true};
    before = name;
    beforeValue = std::move(value);
  }
  return std::nullopt;
}

// A piece of the depth's names and what its scan found. Its text holds the spans of the
// sequence that goes on from the piece before (when it starts inside one), the lines of the
// sequences it holds whole, and the beginning and the spans of the sequence that goes on into
// the next piece (when it ends inside one); the ends of the lines cut in two are written when
// the pieces are joined, as they need the totals of the whole sequence. A cache line of its
// own: each thread adds to its piece's text and counts all the time.
struct alignas(64) Piece {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool startsInside = false;  // its first name goes on with the sequence of the name before
  bool endsInside = false;    // the name after its last goes on with its last sequence

  DepthReport text;
  std::uint64_t sequences = 0;  // begun in this piece
  Number missing = 0;           // in this piece's gaps
  // The sequence that goes on from the piece before: its totals over this piece's names, and
  // where its line ends in the text, or npos when it goes on into the next piece too.
  SeriesTotals carried;
  std::size_t carriedEnd = std::string_view::npos;
  // The sequence begun here that goes on into the next piece: its totals over this piece.
  SeriesTotals open;
  bool stopped = false;
  bool outOfMemory = false;
};

// The spans of the sequence being read, up to its end or the piece's. False for a stop.
bool writeSpans(SequenceReader& reader, SequenceLineWriter& writer, const std::atomic<bool>& stop) {
  NumberSpan span;
  while (reader.nextSpan(span)) {
    writer.add(span);
    if (!span.present && stop.load(std::memory_order_relaxed)) return false;
  }
  return true;
}

// The scan of one piece, as the scan of the whole depth goes through these names.
void scanPiece(const DepthNames& names, const DepthContext& context, const std::atomic<bool>& stop,
               Piece& piece) {
  // Without listAll the lines of complete sequences are not shown: they need not be written.
  // A sequence cut in two has a gap at the cut, and its line is always written.
  SequenceLineWriter writer(piece.text, context.folderPart,
                           context.options.listAll ? CompleteLines::written : CompleteLines::marked);
  SequenceReader reader(names, piece.begin, piece.end);
  SeriesHead head;
  if (piece.startsInside) {
    reader.goOnAfterGap(head);
    writer.goOn(head);
    if (!writeSpans(reader, writer, stop)) {
      piece.stopped = true;
      return;
    }
    piece.carried = reader.totals();
    piece.missing += piece.carried.missing;
    if (!(reader.atEnd() && piece.endsInside)) piece.carriedEnd = piece.text.encoded().size();
  }
  while (!reader.atEnd()) {
    if (stop.load(std::memory_order_relaxed)) {
      piece.stopped = true;
      return;
    }
    if (reader.next(head) != SequenceReader::Step::sequence) continue;
    writer.begin(head);
    if (!writeSpans(reader, writer, stop)) {
      piece.stopped = true;
      return;
    }
    ++piece.sequences;
    piece.missing += reader.totals().missing;
    if (reader.atEnd() && piece.endsInside) {
      writer.handOn();
      piece.open = reader.totals();
      return;
    }
    writer.end(reader.totals());
  }
}

// The pieces' texts one after the other, with the end of each line cut in two where it
// belongs, into `lines` (its header last, in the room kept for it). Each piece's text is let go
// once it is in, so that the memory holds little more than the report. A single piece's text,
// with room kept in front of it, becomes the report as it is.
void joinPieces(std::vector<Piece>& pieces, const DepthContext& context, int depth,
                DepthLines& lines) {
  for (const Piece& piece : pieces) {
    lines.sequences += piece.sequences;
    lines.missing += piece.missing;
  }
  DepthReport header;
  addDepthHeader(header, lines.sequences, depth, context.maxDepth);
  DepthReport& report = lines.report;
  if (pieces.size() == 1) {
    report = std::move(pieces.front().text);
    report.prepend(header);
    return;
  }

  // The ends first, so that the report's length is known before the first byte goes in.
  std::vector<DepthReport> ends(pieces.size());
  std::size_t length = depthHeaderRoom;
  SeriesTotals going;  // of the sequence cut in two, over the pieces so far
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    Piece& piece = pieces[i];
    length += piece.text.encoded().size();
    if (piece.startsInside) {
      going.last = std::move(piece.carried.last);
      going.missing += piece.carried.missing;
      going.after = piece.carried.after;
      if (piece.carriedEnd == std::string_view::npos) continue;
      SequenceLineWriter(ends[i], context.folderPart).end(going);
      length += ends[i].encoded().size();
    }
    if (piece.endsInside) going = std::move(piece.open);
  }

  report.keepRoomInFront(depthHeaderRoom);
  report.reserve(length);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::string_view text = pieces[i].text.encoded();
    const std::size_t cut = std::min(pieces[i].carriedEnd, text.size());
    report.addEncoded(text.substr(0, cut));
    report.addEncoded(ends[i].encoded());
    report.addEncoded(text.substr(cut));
    std::exchange(pieces[i].text, DepthReport());
  }
  report.prepend(header);
}

}  // namespace

std::vector<PieceCut> findPieceCuts(const DepthNames& names, std::size_t pieces,
                                    unsigned threads) {
  std::vector<PieceCut> cuts;
  if (pieces < 2 || names.size() < 2) return cuts;
  const Stripes stripes{names.size(), pieces};
  std::vector<std::optional<PieceCut>> found(pieces);
  runOnThreads(threads, pieces - 1, [&](std::size_t i) {
    const std::size_t t = i + 1;
    try {
      found[t] = firstCutIn(names, std::max<std::size_t>(1, stripes.begin(t)), stripes.end(t));
    } catch (const std::bad_alloc&) {
      // A cut not found joins two pieces into one, which costs time only.
    }
  });
  for (const std::optional<PieceCut>& cut : found) {
    if (cut) cuts.push_back(*cut);
  }
  return cuts;
}

bool scanInPieces(const DepthNames& names, const DepthContext& context, std::size_t pieces,
                  unsigned threads, const std::atomic<bool>& stop, DepthLines& lines) {
  const std::vector<PieceCut> cuts = findPieceCuts(names, pieces, threads);
  std::vector<Piece> parts(cuts.size() + 1);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    Piece& part = parts[i];
    part.begin = i == 0 ? 0 : cuts[i - 1].at;
    part.end = i == cuts.size() ? names.size() : cuts[i].at;
    part.startsInside = i > 0 && cuts[i - 1].inSequence;
    part.endsInside = i < cuts.size() && cuts[i].inSequence;
  }
  parts.front().text.keepRoomInFront(depthHeaderRoom);
  runOnThreads(threads, parts.size(), [&](std::size_t i) {
    try {
      scanPiece(names, context, stop, parts[i]);
    } catch (const std::bad_alloc&) {
      parts[i].outOfMemory = true;
    }
  });
  for (const Piece& part : parts) {
    if (part.outOfMemory) throw std::bad_alloc();
  }
  for (const Piece& part : parts) {
    if (part.stopped) return false;
  }
  joinPieces(parts, context, names.depth(), lines);
  return true;
}
