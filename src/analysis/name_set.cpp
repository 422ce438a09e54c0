#include <algorithm>
#include <numeric>
#include <vector>

#include "analysis/analysis.h"
#include "console/console.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The number of significant digits of a run: its length without leading zeros, at least 1.
std::size_t significantDigits(std::string_view run) {
  const std::size_t firstNonZero = run.find_first_not_of('0');
  return firstNonZero == std::string_view::npos ? 1 : run.size() - firstNonZero;
}

void dropNamesWithoutDigits(NameList& names) {
  NameList kept;
  kept.reserve(names.size(), names.byteCount());
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string_view name = names[i];
    if (std::any_of(name.begin(), name.end(), isDigit)) kept.add(name);
  }
  names.swap(kept);
}

// The width of each depth (index 0 is depth 1): the most significant digits of its runs.
std::vector<std::size_t> depthWidths(const NameList& names) {
  std::vector<std::size_t> widths;
  for (std::size_t n = 0; n < names.size(); ++n) {
    const std::string_view name = names[n];
    std::size_t depth = 0;
    for (std::size_t i = 0; i < name.size();) {
      if (!isDigit(name[i])) {
        ++i;
        continue;
      }
      const std::size_t begin = i;
      while (i < name.size() && isDigit(name[i])) ++i;
      if (depth == widths.size()) widths.push_back(1);
      widths[depth] = std::max(widths[depth], significantDigits(name.substr(begin, i - begin)));
      ++depth;
    }
  }
  return widths;
}

// Rewrites every run to its value with leading zeros up to its depth's width. All depths are
// padded in one pass: padding one run never moves another run to a different depth.
void padNumbers(NameList& names, const std::vector<std::size_t>& widths) {
  NameList padded;
  padded.reserve(names.size(), names.byteCount());
  std::string rewritten;
  for (std::size_t n = 0; n < names.size(); ++n) {
    const std::string_view name = names[n];
    rewritten.clear();
    std::size_t depth = 0;
    for (std::size_t i = 0; i < name.size();) {
      if (!isDigit(name[i])) {
        rewritten.push_back(name[i]);
        ++i;
        continue;
      }
      const std::size_t begin = i;
      while (i < name.size() && isDigit(name[i])) ++i;
      const std::string_view run = name.substr(begin, i - begin);
      const std::size_t significant = significantDigits(run);
      rewritten.append(widths[depth] - significant, '0');
      rewritten.append(run.substr(run.size() - significant));
      ++depth;
    }
    padded.add(rewritten);
  }
  names.swap(padded);
}

void sortNames(NameList& names, PrefixFolding folding) {
  std::vector<std::uint32_t> order(names.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&names, folding](std::uint32_t x, std::uint32_t y) {
    return nameOrderLess(names[x], names[y], folding);
  });
  names.reorder(order);
}

}  // namespace

bool nameOrderLess(std::string_view a, std::string_view b, PrefixFolding folding) {
  // Folding the letters the prefixes fold, not only a to z: "Übung2" between "übung1" and
  // "übung3", else the sequence would be read as 2, 1, 3 and report gaps that aren't there.
  const int folded = compareFolded(a, b, folding);
  if (folded != 0) return folded < 0;
  return a < b;  // string_view compares bytes as unsigned values
}

int buildNameSet(NameList& names, PrefixFolding folding) {
  dropNamesWithoutDigits(names);
  if (names.empty()) return 0;
  const std::vector<std::size_t> widths = depthWidths(names);
  padNumbers(names, widths);
  sortNames(names, folding);
  return static_cast<int>(widths.size());
}

int prepareNames(NameList& names, const Options& options, PrefixFolding folding) {
  const int maxDepth = buildNameSet(names, folding);
  if (maxDepth == 0) {
    writeText("Files do not belong to any sequence");
    writeLineEnd();
    return 0;
  }
  writeText(numberText(static_cast<std::int64_t>(names.size())));
  writeText(" FILES BELONGING TO ONE OR MORE SEQUENCES");
  if (maxDepth >= 2) {
    writeText(" IN ");
    writeText(numberText(maxDepth));
    writeText(" DEPTHS");
  }
  writeLineEnd();
  if (options.htmlOutput) {
    writeText("<br><span style='color:black'>");
    writeLineEnd();
  }
  return maxDepth;
}
