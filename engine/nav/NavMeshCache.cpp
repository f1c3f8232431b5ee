/*
 * Keeps one blob of bytes per key in a directory and hands it back only while everything recorded
 * around it still matches. Store writes a magic, a format version, the build name, the key, the
 * data size, a checksum and then the data. Fetch reads the same fields in the same order through
 * Reader, so a change to one side needs the same change on the other and a new kFileVersion. No
 * file contents stay in memory between calls.
 */
#include "engine/nav/NavMeshCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/core/BuildId.h"
#include "engine/core/Log.h"

namespace cv {

namespace {
constexpr char kMagic[8] = {'C', 'V', 'N', 'A', 'V', 'M', 'S', 'H'};
constexpr uint32_t kFileVersion = 2;
constexpr uint64_t kMaxData = 256ull << 20; // no single tile is anywhere near this; guards a garbled size
constexpr uint32_t kMaxText = 4096;         // the key and the build name

// Store and Fetch must compute the same value: a change to either constant makes files already on
// disk fail as damaged. Each byte is mixed in before the multiplication, so the order of the bytes
// counts too.
uint64_t Checksum(const unsigned char* p, size_t n) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// Different keys can share a name: "a/b" and "a_b" both become "a_b". The full key stored inside
// the file is what tells them apart, in Fetch.
std::string SafeName(const std::string& key) {
    std::string out;
    for (char c : key) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '_';
        out += ok ? c : '_';
    }
    return out.empty() ? std::string("default") : out;
}

// Copies the raw bytes in the machine's own byte order, which Reader::Get reads back the same way.
template <class T> void Put(std::string& buf, T v) {
    buf.append(reinterpret_cast<const char*>(&v), sizeof v);
}
void PutText(std::string& buf, const std::string& s) {
    Put(buf, static_cast<uint32_t>(s.size()));
    buf += s;
}

// Reads the fields of a cache file in order; any read past the end fails the rest.
class Reader {
  public:
    explicit Reader(const std::vector<unsigned char>& b) : buf_(b) {}
    template <class T> bool Get(T& v) {
        // at_ never passes buf_.size(), so the subtraction cannot wrap; comparing at_ plus a
        // length read from the file would be harder to bound.
        if (buf_.size() - at_ < sizeof v) return false;
        std::memcpy(&v, buf_.data() + at_, sizeof v);
        at_ += sizeof v;
        return true;
    }
    bool Text(std::string& s) {
        uint32_t n = 0;
        if (!Get(n) || n > kMaxText || buf_.size() - at_ < n) return false;
        s.assign(reinterpret_cast<const char*>(buf_.data() + at_), n);
        at_ += n;
        return true;
    }
    size_t At() const { return at_; }
    size_t Left() const { return buf_.size() - at_; }

  private:
    const std::vector<unsigned char>& buf_;
    size_t at_ = 0;
};

// The whole file, refused when it is not a regular file or is larger than any cache file can be.
bool ReadWhole(const std::string& path, std::vector<unsigned char>& out, bool& missing, std::string& why) {
    missing = false;
    // O_NONBLOCK keeps the open from waiting for a writer if the path is a pipe; the regular-file
    // test below then refuses it.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        missing = errno == ENOENT;
        why = std::strerror(errno);
        return false;
    }
    struct stat st {};
    // The fixed fields take 8 + 4 + 4 + 4 + 8 + 8 = 36 bytes, so 64 beside the two texts is
    // enough. Testing before the resize bounds the memory a huge file can claim.
    bool ok =
        ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) <= kMaxData + 2 * kMaxText + 64;
    if (!ok) why = "not a cache file";
    if (ok) {
        out.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        // read may return less than asked, so it repeats until the size seen by fstat is filled; 0
        // means an early end and fails.
        while (ok && got < out.size()) {
            ssize_t n = ::read(fd, out.data() + got, out.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                why = n < 0 ? std::strerror(errno) : "the file got shorter while it was read";
                ok = false;
            }
            got += n > 0 ? size_t(n) : 0;
        }
    }
    ::close(fd);
    return ok;
}

