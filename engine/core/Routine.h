#pragma once
// Timed routines as C++20 coroutines:
//   Routine Wait(float s) { co_await WaitForSeconds(s); ... }
//   StartRoutine(this, Wait(5));
// A wait states its clock in its type: WaitForSeconds is game time (stands still while the time scale is 0),
// WaitForSecondsRealtime is real time (goes on while paused). A routine resumes in the routine phase of the
// first frame, after the one it suspended in, at which its wait has elapsed.
#include <cstdint>
#include <exception>
#include <utility>

#include "engine/core/WebCompat.h" // <coroutine>

namespace cv {

enum class WaitClock { None, Game, Real, Frame };

class Routine {
public:
    struct promise_type {
        WaitClock clock = WaitClock::None;
        double due = 0;
        Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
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
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle Release() { return std::exchange(h_, {}); }

private:
    Handle h_;
};

double GameClockNow();
double RealClockNow();

struct WaitForSeconds {
    double seconds;
    explicit WaitForSeconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().clock = WaitClock::Game;
        h.promise().due = GameClockNow() + seconds;
    }
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    double seconds;
    explicit WaitForSecondsRealtime(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().clock = WaitClock::Real;
        h.promise().due = RealClockNow() + seconds;
    }
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().clock = WaitClock::Frame; }
    void await_resume() const noexcept {}
};

using RoutineId = uint64_t;

} // namespace cv
