// The worker's two deliveries keep one contract: the same work runs at the same Advance, in the same order.
// Timers (the browser build's, where there are no threads) run it on the thread that calls Advance.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "kits/adnetwork/SdkWorker.h"

namespace kits {
namespace {

using Delivery = SdkWorker::Delivery;

// Holds no state of its own; the parameter makes every TEST_P below run once for each delivery.
class SdkWorkerDelivery : public ::testing::TestWithParam<Delivery> {};

// Covers ordering by due time, ties in schedule order and work that schedules more work. The
// chained pieces are due at 0.3 and 0.3 + 0.5 = 0.8, so the first runs within the same Advance and
// the second only at the last one.
TEST_P(SdkWorkerDelivery, RunsTheDueWorkInOrderAtTheAdvanceThatReachesIt) {
    SdkWorker worker(GetParam());
    std::vector<std::string> ran;
    worker.Schedule(0.5, [&] { ran.push_back("0.5"); });
    worker.Schedule(0.1, [&] { ran.push_back("0.1"); });
    worker.Schedule(0.1, [&] { ran.push_back("0.1 second"); });
    worker.Schedule(0.3, [&] {
        ran.push_back("0.3");
        worker.Schedule(worker.Now(), [&] { ran.push_back("chained now"); });
        worker.Schedule(worker.Now() + 0.5, [&] { ran.push_back("chained later"); });
    });
    EXPECT_TRUE(ran.empty()) << "work waits for an Advance";
    worker.Advance(0.29);
    EXPECT_EQ(ran, (std::vector<std::string>{"0.1", "0.1 second"}));
    worker.Advance(0.3);
    EXPECT_EQ(ran, (std::vector<std::string>{"0.1", "0.1 second", "0.3", "chained now"}));
    // 0.79 passes 0.5 but stops just short of the chained work at 0.8.
    worker.Advance(0.79);
    EXPECT_EQ(ran, (std::vector<std::string>{"0.1", "0.1 second", "0.3", "chained now", "0.5"}));
    worker.Advance(0.8);
    EXPECT_EQ(ran,
              (std::vector<std::string>{"0.1", "0.1 second", "0.3", "chained now", "0.5", "chained later"}));
}

TEST_P(SdkWorkerDelivery, ADueTimeIsReachedOnTheFrameWhoseSumReachesIt) {
    SdkWorker worker(GetParam());
    int fired = -1, frame = 0;
    // Reads `frame` by reference when it runs, which is why the counter is declared outside the
    // loop. The increment comes after the loop body, so `fired` gets the number of the frame whose
    // Advance delivered the work.
    worker.Schedule(0.3, [&] { fired = frame; });
    double t = 0;
    for (frame = 1; frame <= 30 && fired < 0; ++frame) {
        t += 1.0 / 60;
        worker.Advance(t);
    }
    EXPECT_EQ(fired, 18);
}

// Work that moves the clock does not run what that makes due inside itself: it runs after it, in the same
// outer Advance, as the worker thread finishes one piece before it takes the next.
TEST_P(SdkWorkerDelivery, AnAdvanceFromInsideWorkRunsNothingInsideThatWork) {
    SdkWorker worker(GetParam());
    std::vector<std::string> ran;
    worker.Schedule(1.0, [&] {
        ran.push_back("outer");
        // True for timers as well, although the work then runs on the thread that called Advance:
        // it tells whether work is being delivered, not just which thread this is.
        EXPECT_TRUE(worker.OnWorkerThread());
        worker.Schedule(1.5, [&] { ran.push_back("inner"); });
        worker.Schedule(2.5, [&] { ran.push_back("later"); });
        // Moves the clock past "inner" at 1.5 but not "later" at 2.5. "inner" must wait until this
        // work has returned, hence "outer done" comes before it in the list.
        worker.Advance(2.0);
        ran.push_back("outer done");
    });
    worker.Advance(1.0);
    EXPECT_EQ(ran, (std::vector<std::string>{"outer", "outer done", "inner"}));
    EXPECT_DOUBLE_EQ(worker.Now(), 2.0);
    // Outside delivered work the answer is false again, under both deliveries.
    EXPECT_FALSE(worker.OnWorkerThread());
}

TEST_P(SdkWorkerDelivery, StopFromInsideWorkDropsTheRest) {
    SdkWorker worker(GetParam());
    std::vector<std::string> ran;
    worker.Schedule(1.0, [&] {
        ran.push_back("first");
        worker.Stop();
    });
    // Due at the same time as the work that stops the worker and queued before the stop, yet it
    // must be dropped.
    worker.Schedule(1.0, [&] { ran.push_back("second"); });
    worker.Advance(1.0);
    worker.Schedule(1.0, [&] { ran.push_back("after stop"); });
    worker.Advance(5.0);
    EXPECT_EQ(ran, (std::vector<std::string>{"first"}));
}

INSTANTIATE_TEST_SUITE_P(BothDeliveries, SdkWorkerDelivery,
                         ::testing::Values(Delivery::Thread, Delivery::Timers), [](const auto& info) {
                             // gtest appends this to the test names, so a failure shows which
                             // delivery broke; such suffixes may hold only letters, digits and
                             // underscores.
                             return info.param == Delivery::Thread ? "Thread" : "Timers";
                         });

TEST(SdkWorkerTimers, RunOnTheThreadThatAdvancesNeverInsideSchedule) {
    SdkWorker worker(Delivery::Timers);
    EXPECT_EQ(worker.ThreadId(), std::this_thread::get_id());
    std::thread::id ranOn;
    worker.Schedule(0.0, [&] { ranOn = std::this_thread::get_id(); });
    EXPECT_EQ(ranOn, std::thread::id()) << "work due at once still waits for the next Advance";
    // The time need not move forward: advancing to 0.0 is enough to deliver work due at 0.0.
    worker.Advance(0.0);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

// The default is shared by the whole process, so the test saves it and puts it back; otherwise
// workers made by later tests would change delivery.
TEST(SdkWorkerTimers, TheDefaultDeliveryAppliesToWorkersMadeAfterTheChange) {
    const Delivery before = SdkWorker::DefaultDelivery();
    EXPECT_EQ(before, Delivery::Thread) << "the desktop build delivers on a thread";
    SdkWorker threaded;
    SdkWorker::SetDefaultDelivery(Delivery::Timers);
    SdkWorker timed;
    // Restored before the checks, which also shows that a worker keeps the delivery it was made
    // with: `timed` still reports Timers afterwards.
    SdkWorker::SetDefaultDelivery(before);
    EXPECT_EQ(threaded.GetDelivery(), Delivery::Thread);
    EXPECT_NE(threaded.ThreadId(), std::this_thread::get_id());
    EXPECT_EQ(timed.GetDelivery(), Delivery::Timers);
}

} // namespace
} // namespace kits