bool WriteWhole(const std::string& path, const std::string& bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    // close can report a write error that came late, so its result counts as well as the byte
    // count.
    return ::close(fd) == 0 && done == bytes.size();
}
} // namespace

NavMeshCache::NavMeshCache(std::string directory, std::string build)
    : dir_(std::move(directory)), build_(build.empty() ? BuildId() : std::move(build)) {}

std::string NavMeshCache::PathFor(const std::string& key) const {
    return (std::filesystem::path(dir_) / ("navmesh-" + SafeName(key) + ".bin")).string();
}

NavMeshCache::Entry NavMeshCache::Fetch(const std::string& key) const {
    Entry e;
    auto reject = [&](std::string why) {
        e.status = Entry::Status::Rejected;
        e.why = std::move(why);
        e.data.clear();
        return e;
    };
    std::vector<unsigned char> file;
    bool missing = false;
    std::string why;
    // A missing file returns the untouched entry, with status Missing and no reason; any other
    // failure to read is a rejection.
    if (!ReadWhole(PathFor(key), file, missing, why)) return missing ? e : reject(why);

    Reader r(file);
    char magic[sizeof kMagic];
    uint32_t version = 0;
    if (!r.Get(magic) || std::memcmp(magic, kMagic, sizeof magic) != 0) return reject("not a cache file");
    if (!r.Get(version)) return reject("cut short");
    // Tested before the remaining fields, since another version may lay them out differently.
    if (version != kFileVersion) return reject("written by another version of the game");
    std::string build, storedKey;
    if (!r.Text(build) || !r.Text(storedKey)) return reject("cut short");
    if (build != build_) return reject("written by another version of the game");
    if (storedKey != key) return reject("made for other content");
    uint64_t size = 0, sum = 0;
    if (!r.Get(size) || !r.Get(sum)) return reject("cut short");
    // The data must fill the rest of the file exactly, so extra bytes at the end are refused as
    // well. This also keeps the checksum below inside the buffer.
    if (size == 0 || size > kMaxData || r.Left() != size) return reject("cut short or of the wrong length");
    if (Checksum(file.data() + r.At(), size) != sum) return reject("damaged (checksum)");
    e.status = Entry::Status::Ok;
    e.data.assign(file.begin() + static_cast<std::ptrdiff_t>(r.At()), file.end());
    return e;
}

std::optional<std::vector<unsigned char>> NavMeshCache::Load(const std::string& key) const {
    Entry e = Fetch(key);
    if (e.status != Entry::Status::Ok) return std::nullopt;
    return std::move(e.data);
}

bool NavMeshCache::Store(const std::string& key, const unsigned char* data, size_t size) const {
    std::error_code ec;
    // The error is not looked at here: without a directory, WriteWhole fails to open its file and
    // that is logged.
    std::filesystem::create_directories(dir_, ec);
    std::string buf(kMagic, sizeof kMagic);
    Put(buf, kFileVersion);
    PutText(buf, build_);
    PutText(buf, key);
    Put(buf, static_cast<uint64_t>(size));
    Put(buf, Checksum(data, size));
    buf.append(reinterpret_cast<const char*>(data), size);

    std::string path = PathFor(key);
    std::string tmp = path + ".tmp";
    if (!WriteWhole(tmp, buf)) {
        Log::Error("Cannot write navmesh cache " + tmp);
        std::filesystem::remove(tmp, ec);
        return false;
    }
    // The temporary file sits in the same directory, so the rename replaces the old file in one
    // step and a reader sees either the old or the new one.
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        Log::Error("Cannot replace navmesh cache " + path + ": " + ec.message());
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

// Also false when there was no file to remove.
bool NavMeshCache::Remove(const std::string& key) const {
    std::error_code ec;
    return std::filesystem::remove(PathFor(key), ec) && !ec;
}

} // namespace cv
