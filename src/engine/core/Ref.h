#pragma once
// A reference to an object or a component that reads as null once its target is destroyed,
// from the moment of the destroy call (the memory goes at the end of the frame).
#include <cstddef>
#include <memory>

namespace hf {

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  // `p` must be null or live; components and objects are always owned by shared pointers.
  Ref(T* p) {
    if (p) ptr_ = std::static_pointer_cast<T>(p->shared_from_this());
  }
  T* get() const {
    auto s = ptr_.lock();
    if (!s || s->destroyed()) return nullptr;
    return s.get();
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void reset() { ptr_.reset(); }

 private:
  std::weak_ptr<T> ptr_;
};

}  // namespace hf
