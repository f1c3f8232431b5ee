#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Routine.h"

namespace cv {

class Component;

// Delayed calls and timed routines of one engine.
class Scheduler {
public:
    ~Scheduler();
    // Delayed call in game time. It runs even when its owner's object is inactive; it is dropped when the
    // owner is destroyed. A key (an operation's name) lets it be cancelled.
    void Delay(Component* owner, double seconds, std::function<void()> fn, std::string key = {});
    // Delayed call in real time (goes on while the time scale is 0).
    void DelayRealtime(Component* owner, double seconds, std::function<void()> fn, std::string key = {});
    void CancelDelays(Component* owner, const std::string& key = {});

    // Runs the routine until its first wait; returns 0 when it finished at once.
    RoutineId Start(Component* owner, Routine r);
    void Stop(RoutineId id);
    void StopAll(Component* owner);
    bool IsRunning(RoutineId id) const;
    size_t RoutineCount() const;

    // Called in the routine phase of each frame.
    void Run(double gameNow, double realNow, uint64_t frame);
    // The owner is going away: drop everything it holds.
    void ForgetOwner(Component* owner);

private:
    struct DelayedCall {
        Component* owner;
        bool real;
        double due;
        uint64_t seq;
        std::function<void()> fn;
        std::string key;
        bool dead = false;
    };
    struct Active {
        RoutineId id;
        Component* owner;
        Routine::Handle h;
        uint64_t frameSuspended;
        bool running = false;
        bool stopped = false;
    };
    void Resume(Active& a);
    void Compact();

    std::vector<DelayedCall> delays_;
    std::vector<Active> routines_;
    uint64_t seq_ = 0;
    RoutineId nextId_ = 1;
    uint64_t frame_ = 0;
};

} // namespace cv
