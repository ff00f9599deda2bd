// LumariEvent: an event of the first ad network's objects, with the argument
// types its handlers receive. Handlers take the sender and the arguments, are
// called in subscription order on the main loop, and may unsubscribe while the
// event is being raised.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace eng {

struct LumariEventArgs {};
struct LumariAdFailedToLoadEventArgs {
  std::string Message;
};
struct LumariReward {
  double Amount = 0;
  std::string Type;
};

template <class Args>
class LumariEvent {
 public:
  using Handler = std::function<void(const void* sender, const Args& args)>;

  // Returns a token for unsubscribe.
  int subscribe(Handler h) {
    handlers_.push_back({++last_, std::move(h)});
    return last_;
  }
  void unsubscribe(int token) {
    handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(),
                                   [token](const auto& e) { return e.first == token; }),
                    handlers_.end());
  }
  void raise(const void* sender, const Args& args) const {
    const auto copy = handlers_;
    for (const auto& [token, h] : copy)
      if (subscribed(token)) h(sender, args);
  }
  std::size_t size() const { return handlers_.size(); }
  void clear() { handlers_.clear(); }

 private:
  bool subscribed(int token) const {
    return std::any_of(handlers_.begin(), handlers_.end(), [token](const auto& e) { return e.first == token; });
  }
  std::vector<std::pair<int, Handler>> handlers_;
  int last_ = 0;
};

}  // namespace eng
