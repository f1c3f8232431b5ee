/*
 * Checks the two pieces that carry SDK callbacks: a worker that runs scheduled work as its clock
 * is advanced, and a queue that brings calls back to the main thread. Work given to the worker
 * waits for an Advance that reaches its due time, and Advance returns once that work is done, so
 * the tests read the results without locks. Calls posted to the queue from any thread wait until
 * Drain runs them on the draining thread.
 */
#include "kits/adnetwork/SdkWorker.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "kits/adnetwork/MainThreadQueue.h"

namespace kits {
namespace {

TEST(SdkWorker, RunsExactlyTheWorkDueByEachAdvance) {
    SdkWorker worker;
    std::vector<std::string> ran; // written on the worker, read after Advance returns
    // Scheduled out of order on purpose: the worker must go by due time, not by order of arrival.
    worker.Schedule(0.5, [&] { ran.push_back("0.5"); });
    worker.Schedule(0.1, [&] { ran.push_back("0.1"); });
    worker.Schedule(0.3, [&] { ran.push_back("0.3"); });

    EXPECT_TRUE(ran.empty()) << "work must wait for an Advance";
    worker.Advance(0.29);
    EXPECT_EQ(ran, (std::vector<std::string>{"0.1"}));
    // Work due exactly at the new time counts as reached; 0.29 was just short of it.
    worker.Advance(0.3);
    EXPECT_EQ(ran, (std::vector<std::string>{"0.1", "0.3"}));
    worker.Advance(10);
    EXPECT_EQ(ran, (std::vector<std::string>{"0.1", "0.3", "0.5"}));
}

TEST(SdkWorker, FrameSumsReachADueTimeOnTheExpectedFrame) {
    // 18 frames at 60 fps add up to 0.3 only up to rounding; the work still runs on the 18th frame.
    SdkWorker worker;
    int firedOnFrame = -1;
    // The work can't tell which frame it is in, so it only sets 0 as a mark. The loop turns the
    // mark into the frame number after Advance returns, and the changed value also ends the loop.
    worker.Schedule(0.3, [&] { firedOnFrame = 0; });
    double t = 0;
    for (int frame = 1; frame <= 30 && firedOnFrame < 0; ++frame) {
        t += 1.0 / 60;
        worker.Advance(t);
        if (firedOnFrame == 0) firedOnFrame = frame;
    }
    // 18 / 60 is 0.3, but the summed time may land a hair below it. Without some tolerance in the
    // due check the work would slip to frame 19.
    EXPECT_EQ(firedOnFrame, 18);
}

TEST(SdkWorker, RunsOnItsOwnThreadInScheduleOrderForEqualTimes) {
    SdkWorker worker;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    // Each closure copies `i` but shares the vectors, which only the worker touches until Advance
    // returns.
    for (int i = 0; i < 5; ++i)
        worker.Schedule(1.0, [&, i] {
            order.push_back(i);
            threads.push_back(std::this_thread::get_id());
        });
    worker.Advance(1.0);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    for (auto id : threads) {
        EXPECT_NE(id, std::this_thread::get_id());
        EXPECT_EQ(id, worker.ThreadId());
    }
}

TEST(SdkWorker, WorkScheduledByWorkRunsInTheSameAdvanceOnlyWhenDue) {
    SdkWorker worker;
    std::vector<std::string> ran;
    worker.Schedule(1.0, [&] {
        ran.push_back("first");
        worker.Schedule(worker.Now(), [&] { ran.push_back("chained now"); });
        worker.Schedule(worker.Now() + 0.5, [&] { ran.push_back("chained later"); });
    });
    // Inside delivered work the clock reads the time being advanced to.
    worker.Advance(1.0);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "chained now"}));
    // 1.49 is just short of the chained work's due time, 1.0 + 0.5 = 1.5.
    worker.Advance(1.49);
    EXPECT_EQ(ran.size(), 2u);
    worker.Advance(1.5);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "chained now", "chained later"}));
}

TEST(SdkWorker, ClockNeverGoesBackAndStopDropsPendingWork) {
    SdkWorker worker;
    worker.Advance(2.0);
    worker.Advance(1.0);
    EXPECT_DOUBLE_EQ(worker.Now(), 2.0);

    bool ran = false;
    worker.Schedule(3.0, [&] { ran = true; });
    worker.Stop();
    // Already due when scheduled, yet dropped: after Stop nothing new is accepted either.
    worker.Schedule(0.0, [&] { ran = true; });
    worker.Advance(5.0); // returns at once after Stop
    EXPECT_FALSE(ran);
}

TEST(SdkWorker, AdvanceFromTheWorkerOnlyMovesTheClock) {
    SdkWorker worker;
    bool inner = false;
    worker.Schedule(1.0, [&] {
        worker.Advance(2.0); // must not wait for itself
        worker.Schedule(2.0, [&] { inner = true; });
    });
    worker.Advance(1.0);
    // The outer Advance asked for 1.0 but must not pull the clock back from the 2.0 set inside the
    // work.
    EXPECT_DOUBLE_EQ(worker.Now(), 2.0);
    EXPECT_TRUE(inner) << "work due by the moved clock runs before the outer Advance returns";
}

TEST(MainThreadQueue, DrainRunsPostsFromOtherThreadsInOrderAndDefersPostsMadeWhileDraining) {
    MainThreadQueue queue;
    std::vector<int> ran;
    std::thread poster([&] {
        for (int i = 0; i < 3; ++i)
            queue.Post([&ran, i] { ran.push_back(i); });
    });
    poster.join();
    // Posted after the join, so its place behind the other three is certain. Its inner post
    // arrives during the drain.
    queue.Post([&] { queue.Post([&] { ran.push_back(99); }); });

    // Four calls ran, and the one posted meanwhile is left for the next Drain. A call that keeps
    // reposting itself therefore can't hold a drain forever.
    EXPECT_EQ(queue.Drain(), 4u);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(queue.Pending(), 1u);
    EXPECT_EQ(queue.Drain(), 1u);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 99}));
}

TEST(MainThreadQueue, BindPostsTheCallWithCopiedArguments) {
    MainThreadQueue queue;
    std::string got;
    std::thread::id ranOn;
    auto bound = queue.Bind(std::function<void(const std::string&, int)>([&](const std::string& s, int n) {
        got = s + std::to_string(n);
        ranOn = std::this_thread::get_id();
    }));
    std::thread caller([&] {
        std::string temporary = "left";
        bound(temporary, 4);
        temporary = "changed"; // the posted call holds its own copy
    });
    caller.join();
    // The caller thread has finished, so an empty string shows that calling `bound` only posted
    // the call and did not run it there.
    EXPECT_TRUE(got.empty());
    queue.Drain();
    EXPECT_EQ(got, "left4");
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

} // namespace
} // namespace kits
