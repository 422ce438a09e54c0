/*
 * Finds, for one depth of the sorted name set, the names that have a digit run there, and hands
 * out these views depth by depth. A view either searches each name afresh or carries entries
 * holding a name's index, where its run begins and what it shares with the name before. Carried
 * entries let the next depth resume from the last run instead of rescanning. Views are made
 * strictly in turn under one lock, since a carried view is made from the one before it.
 */
#include "analysis/depth_names.h"

#include "analysis/work_threads.h"

namespace {

// Makes the items of `count` sources on threads for a large count, each stripe into a vector
// of its own, and joins the stripes in order: make(first, last, out) appends the items of
// the sources [first, last).
template <class Item, class Make>
std::vector<Item> madeInStripes(std::size_t count, Make make) {
  const unsigned threads = threadsFor(count);
  std::vector<Item> all;
  if (threads == 1) {
    make(std::size_t{0}, count, all);
    return all;
  }
  const Stripes stripes{count, threads};
  std::vector<std::vector<Item>> parts(threads);
  runOnThreads(threads, threads, [&](std::size_t t) {
    make(stripes.begin(t), stripes.end(t), parts[t]);
  });
  // Stripes are joined in index order, so the result equals that of a single thread. Each part is
  // freed once copied, which keeps the peak memory down.
  std::size_t total = 0;
  for (const std::vector<Item>& part : parts) total += part.size();
  all.reserve(total);
  for (std::vector<Item>& part : parts) {
    all.insert(all.end(), part.begin(), part.end());
    std::vector<Item>().swap(part);
  }
  return all;
}

std::size_t afterDigits(std::string_view name, std::size_t at) {
  while (at < name.size() && isAsciiDigit(name[at])) ++at;
  return at;
}

}  // namespace

DepthNames DepthNames::searched(const NameList& names, int depth, PrefixFolding folding) {
  return DepthNames(names, folding, depth, nullptr);
}

DepthNames DepthNames::carried(const NameList& names, int depth, PrefixFolding folding) {
  auto entries = std::make_shared<const Entries>(madeInStripes<Entry>(
      names.size(), [&](std::size_t first, std::size_t last, Entries& out) {
        for (std::size_t n = first; n < last; ++n) {
          const RunPosition run = findRun(names[n], depth);
          if (!run.found()) continue;
          // A name is shorter than 4 GiB, and so is what it shares.
          const std::size_t shared = n == 0 ? 0 : foldedCommonLength(names[n - 1], names[n], folding);
          // The shared length is measured against the preceding name of the whole set, even if
          // that name has no run here, so it stays valid when deeper views drop entries.
          out.push_back({static_cast<std::uint32_t>(n), static_cast<std::uint32_t>(run.begin),
                         static_cast<std::uint32_t>(shared)});
        }
      }));
  return DepthNames(names, folding, depth, std::move(entries));
}

DepthNames DepthNames::next() const {
  if (!entries_) return searched(*names_, depth_ + 1, folding_);
  const Entries& here = *entries_;
  auto entries = std::make_shared<const Entries>(
      madeInStripes<Entry>(here.size(), [&](std::size_t first, std::size_t last, Entries& out) {
        for (std::size_t k = first; k < last; ++k) {
          const Entry& entry = here[k];
          const std::string_view name = (*names_)[entry.name];
          // Starting at entry.begin itself would find the same run again. In "a12b3" with begin 1,
          // the digits end at 3 and the next run is [4, 5).
          const RunPosition run = nextRun(name, afterDigits(name, entry.begin));
          if (run.found()) {
            out.push_back({entry.name, static_cast<std::uint32_t>(run.begin), entry.shared});
          }
        }
      }));
  return DepthNames(*names_, folding_, depth_ + 1, std::move(entries));
}

DepthsInTurn::DepthsInTurn(const NameList& names, int maxDepth, PrefixFolding folding)
    : names_(names), folding_(folding), views_(static_cast<std::size_t>(maxDepth) + 1),
      letGo_(views_.size(), false) {}

std::shared_ptr<const DepthNames> DepthsInTurn::take(int depth) {
  const std::lock_guard<std::mutex> lock(mutex_);
  while (made_ < depth) {
    const int making = made_ + 1;
    std::shared_ptr<const DepthNames> made;
    if (making < carriedFromDepth) {
      made = std::make_shared<const DepthNames>(DepthNames::searched(names_, making, folding_));
    } else if (making == carriedFromDepth) {
      made = std::make_shared<const DepthNames>(DepthNames::carried(names_, making, folding_));
    } else {
      const auto last = static_cast<std::size_t>(made_);
      made = std::make_shared<const DepthNames>(views_[last]->next());
    }
    // A view let go while it was the newest could not be dropped then; its successor now exists,
    // so it can.
    if (made_ > 0 && letGo_[static_cast<std::size_t>(made_)]) {
      views_[static_cast<std::size_t>(made_)].reset();
    }
    views_[static_cast<std::size_t>(making)] = std::move(made);
    made_ = making;
  }
  // This is null for a depth let go after a deeper one was made. The shared pointer keeps the view
  // alive for its taker after letGo.
  return views_[static_cast<std::size_t>(depth)];
}

void DepthsInTurn::letGo(int depth) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto at = static_cast<std::size_t>(depth);
  letGo_[at] = true;
  // The last view made is kept to make the next one from.
  if (depth < made_) views_[at].reset();
}
