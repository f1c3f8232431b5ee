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
#include "engine/store/DataDirLock.h"

namespace cv {

class ScratchDir;

struct DriverOptions {
    std::string dataDir; // empty: a fresh temporary directory, removed at exit
    int fps = 60;
    uint64_t seed = 0;
    std::string settingsFile;
};

class Driver {
  public:
    // The most frames one `frames`, `seconds` or `until` may run (4.6 hours of game at 60 fps).
    static constexpr std::int64_t kMaxWaitFrames = 1000000;

    // Throws std::runtime_error when the data directory is in use by another copy of the game.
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
    nlohmann::json Dispatch(const std::vector<std::string>& words);
    nlohmann::json FrameAnswer() const;
    void RunFrames(std::int64_t n);
    Value ParseArg(const std::string& text);

    DriverOptions opts_;
    std::string dataDir_;
    DataDirLock lock_;                    // a data directory of the caller's
    std::unique_ptr<ScratchDir> scratch_; // or a folder of the session's own
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<PathResolver> paths_;
    bool finished_ = false;
};

} // namespace cv
