#pragma once
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace eng {

// Items (raw or owning pointers) in the order they were added, each under a key that grows from one Add to
// the next (its creation or registration number). Taking an item out leaves a hole in its place, found by a
// binary search on the key, so the positions of the others never move while a frame walks the list; the
// holes are closed up, in one pass that never looks at the items, once they make up a quarter of the list.
// Taking out k of n items then costs k log n, and the pass over the list is paid once per n / 4 removals.
template <class P>
class OrderedList {
 public:
  struct Entry {
    uint64_t key;
    P item;  // null at a hole
  };

  void Add(uint64_t key, P item) { entries_.push_back(Entry{key, std::move(item)}); }
  // The item under `key`, taken out and handed back (null when there is none).
  P Take(uint64_t key) {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                               [](const Entry& e, uint64_t k) { return e.key < k; });
    if (it == entries_.end() || it->key != key || !it->item) return P{};
    ++holes_;
    return std::exchange(it->item, P{});
  }
  // Between frames only: positions move.
  void CloseUpHoles() {
    if (holes_ == 0 || holes_ * 4 < entries_.size()) return;
    std::erase_if(entries_, [](const Entry& e) { return !e.item; });
    holes_ = 0;
  }
  void clear() {
    entries_.clear();
    holes_ = 0;
  }

  size_t slots() const { return entries_.size(); }  // items and holes: the bound of an index walk
  size_t count() const { return entries_.size() - holes_; }
  const P& operator[](size_t slot) const { return entries_[slot].item; }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  std::vector<Entry> entries_;
  size_t holes_ = 0;
};

}  // namespace eng
