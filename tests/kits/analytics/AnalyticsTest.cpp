/*
 * Runs the analytics SDK with a real events file in a temporary folder and checks its dependency
 * check, event log and file. The fixture plays the app's frame loop: it advances the SDK's clock,
 * which completes checks on the worker thread, then drains the main-thread queue, where wrapped
 * continuations run. Logged events are recorded in memory and appended to the file as one JSON
 * object per line. Both happen only while collection is on, and collection starts off unless the
 * options turn it on.
 */
#include "kits/analytics/Analytics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace kits {
namespace {

namespace fs = std::filesystem;

class AnalyticsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Takes the run's seed and the test's name into the folder name, so that tests don't share
        // an events file.
        dir = fs::temp_directory_path() /
              ("cashvan-analytics-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An aborted run may have left the same folder behind, and since the file is appended to,
        // old lines would spoil the counts.
        fs::remove_all(dir);
        fs::create_directories(dir);
        Make();
    }
    void TearDown() override {
        // The SDK goes first, so nothing is using the events file when the folder is removed.
        analytics.reset();
        fs::remove_all(dir);
    }
    void Make(AnalyticsOptions options = {}) {
        // Needed although the assignment below would also free the old SDK: that would happen only
        // after the new one was built, so two would exist at once and the old one's teardown would
        // run last.
        analytics.reset();
        // Fills in the default path only when none is given, so a test can point the SDK at a path
        // of its own.
        if (options.eventsFile.empty()) options.eventsFile = (dir / "analytics.jsonl").string();
        analytics = std::make_unique<Analytics>(queue, options);
    }
    // One frame as the app runs it: advance the SDKs, then drain the main-thread queue.
    void Run(double seconds) {
        // Rounds to whole frames: 0.15 s gives 9 and 0.05 s gives 3, even if the product lands
        // slightly below the whole number.
        const int frames = static_cast<int>(seconds * 60 + 0.5);
        for (int i = 0; i < frames; ++i) {
            ++frame;
            // Time is computed from the frame count instead of being summed up, so rounding errors
            // don't build up and frame 30 is exactly 0.5.
            analytics->Advance(frame / 60.0);
            queue.Drain();
        }
    }
    // Always reads the default file, even if Make was given another path. A line that isn't
    // complete JSON makes parse throw, which fails the test.
    std::vector<nlohmann::json> FileLines() {
        std::vector<nlohmann::json> lines;
        std::ifstream in(dir / "analytics.jsonl");
        for (std::string line; std::getline(in, line);)
            lines.push_back(nlohmann::json::parse(line));
        return lines;
    }

    fs::path dir;
    // Counts on over every Run and is not reset by Make.
    long frame = 0;
    // Declared before the SDK so that it is destroyed after it; the SDK posts continuations to
    // this queue.
    MainThreadQueue queue;
    std::unique_ptr<Analytics> analytics;
};

TEST_F(AnalyticsTest, TheCheckCompletesAvailableAfterItsDelayOnTheWorker) {
    std::optional<DependencyStatus> status;
    std::thread::id thread;
    analytics->CheckAndFixDependencies([&](DependencyStatus s) {
        status = s;
        thread = std::this_thread::get_id();
    });
    EXPECT_FALSE(status) << "never inside the call";
    // 9 frames reach 0.15 s and the next 3 reach 0.20 s, so the check's delay lies between the
    // two.
    Run(0.15);
    EXPECT_FALSE(status);
    Run(0.05);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, DependencyStatus::Available);
    EXPECT_EQ(thread, analytics->WorkerThreadId());
    EXPECT_NE(thread, std::this_thread::get_id());
}

TEST_F(AnalyticsTest, ContinueOnMainThreadRunsTheContinuationInTheAppsDrain) {
    std::optional<DependencyStatus> status;
    std::thread::id thread;
    analytics->CheckAndFixDependencies(analytics->ContinueOnMainThread([&](DependencyStatus s) {
        status = s;
        thread = std::this_thread::get_id();
    }));
    for (int i = 1; i <= 12; ++i)
        analytics->Advance(i / 60.0); // the due time passes, but nothing drains the queue
    EXPECT_FALSE(status);
    // The worker has posted the continuation but not run it, which separates this path from the
    // plain callback in the test above.
    EXPECT_EQ(queue.Pending(), 1u);
    queue.Drain();
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, DependencyStatus::Available);
    EXPECT_EQ(thread, std::this_thread::get_id());
}

TEST_F(AnalyticsTest, SimResultDecidesThePendingOrNextCheckOnce) {
    std::vector<DependencyStatus> results;
    // Wrapped for the main thread, so `results` is touched only by the test's thread, during the
    // drain inside Run. One wrapped callback can serve several checks.
    auto record = analytics->ContinueOnMainThread([&](DependencyStatus s) { results.push_back(s); });

    analytics->SimResult(false); // before any check: applies to the next one
    analytics->CheckAndFixDependencies(record);
    Run(0.3);
    analytics->CheckAndFixDependencies(record);
    // Stops before the check is due, so the result set next applies to a check already under way.
    // The remaining 0.2 s completes it.
    Run(0.1);
    analytics->SimResult(DependencyStatus::UnavailableUpdating); // while pending
    Run(0.2);
    analytics->CheckAndFixDependencies(record); // back to the default
    Run(0.3);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_NE(results[0], DependencyStatus::Available);
    EXPECT_NE(results[0], DependencyStatus::UnavailableOther) << "a failure must differ from an unset status";
    EXPECT_EQ(results[1], DependencyStatus::UnavailableUpdating);
    EXPECT_EQ(results[2], DependencyStatus::Available);
}

