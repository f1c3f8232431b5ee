#pragma once
// A data directory of one run's own in the temporary folder, removed when the run ends: a fresh installation
// for `cashvan drive`, a throw-away save for the demo modes. It holds its own lock file from before it takes
// its final name, so a folder of that name whose lock is free was left by a run that was killed; those are
// cleared when a new one is made.
#include <filesystem>
#include <string>

#include "engine/store/DataDirLock.h"

namespace cv {

class ScratchDir {
  public:
    enum Stale { KeepStale, ClearStale };

    // `prefix` names the kind of run ("cashvan-drive"); the folder is PREFIX-XXXXXX in the temporary folder.
    ScratchDir(const std::string& prefix, Stale stale);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // Empty when no folder could be made.
    const std::string& Path() const { return path_; }

    // Removes the PREFIX-* folders in `temp` that are this user's and whose lock can be taken; folders
    // without a lock file (made by an older build, which may still be running) are left alone. Returns how
    // many it removed.
    static int ClearStaleFolders(const std::filesystem::path& temp, const std::string& prefix);

  private:
    std::string path_;
    DataDirLock lock_;
};

} // namespace cv
