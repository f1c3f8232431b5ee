#pragma once
// An in-process `cashvan drive` session for end-to-end tests: the same driver and frame loop as the binary.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "app/Driver.h"

namespace cv::testing {

class DriveSession {
public:
    explicit DriveSession(DriverOptions o = {}) : driver_(std::move(o)) {}
    // The whole answer object.
    nlohmann::json Raw(const std::string& line) { return nlohmann::json::parse(driver_.Handle(line)); }
    // The value of an answer that must be ok; records a test failure otherwise.
    nlohmann::json operator()(const std::string& line) {
        auto a = Raw(line);
        EXPECT_TRUE(a.value("ok", false)) << line << " -> " << a.dump();
        return a.contains("value") ? a["value"] : nlohmann::json();
    }
    // The error sentence of an answer that must fail.
    std::string Error(const std::string& line) {
        auto a = Raw(line);
        EXPECT_FALSE(a.value("ok", true)) << line << " -> " << a.dump();
        return a.value("error", "");
    }
    Driver& driver() { return driver_; }
    Engine& engine() { return driver_.GetEngine(); }

private:
    Driver driver_;
};

} // namespace cv::testing
