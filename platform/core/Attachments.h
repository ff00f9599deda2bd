// Attachments: one object of each type that a part above the core hangs on the
// engine for the game to reach (the providers' bundle is one), without the
// core naming the type. An attachment lives until it is replaced or the
// attachments are cleared; it is reached by its type, so a get of a type never
// set is null and never a wrongly typed object.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace eng {

class Attachments {
 public:
  template <class T>
  T* get() const {
    const std::size_t i = index<T>();
    return i < slots_.size() ? static_cast<T*>(slots_[i].get()) : nullptr;
  }
  template <class T>
  void set(std::shared_ptr<T> object) {
    const std::size_t i = index<T>();
    if (slots_.size() <= i) slots_.resize(i + 1);
    slots_[i] = std::move(object);
  }
  // Releases every attachment, the last set type first.
  void clear();

 private:
  // A number of its own for each type, handed out on first use.
  static std::size_t next_index();
  template <class T>
  static std::size_t index() {
    static const std::size_t i = next_index();
    return i;
  }

  std::vector<std::shared_ptr<void>> slots_;
};

}  // namespace eng
