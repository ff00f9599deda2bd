// SharedList: a list loaded once from a scene file and then only read, shared
// by every copy of its owner: a spawn copies a pointer, not the list. Only for
// lists that refer to no scene object (a copy's references would not be
// remapped to the copied objects).
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace eng {

template <class V>
class SharedList {
 public:
  SharedList() = default;
  explicit SharedList(std::vector<V> items) : items_(std::make_shared<const std::vector<V>>(std::move(items))) {}

  const std::vector<V>& items() const { return items_ ? *items_ : none(); }
  auto begin() const { return items().begin(); }
  auto end() const { return items().end(); }
  std::size_t size() const { return items().size(); }
  bool empty() const { return items().empty(); }
  const V& operator[](std::size_t i) const { return items()[i]; }
  // Whether both hold the very same list (one was copied from the other).
  bool shares(const SharedList& other) const { return items_ && items_ == other.items_; }

 private:
  static const std::vector<V>& none() {
    static const std::vector<V> empty_list;
    return empty_list;
  }
  std::shared_ptr<const std::vector<V>> items_;
};

}  // namespace eng
