#pragma once
#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace eng {

// What a suspended routine waits for; resumed by the world at its fixed points in the frame.
struct RoutineWait {
  enum class Kind { None, NextFrame, EndOfFrame, ScaledSeconds, RealSeconds, Until } kind = Kind::None;
  double seconds = 0;  // for the seconds waits: the duration, turned into a deadline when scheduled
  std::function<bool()> until;
};

// A routine is a C++20 coroutine owned by a component:
//   Routine Fade() { co_await WaitSeconds{3}; ... }
//   StartRoutine(Fade());
// It stops when its component is disabled or destroyed.
class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_;
};

namespace detail {
template <RoutineWait::Kind K>
struct SimpleWait {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = RoutineWait{K, 0, {}}; }
  void await_resume() const noexcept {}
};
}  // namespace detail

// Resume in the next frame, after the updates.
struct NextFrame : detail::SimpleWait<RoutineWait::Kind::NextFrame> {};
// Resume at the end of this frame, after rendering.
struct EndOfFrame : detail::SimpleWait<RoutineWait::Kind::EndOfFrame> {};

// Resume once this many seconds of scaled game time have passed (never while the time scale is 0).
struct WaitSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    h.promise().wait = RoutineWait{RoutineWait::Kind::ScaledSeconds, seconds, {}};
  }
  void await_resume() const noexcept {}
};

// Resume once this many seconds of real time have passed, whatever the time scale.
struct WaitRealSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    h.promise().wait = RoutineWait{RoutineWait::Kind::RealSeconds, seconds, {}};
  }
  void await_resume() const noexcept {}
};

// Resume in the first frame (checked after the updates) where the condition holds; a request's completion too.
struct WaitUntil {
  std::function<bool()> condition;
  bool await_ready() const { return condition && condition(); }
  void await_suspend(Routine::Handle h) const {
    h.promise().wait = RoutineWait{RoutineWait::Kind::Until, 0, condition};
  }
  void await_resume() const noexcept {}
};

}  // namespace eng
