#pragma once
// One game per data directory: a lock file in it, held with flock for as long as the object lives. The
// kernel lets go of it when the process ends in any way, a crash or kill -9 included, so a lock is never
// left behind.
#include <filesystem>
#include <string>

namespace cv {

class DataDirLock {
  public:
    static constexpr const char* kFileName = "cashvan.lock";

    enum class Result {
        Held,       // this process holds the directory
        Taken,      // another process holds it
        Unlockable, // no lock file can be made there (a read-only folder): nothing can be written there
                    // either
    };

    DataDirLock() = default;
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    // Creates the directory if need be and tries to take its lock without waiting. `why` explains anything
    // but Held: who holds it, or why no lock file could be made.
    Result Acquire(const std::filesystem::path& dir, std::string& why);
    void Release();
    bool Held() const { return fd_ >= 0; }

    // Takes the lock or throws std::runtime_error with one sentence for the player. A folder that cannot hold
    // a lock file is used without one: the returned line, for the log, says so (empty when the lock is held).
    static std::string AcquireOrThrow(DataDirLock& lock, const std::filesystem::path& dir);

  private:
    int fd_ = -1;
};

} // namespace cv
