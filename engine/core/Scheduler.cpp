/*
 * Keeps delayed calls and suspended coroutines in two lists and advances both once per Run. Run
 * first fires the delays that are due, then resumes the routines whose wait is over, and last lets
 * Compact erase dead entries. Cancelling or stopping only marks entries, so the lists never shrink
 * while they are being walked. Callbacks and routines may call back in and make the lists grow, so
 * entries are found again by id after foreign code has run.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>

namespace cv {

Scheduler::~Scheduler() {
    for (auto& a : routines_)
        if (a.h) a.h.destroy();
}

void Scheduler::Delay(Component* owner, double seconds, std::function<void()> fn, std::string key) {
    delays_.push_back({owner, false, GameClockNow() + seconds, seq_++, std::move(fn), std::move(key)});
}

void Scheduler::DelayRealtime(Component* owner, double seconds, std::function<void()> fn, std::string key) {
    delays_.push_back({owner, true, RealClockNow() + seconds, seq_++, std::move(fn), std::move(key)});
}

void Scheduler::CancelDelays(Component* owner, const std::string& key) {
    // An empty key matches every delay of this owner. Entries are only marked here; Compact
    // removes them at the end of Run.
    for (auto& d : delays_)
        if (d.owner == owner && (key.empty() || d.key == key)) d.dead = true;
}

RoutineId Scheduler::Start(Component* owner, Routine r) {
    // The scheduler owns the coroutine frame from here on and must destroy it. Ids start at 1, so
    // 0 can stand for no routine.
    Routine::Handle h = r.Release();
    if (!h) return 0;
    RoutineId id = nextId_++;
    routines_.push_back({id, owner, h, frame_});
    // Resume by id: the vector may grow while the routine runs.
    size_t idx = routines_.size() - 1;
    Resume(routines_[idx]);
    for (auto& a : routines_)
        if (a.id == id) return a.h ? id : 0;
    return 0;
}

void Scheduler::Resume(Active& a) {
    RoutineId id = a.id;
    // While this is set, Stop and StopAll only mark the entry: destroying a coroutine that is
    // executing is undefined. The frame is destroyed below, once control is back.
    a.running = true;
    a.h.resume();
    // The vector may have grown during the resume; find the entry again.
    for (auto& b : routines_) {
        if (b.id != id) continue;
        b.running = false;
        // Run skips entries suspended in the current frame, so a routine is resumed at most once
        // per frame.
        b.frameSuspended = frame_;
        if (b.stopped || b.h.done()) {
            b.h.destroy();
            b.h = {};
            b.stopped = true;
        }
        break;
    }
}

void Scheduler::Stop(RoutineId id) {
    for (auto& a : routines_) {
        if (a.id != id || a.stopped) continue;
        a.stopped = true;
        if (!a.running && a.h) {
            a.h.destroy();
            a.h = {};
        }
    }
}

void Scheduler::StopAll(Component* owner) {
    for (auto& a : routines_) {
        if (a.owner != owner || a.stopped) continue;
        a.stopped = true;
        if (!a.running && a.h) {
            a.h.destroy();
            a.h = {};
        }
    }
}

bool Scheduler::IsRunning(RoutineId id) const {
    for (auto& a : routines_)
        if (a.id == id) return !a.stopped && a.h;
    return false;
}

size_t Scheduler::RoutineCount() const {
    size_t n = 0;
    for (auto& a : routines_)
        if (!a.stopped && a.h) ++n;
    return n;
}

void Scheduler::ForgetOwner(Component* owner) {
    StopAll(owner);
    CancelDelays(owner);
}

void Scheduler::Run(double gameNow, double realNow, uint64_t frame) {
    frame_ = frame;
    // Delayed calls due now, in the order they were made.
    std::vector<size_t> due;
    for (size_t i = 0; i < delays_.size(); ++i) {
        const auto& d = delays_[i];
        if (!d.dead && d.due <= (d.real ? realNow : gameNow)) due.push_back(i);
    }
    // Earliest due first, ties by creation: of delays due at 5.2 and 5.1, the 5.1 one runs first
    // even if it was made second.
    std::sort(due.begin(), due.end(), [&](size_t a, size_t b) {
        return delays_[a].due != delays_[b].due ? delays_[a].due < delays_[b].due : delays_[a].seq < delays_[b].seq;
    });
    std::vector<std::function<void()>> fns;
    for (size_t i : due) {
        fns.push_back(std::move(delays_[i].fn));
        delays_[i].dead = true;
    }
    for (auto& f : fns)
        if (f) f();

    // Routines whose wait has elapsed; new ones started during this pass wait for the next frame.
    std::vector<RoutineId> ready;
    for (auto& a : routines_) {
        if (a.stopped || !a.h || a.running || a.frameSuspended >= frame) continue;
        auto& p = a.h.promise();
        // Frame and None waits go on at the next frame. A timed wait due at 10.5 stays at 10.49
        // and resumes at 10.52.
        bool go = p.clock == WaitClock::Frame || p.clock == WaitClock::None ||
                  (p.clock == WaitClock::Game && gameNow >= p.due) || (p.clock == WaitClock::Real && realNow >= p.due);
        if (go) ready.push_back(a.id);
    }
    // Each id is looked up afresh, as a routine resumed earlier in this loop may have stopped this
    // one or moved the vector.
    for (RoutineId id : ready) {
        for (auto& a : routines_) {
            if (a.id != id) continue;
            if (!a.stopped && a.h) Resume(a);
            break;
        }
    }
    Compact();
}

void Scheduler::Compact() {
    delays_.erase(std::remove_if(delays_.begin(), delays_.end(), [](const DelayedCall& d) { return d.dead; }),
                  delays_.end());
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](const Active& a) { return !a.running && (a.stopped || !a.h); }),
                    routines_.end());
}

} // namespace cv
