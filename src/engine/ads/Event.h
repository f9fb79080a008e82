#pragma once
// A list of handlers raised together, with subscriptions that end when their owner drops them.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace hf::ads {

// Ends its subscription when destroyed (or reset), so a handler never outlives its owner.
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  Subscription(Subscription&& o) noexcept : cancel_(std::exchange(o.cancel_, {})) {}
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      reset();
      cancel_ = std::exchange(o.cancel_, {});
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { reset(); }
  void reset() {
    if (auto c = std::exchange(cancel_, {})) c();
  }

 private:
  std::function<void()> cancel_;
};

// Main thread only: handlers run in the order they subscribed.
template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Event() : handlers_(std::make_shared<List>()) {}

  [[nodiscard]] Subscription subscribe(Handler h) {
    const std::uint64_t id = next_++;
    handlers_->push_back({id, std::move(h)});
    std::weak_ptr<List> weak = handlers_;
    return Subscription([weak, id] {
      if (auto list = weak.lock())
        std::erase_if(*list, [id](const Entry& e) { return e.id == id; });
    });
  }

  // A handler unsubscribed by an earlier one in the same round is not called.
  void raise(Args... args) const {
    const List copy = *handlers_;
    for (const auto& e : copy) {
      const bool live = std::any_of(handlers_->begin(), handlers_->end(),
                                    [&](const Entry& x) { return x.id == e.id; });
      if (live) e.fn(args...);
    }
  }
  std::size_t size() const { return handlers_->size(); }

 private:
  struct Entry {
    std::uint64_t id;
    Handler fn;
  };
  using List = std::vector<Entry>;
  std::shared_ptr<List> handlers_;
  std::uint64_t next_ = 1;
};

}  // namespace hf::ads
