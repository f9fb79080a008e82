#pragma once
// Timed routines: C++20 coroutines started on a component and resumed by the world once per frame.
//
//   hf::Routine CountDown() {
//     co_await hf::WaitForSecondsRealtime(1);
//     co_await hf::WaitUntil([this] { return ready_; });
//   }
//
// A routine ends when it returns, when it is stopped, or when its object is deactivated or destroyed.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace hf {

struct Wait {
  enum class Kind { NextFrame, GameSeconds, RealSeconds, Until };
  Kind kind = Kind::NextFrame;
  double seconds = 0;
  std::function<bool()> until;
};

inline Wait NextFrame() { return {}; }
// Game seconds: stands still while the time scale is 0.
inline Wait WaitForSeconds(double s) { return {Wait::Kind::GameSeconds, s, {}}; }
// Real seconds: runs on whatever the time scale.
inline Wait WaitForSecondsRealtime(double s) { return {Wait::Kind::RealSeconds, s, {}}; }
// Tested once per frame, from the next frame on.
inline Wait WaitUntil(std::function<bool()> pred) { return {Wait::Kind::Until, 0, std::move(pred)}; }

// What a suspended routine is waiting for, with its deadline resolved against the world's clock.
struct PendingWait {
  Wait::Kind kind = Wait::Kind::NextFrame;
  double deadline = 0;
  std::int64_t frameIssued = 0;
  std::function<bool()> until;
};

class Routine {
 public:
  struct promise_type {
    PendingWait wait;
    Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
    std::suspend_always await_transform(Wait w);
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }
  Handle release() { return std::exchange(h_, {}); }
  bool valid() const { return static_cast<bool>(h_); }

 private:
  Handle h_;
};

// Identifies one started routine, for stopping it.
struct RoutineId {
  std::uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
};

}  // namespace hf