TEST_F(AnalyticsTest, EventsAreSentOnlyWhileCollectionIsOn) {
    analytics->LogEvent("before");
    EXPECT_FALSE(analytics->IsCollectionEnabled());
    analytics->SetAnalyticsCollectionEnabled(true);
    Run(0.5);
    analytics->LogEvent("kzt_level_0_completed");
    Run(1.0);
    analytics->LogEvent("kzt_level_3_failed");
    // Turning collection off stops later events but must not discard those already recorded.
    analytics->SetAnalyticsCollectionEnabled(false);
    analytics->LogEvent("after");

    EXPECT_EQ(analytics->TakeEvents(),
              (std::vector<std::string>{"kzt_level_0_completed", "kzt_level_3_failed"}));
    EXPECT_TRUE(analytics->TakeEvents().empty()) << "a take clears the list";
    const auto lines = FileLines();
    ASSERT_EQ(lines.size(), 2u);
    // Compares the whole object, so a line holds just these two keys. The time is the SDK clock at
    // the moment of logging, here 30 / 60.
    EXPECT_EQ(lines[0], (nlohmann::json{{"time", 0.5}, {"name", "kzt_level_0_completed"}}));
    EXPECT_EQ(lines[1]["name"], "kzt_level_3_failed");
    EXPECT_DOUBLE_EQ(lines[1]["time"].get<double>(), 1.5);
    EXPECT_EQ(analytics->FileError(), std::nullopt);
}

TEST_F(AnalyticsTest, TheEventsFileIsAppendedAcrossRuns) {
    analytics->SetAnalyticsCollectionEnabled(true);
    analytics->LogEvent("first run");
    // Replaces the SDK on the same folder, as a second run of the app would. The new one starts
    // with collection off, so it has to be switched on again.
    Make();
    analytics->SetAnalyticsCollectionEnabled(true);
    analytics->LogEvent("second run");
    const auto lines = FileLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["name"], "first run");
    EXPECT_EQ(lines[1]["name"], "second run");
}

TEST_F(AnalyticsTest, AnUnwritableFileIsReportedAndEventsAreStillRecorded) {
    AnalyticsOptions options;
    // The parent folder is never created, so the file can't be opened.
    options.eventsFile = (dir / "missing-folder" / "analytics.jsonl").string();
    options.collectionEnabled = true;
    Make(options);
    analytics->LogEvent("e");
    EXPECT_EQ(analytics->TakeEvents(), (std::vector<std::string>{"e"}));
    ASSERT_TRUE(analytics->FileError());
    // The error must name the path, so that a reader can tell which file failed.
    EXPECT_NE(analytics->FileError()->find("missing-folder"), std::string::npos);
}

TEST_F(AnalyticsTest, EventsFromManyThreadsAreEachWrittenAsOneLine) {
    analytics->SetAnalyticsCollectionEnabled(true);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i)
                analytics->LogEvent("t" + std::to_string(t) + "_" + std::to_string(i));
        });
    for (auto& th : threads)
        th.join();
    // 4 threads with 25 events each make 100; a lost or doubled event would change the count.
    EXPECT_EQ(analytics->TakeEvents().size(), 100u);
    EXPECT_EQ(FileLines().size(), 100u); // each line parses on its own
}

TEST_F(AnalyticsTest, InstanceIsTheLiveSdk) {
    // The SDK registers itself while it lives and clears the pointer when destroyed, so callers of
    // Instance have to allow for null.
    EXPECT_EQ(Analytics::Instance(), analytics.get());
    analytics.reset();
    EXPECT_EQ(Analytics::Instance(), nullptr);
}

// Spells out each name by hand, so that renaming an enumerator can't silently change the text;
// note the small r in UnavailableUpdaterequired.
TEST(DependencyStatus, NamesAreTheEnumeratorNames) {
    const std::pair<DependencyStatus, const char*> cases[] = {
        {DependencyStatus::Available, "Available"},
        {DependencyStatus::UnavailableDisabled, "UnavailableDisabled"},
        {DependencyStatus::UnavailableInvalid, "UnavailableInvalid"},
        {DependencyStatus::UnavailableMissing, "UnavailableMissing"},
        {DependencyStatus::UnavailablePermission, "UnavailablePermission"},
        {DependencyStatus::UnavailableUpdating, "UnavailableUpdating"},
        {DependencyStatus::UnavailableUpdaterequired, "UnavailableUpdaterequired"},
        {DependencyStatus::UnavailableOther, "UnavailableOther"},
    };
    for (const auto& [status, name] : cases)
        EXPECT_EQ(DependencyStatusName(status), name);
}

} // namespace
} // namespace kits
