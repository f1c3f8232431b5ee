#pragma once
// Helpers for driving the ad layer end to end: a start-up that parks in the start-up scene with the ad
// service ready, and filters over the `ads` call records.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/DriveSession.h"

namespace cv::testing {

// Launches with consent stored, keeps the start-up canvas from moving on to the menu (so no app-open ad is
// asked for) and runs until the start-up loads are done. `beforeStart` runs right after `start`, before any
// frame, while the SDK start is still pending: the place to change ids and fill rules.
template <class F> inline void StartReady(DriveSession& d, F beforeStart) {
    d("setpref isUserConsent int 1");
    d("start");
    d("set /StartupCanvas.active false");
    beforeStart();
    auto r = d("until AdsManagerWrapper.InitSucceded == true 5");
    ASSERT_TRUE(r.value("met", false)) << "the ad service never became ready";
}
inline void StartReady(DriveSession& d) {
    StartReady(d, [] {});
}

// The records of one kind of call ("load", "show", "banner_create", ...), optionally of one ad kind.
inline std::vector<nlohmann::json> CallsOf(const nlohmann::json& calls, const std::string& call,
                                           const std::string& kind = "") {
    std::vector<nlohmann::json> out;
    for (const auto& c : calls)
        if (c.value("call", "") == call && (kind.empty() || c.value("kind", "") == kind)) out.push_back(c);
    return out;
}

// The ad-unit ids of the loads (or shows) of one kind, in order.
inline std::vector<std::string> IdsOf(const nlohmann::json& calls, const std::string& call,
                                      const std::string& kind) {
    std::vector<std::string> ids;
    for (const auto& c : CallsOf(calls, call, kind))
        ids.push_back(c.value("id", ""));
    return ids;
}

// Log lines (of either level) whose text is exactly `text`.
inline int CountLog(const nlohmann::json& log, const std::string& text) {
    int n = 0;
    for (const auto& l : log)
        if (l.value("text", "") == text) ++n;
    return n;
}

} // namespace cv::testing
