#pragma once
// A list of listeners that a widget calls (a button's click, a slider's value change).
#include "engine/core/Ref.h"

#include <functional>
#include <vector>

namespace hf {

template <class... Args>
class UiEvent {
 public:
  using Fn = std::function<void(Args...)>;

  void addListener(Fn fn) { listeners_.push_back(std::move(fn)); }
  // Calls `method` on `target` while it lives; a destroyed target is skipped.
  template <class T>
  void addListener(T* target, void (T::*method)(Args...)) {
    Ref<T> ref(target);
    listeners_.push_back([ref, method](Args... args) {
      if (T* t = ref.get()) (t->*method)(args...);
    });
  }
  void removeAllListeners() { listeners_.clear(); }
  std::size_t listenerCount() const { return listeners_.size(); }

  void invoke(Args... args) const {
    // A listener may add listeners or destroy the widget: call a copy.
    auto copy = listeners_;
    for (auto& fn : copy) fn(args...);
  }

 private:
  std::vector<Fn> listeners_;
};

}  // namespace hf
