/*
 * Gathers the figures of the page's summary and writes them as HTML tables. startTable opens a
 * table, addFolder counts a folder into the latest one, and addDepth merges a folder's figures
 * into that table's row for the depth; write then puts out all tables at the end. The largest gaps
 * are kept in a short list, largest first, and each links to its line through an id made by
 * lineId.
 */
#include "report/page_summary.h"

#include <algorithm>

#include "console/console.h"
#include "report/html_text.h"

namespace {

void writeLine(std::string_view text) {
  writeText(text);
  writeLineEnd();
}

void writeCount(std::string_view text) {
  writeText("<td class=\"n\">");
  writeText(text);
  writeText("</td>");
}

void writeDepthRow(const DepthFigures& depth) {
  writeText("<tr>");
  writeCount(std::to_string(depth.depth));
  writeCount(std::to_string(depth.sequences));
  writeCount(std::to_string(depth.withGaps));
  writeCount(numberText(depth.missing));
  // A row can merge several folders, so the folder in the link comes from the gap, while the depth
  // is the row's own.
  writeLargestGaps(depth.largest, [&depth](const LargeGap& gap) {
    return lineId(gap.folder, depth.depth, gap.sequence);
  });
  writeLine("</tr>");
}

}  // namespace

// Once the list is full, a gap must be larger than the smallest one kept; an equal one stays out,
// so the earlier gap wins. Callers can test this before they build a gap's text.
bool isAmongLargest(const DepthFigures& figures, const Number& size) {
  return figures.largest.size() < LARGEST_GAPS || figures.largest.back().size < size;
}

void addLargeGap(DepthFigures& figures, LargeGap gap) {
  std::vector<LargeGap>& largest = figures.largest;
  // After the gaps of its size that came before it.
  const auto place =
      std::upper_bound(largest.begin(), largest.end(), gap.size,
                       [](const Number& size, const LargeGap& other) { return other.size < size; });
  // The list runs from large to small, and the search finds the first smaller gap: a new 5 in 9,
  // 5, 5, 2 goes in before the 2.
  largest.insert(place, std::move(gap));
  if (largest.size() > LARGEST_GAPS) largest.pop_back();
}

// Folder 1, depth 2, sequence 3 give "f1d2s3". The letters keep the numbers apart, so that 1 and
// 23 don't read like 12 and 3. A link works only if the line's anchor is made from the same three
// numbers.
std::string lineId(int folder, int depth, std::size_t sequence) {
  std::string id = "f";
  id += std::to_string(folder);
  id += 'd';
  id += std::to_string(depth);
  id += 's';
  id += std::to_string(sequence);
  return id;
}

void PageSummary::startTable(std::string_view name, bool tree) {
  Table& table = tables_.emplace_back();
  table.name = name;
  table.tree = tree;
}

// Needs a table opened by startTable. The number returned counts on across tables, so line ids
// don't repeat from one table to the next.
int PageSummary::addFolder(std::size_t files) {
  Table& table = tables_.back();
  ++table.folders;
  table.files += files;
  return ++folders_;
}

void PageSummary::addDepth(const DepthFigures& depth) {
  std::vector<DepthFigures>& depths = tables_.back().depths;
  const auto place =
      std::lower_bound(depths.begin(), depths.end(), depth.depth,
                       [](const DepthFigures& figures, int d) { return figures.depth < d; });
  // The rows stay sorted by depth, with one row for each. The first folder to reach a depth brings
  // its figures in whole; later ones are added to them.
  if (place == depths.end() || place->depth != depth.depth) {
    depths.insert(place, depth);
    return;
  }
  place->sequences += depth.sequences;
  place->withGaps += depth.withGaps;
  place->missing += depth.missing;
  // The folders come in the report's order: equal gaps stay in line order.
  for (const LargeGap& gap : depth.largest) {
    if (isAmongLargest(*place, gap.size)) addLargeGap(*place, gap);
  }
}

void writeSummaryStart() {
  writeText("<section id=\"");
  writeText(SUMMARY_ID);
  writeLine("\">");
  writeLine("<h2>Summary</h2>");
}

// The name is escaped here, but headCells is written as it is and must be finished HTML. folders
// is used only for a tree.
void writeSummaryTableStart(std::string_view name, std::string_view files, bool tree,
                            std::string_view folders, std::string_view headCells) {
  writeLine("<table>");
  writeText("<caption>");
  writeOutsideText(name, true);
  writeText(": ");
  writeText(files);
  if (tree) {
    writeText(" in ");
    writeText(folders);
  }
  writeLine("</caption>");
  writeText("<thead><tr>");
  writeText(headCells);
  writeLine("</tr></thead>");
  writeLine("<tbody>");
}

void writeSummaryTableEnd() {
  writeLine("</tbody>");
  writeLine("</table>");
}

void writeSummaryEnd() { writeLine("</section>"); }

void writeLargestGaps(const std::vector<LargeGap>& gaps,
                      const std::function<std::string(const LargeGap&)>& idOf) {
  writeText("<td>");
  // Without gaps the cell is still written, empty, so that the row keeps its number of columns.
  if (!gaps.empty()) {
    writeText("<ol>");
    for (const LargeGap& gap : gaps) {
      writeText("<li><a href=\"#");
      writeText(idOf(gap));
      writeText("\">");
      writeOutsideText(gap.text, true);
      writeText("</a> (");
      writeText(numberText(gap.size));
      writeText(" missing)</li>");
    }
    writeText("</ol>");
  }
  writeText("</td>");
}

void PageSummary::write() const {
  // Without a table not even the section is written, so its id is missing from the page too.
  if (tables_.empty()) return;
  writeSummaryStart();
  for (const Table& table : tables_) {
    const auto counted = [](std::size_t count, const char* one, const char* many) {
      // Only a count of 1 takes the singular: "0 files", "1 file", "2 files".
      return std::to_string(count) + (count == 1 ? one : many);
    };
    writeSummaryTableStart(table.name, counted(table.files, " file", " files"), table.tree,
                           counted(table.folders, " folder", " folders"),
                           "<th>depth</th><th>sequences</th><th>with gaps</th>"
                           "<th>missing numbers</th><th>largest gaps</th>");
    for (const DepthFigures& depth : table.depths) writeDepthRow(depth);
    writeSummaryTableEnd();
  }
  writeSummaryEnd();
}
