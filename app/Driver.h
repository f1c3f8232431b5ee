#pragma once
// `cashvan drive`: reads commands on standard input, answers one JSON line each on standard output.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/PathResolver.h"
#include "engine/core/Engine.h"

namespace cv {

struct DriverOptions {
    std::string dataDir; // empty: a fresh temporary directory, removed at exit
    int fps = 60;
    uint64_t seed = 0;
    std::string settingsFile;
};

class Driver {
public:
    explicit Driver(DriverOptions opts);
    ~Driver();
    // One command line in, one answer line out (empty for blank and comment lines).
    std::string Handle(const std::string& line);
    bool Finished() const { return finished_; }
    Engine& GetEngine() { return *engine_; }
    int Run(std::istream& in, std::ostream& out);

    // Splits on blanks outside quotes and brackets.
    static std::vector<std::string> Tokenize(const std::string& line);

private:
    nlohmann::json Dispatch(const std::vector<std::string>& words, const std::string& rest);
    nlohmann::json FrameAnswer() const;
    void RunFrames(std::int64_t n);
    Value ParseArg(const std::string& text);

    DriverOptions opts_;
    std::string dataDir_;
    bool ownsDataDir_ = false;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<PathResolver> paths_;
    bool finished_ = false;
};

} // namespace cv
