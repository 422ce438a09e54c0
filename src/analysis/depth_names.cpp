#include "analysis/depth_names.h"

#include "analysis/work_threads.h"

namespace {

// Makes `count` items on threads for a large count, each stripe into a vector of its own, and
// joins the stripes in order: make(first, last, out) appends the items of [first, last).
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
  std::size_t total = 0;
  for (const std::vector<Item>& part : parts) total += part.size();
  all.reserve(total);
  for (std::vector<Item>& part : parts) {
    all.insert(all.end(), part.begin(), part.end());
    std::vector<Item>().swap(part);
  }
  return all;
}

}  // namespace

SharedPrefixes::SharedPrefixes(const NameList& names, PrefixFolding folding) {
  lengths_ = madeInStripes<std::uint32_t>(
      names.size(), [&](std::size_t first, std::size_t last, std::vector<std::uint32_t>& out) {
        out.reserve(last - first);
        for (std::size_t n = first; n < last; ++n) {
          // A name is shorter than 4 GiB, and so is what it shares.
          out.push_back(n == 0 ? 0
                               : static_cast<std::uint32_t>(
                                     foldedCommonLength(names[n - 1], names[n], folding)));
        }
      });
}

DepthNames DepthNames::searched(const NameList& names, int depth, PrefixFolding folding) {
  return DepthNames(names, nullptr, folding, depth, nullptr);
}

DepthNames DepthNames::carried(const NameList& names, const SharedPrefixes& shared,
                               PrefixFolding folding) {
  auto entries = std::make_shared<const Entries>(madeInStripes<Entry>(
      names.size(), [&](std::size_t first, std::size_t last, Entries& out) {
        for (std::size_t n = first; n < last; ++n) {
          const RunPosition run = nextRun(names[n], 0);
          if (run.found()) {
            out.push_back({static_cast<std::uint32_t>(n), static_cast<std::uint32_t>(run.begin)});
          }
        }
      }));
  return DepthNames(names, &shared, folding, 1, std::move(entries));
}

DepthNames DepthNames::next() const {
  if (!entries_) return searched(*names_, depth_ + 1, folding_);
  const Entries& here = *entries_;
  auto entries = std::make_shared<const Entries>(
      madeInStripes<Entry>(here.size(), [&](std::size_t first, std::size_t last, Entries& out) {
        for (std::size_t k = first; k < last; ++k) {
          const std::string_view name = (*names_)[here[k].name];
          std::size_t end = here[k].begin;
          while (end < name.size() && isAsciiDigit(name[end])) ++end;
          const RunPosition run = nextRun(name, end);
          if (run.found()) out.push_back({here[k].name, static_cast<std::uint32_t>(run.begin)});
        }
      }));
  return DepthNames(*names_, shared_, folding_, depth_ + 1, std::move(entries));
}

DepthsInTurn::DepthsInTurn(const NameList& names, int maxDepth, PrefixFolding folding)
    : names_(names), folding_(folding), views_(static_cast<std::size_t>(maxDepth) + 1),
      letGo_(views_.size(), false) {
  if (maxDepth >= carriedFromDepths) shared_ = std::make_unique<SharedPrefixes>(names, folding);
}

std::shared_ptr<const DepthNames> DepthsInTurn::take(int depth) {
  const std::lock_guard<std::mutex> lock(mutex_);
  while (made_ < depth) {
    std::shared_ptr<const DepthNames> made;
    if (made_ == 0) {
      made = std::make_shared<const DepthNames>(
          shared_ ? DepthNames::carried(names_, *shared_, folding_)
                  : DepthNames::searched(names_, 1, folding_));
    } else {
      const auto last = static_cast<std::size_t>(made_);
      made = std::make_shared<const DepthNames>(views_[last]->next());
      if (letGo_[last]) views_[last].reset();
    }
    views_[static_cast<std::size_t>(++made_)] = std::move(made);
  }
  return views_[static_cast<std::size_t>(depth)];
}

void DepthsInTurn::letGo(int depth) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto at = static_cast<std::size_t>(depth);
  letGo_[at] = true;
  // The last view made is kept to make the next one from.
  if (depth < made_) views_[at].reset();
}
