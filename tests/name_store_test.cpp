#include "analysis/name_store.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// The names held and whether each is empty, as the store gives them away.
std::map<std::string, bool> heldIn(NameStore& store) {
  NameList names;
  std::vector<std::size_t> emptyNames;
  store.moveTo(names, emptyNames);
  std::map<std::string, bool> held;
  for (std::size_t n = 0; n < names.size(); ++n) held[std::string(names[n])] = false;
  for (const std::size_t n : emptyNames) held[std::string(names[n])] = true;
  EXPECT_EQ(held.size(), names.size());
  return held;
}

}  // namespace

// Names come and go at random, many more removed than are held at the end (so that their
// bytes are dropped and the table rebuilt on the way), after a first listing taken as it is;
// the store finds what a map finds, and gives away what it holds.
TEST(NameStore, HoldsWhatAMapHolds) {
  std::mt19937 random(11);
  NameStore store;
  std::map<std::string, bool> model;
  NameList listed;
  std::vector<std::size_t> listedEmpty;
  for (int n = 0; n < 300; ++n) {
    const std::string name = "f_" + std::to_string(n * 7) + ".exr";
    if (n % 9 == 0) listedEmpty.push_back(listed.size());
    model[name] = n % 9 == 0;
    listed.add(name);
  }
  store.adopt(std::move(listed), listedEmpty);
  for (int step = 0; step < 40000; ++step) {
    const std::string name = (random() % 2 == 0 ? "f_" : "longer name of a frame ") +
                             std::to_string(random() % 3000) + ".exr";
    const auto modelled = model.find(name);
    const std::size_t found = store.find(name);
    ASSERT_EQ(found != NameStore::none, modelled != model.end()) << name;
    if (found == NameStore::none) {
      if (step < 30000 || random() % 8 == 0) {
        const bool empty = random() % 3 == 0;
        const std::size_t added = store.add(name, empty);
        EXPECT_EQ(store.name(added), name);
        model[name] = empty;
      }
      continue;
    }
    EXPECT_EQ(store.name(found), name);
    EXPECT_EQ(store.isEmpty(found), modelled->second);
    if (random() % 4 == 0) {
      store.setEmpty(found, !modelled->second);
      modelled->second = !modelled->second;
    } else if (step > 20000 || random() % 2 == 0) {
      store.remove(found);
      model.erase(modelled);
    }
    ASSERT_EQ(store.size(), model.size());
  }
  EXPECT_EQ(heldIn(store), model);
  EXPECT_TRUE(store.empty());
  EXPECT_EQ(store.find("f_7.exr"), NameStore::none);
}

// A listing marks what it finds; the names it didn't find are the unseen ones.
TEST(NameStore, TellsTheNamesAListingDidntSee) {
  NameStore store;
  for (const char* name : {"a1", "a2", "a3", "a4"}) store.add(name, false);
  store.forgetSeen();
  store.markSeen(store.find("a2"));
  store.add("a5", false);
  std::vector<std::string> unseen;
  store.forEach([&](std::size_t n) {
    if (!store.seen(n)) {
      unseen.emplace_back(store.name(n));
      store.remove(n);
    }
  });
  EXPECT_EQ(unseen, (std::vector<std::string>{"a1", "a3", "a4"}));
  EXPECT_EQ(heldIn(store), (std::map<std::string, bool>{{"a2", false}, {"a5", false}}));
}
