#pragma once
// The game's one debug log: spdlog to standard error and a file in the data directory, plus a buffer that the
// driver and tests read.
#include <fmt/format.h>

#include <string>
#include <vector>

namespace cv {

struct LogLine {
    bool error = false;
    std::string text;
};

class Log {
public:
    // Opens the file sink in dataDir (empty: none); stderrLevelInfo false keeps standard error to errors only.
    static void Configure(const std::string& dataDir, bool stderrInfo);
    static void Info(const std::string& text);
    static void Error(const std::string& text);
    template <class... A>
    static void Infof(fmt::format_string<A...> f, A&&... a) {
        Info(fmt::format(f, std::forward<A>(a)...));
    }
    template <class... A>
    static void Errorf(fmt::format_string<A...> f, A&&... a) {
        Error(fmt::format(f, std::forward<A>(a)...));
    }
    // Lines since the last take (bounded buffer).
    static std::vector<LogLine> Take();
    static void Clear();
    static void Shutdown();
};

} // namespace cv
