/*
 * Creates a uniquely named folder in the temporary folder, keeps its lock as a member and deletes
 * the folder in the destructor. On request the constructor first sweeps folders with the same
 * prefix, taking each one's lock before removing it. If mkdtemp fails the path stays empty; if the
 * rename fails the hidden name is kept.
 */
#include "app/ScratchDir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <vector>

namespace cv {

namespace fs = std::filesystem;

namespace {
fs::path TempFolder() {
    std::error_code ec;
    fs::path t = fs::temp_directory_path(ec);
    return ec ? fs::path("/tmp") : t;
}

bool OursAndReal(const fs::path& p) {
    struct stat st {};
    // lstat does not follow links, so a symbolic link to a directory is refused here.
    return ::lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}
} // namespace

ScratchDir::ScratchDir(const std::string& prefix, Stale stale) {
    const fs::path temp = TempFolder();
    if (stale == ClearStale) ClearStaleFolders(temp, prefix);
    // Made under a hidden name, locked, then renamed: a folder is never seen by its final name unlocked.
    std::string tmpl = (temp / ("." + prefix + "-XXXXXX")).string();
    if (!mkdtemp(tmpl.data())) return;
    std::string why;
    lock_.Acquire(tmpl, why);
    const fs::path hidden(tmpl);
    const fs::path final = temp / hidden.filename().string().substr(1);
    std::error_code ec;
    fs::rename(hidden, final, ec);
    path_ = ec ? hidden.string() : final.string();
}

ScratchDir::~ScratchDir() {
    if (path_.empty()) return;
    std::error_code ec;
    fs::remove_all(path_, ec);
    lock_.Release();
}

int ScratchDir::ClearStaleFolders(const fs::path& temp, const std::string& prefix) {
    std::error_code ec;
    // Collected first, so nothing is deleted while the directory is still being iterated.
    std::vector<fs::path> candidates;
    for (fs::directory_iterator it(temp, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Seven is the dash plus mkdtemp's six characters: prefix "run" matches "run-a1B2c3" but
        // not "run-web-a1B2c3".
        if (name.size() == prefix.size() + 7 && name.rfind(prefix + "-", 0) == 0)
            candidates.push_back(it->path());
    }
    int removed = 0;
    for (const fs::path& dir : candidates) {
        if (!OursAndReal(dir) || !fs::is_regular_file(dir / DataDirLock::kFileName, ec)) continue;
        DataDirLock lock;
        std::string why;
        if (lock.Acquire(dir, why) != DataDirLock::Result::Held) continue; // in use, or not ours to judge
        fs::remove_all(dir, ec);
        removed += ec ? 0 : 1;
    }
    return removed;
}

} // namespace cv
