#include "engine/nav/NavMeshCache.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/core/Log.h"

namespace cv {

namespace {
constexpr char kMagic[8] = {'C', 'V', 'N', 'A', 'V', 'M', 'S', 'H'};
constexpr uint32_t kFileVersion = 1;
constexpr uint64_t kMaxData = 256ull << 20; // no single tile is anywhere near this; guards a garbled size

uint64_t Checksum(const unsigned char* p, size_t n) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

std::string SafeName(const std::string& key) {
    std::string out;
    for (char c : key) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '_';
        out += ok ? c : '_';
    }
    return out.empty() ? std::string("default") : out;
}

template <class T> void Put(std::string& buf, T v) {
    buf.append(reinterpret_cast<const char*>(&v), sizeof v);
}
template <class T> bool Get(const std::vector<unsigned char>& buf, size_t& at, T& v) {
    if (buf.size() - at < sizeof v) return false;
    std::memcpy(&v, buf.data() + at, sizeof v);
    at += sizeof v;
    return true;
}
} // namespace

std::string NavMeshCache::PathFor(const std::string& key) const {
    return (std::filesystem::path(dir_) / ("navmesh-" + SafeName(key) + ".bin")).string();
}

std::optional<std::vector<unsigned char>> NavMeshCache::Load(const std::string& key) const {
    std::ifstream in(PathFor(key), std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = 0;
    char magic[8];
    uint32_t version = 0, keyLen = 0;
    if (file.size() < sizeof magic) return std::nullopt;
    std::memcpy(magic, file.data(), sizeof magic);
    at = sizeof magic;
    if (std::memcmp(magic, kMagic, sizeof magic) != 0) return std::nullopt;
    if (!Get(file, at, version) || version != kFileVersion) return std::nullopt;
    if (!Get(file, at, keyLen) || keyLen != key.size() || file.size() - at < keyLen) return std::nullopt;
    if (std::memcmp(file.data() + at, key.data(), keyLen) != 0) return std::nullopt;
    at += keyLen;
    uint64_t size = 0, sum = 0;
    if (!Get(file, at, size) || !Get(file, at, sum)) return std::nullopt;
    if (size == 0 || size > kMaxData || file.size() - at != size) return std::nullopt;
    if (Checksum(file.data() + at, size) != sum) {
        Log::Error("Navmesh cache " + PathFor(key) + " is corrupted; rebuilding");
        return std::nullopt;
    }
    return std::vector<unsigned char>(file.begin() + static_cast<std::ptrdiff_t>(at), file.end());
}

bool NavMeshCache::Store(const std::string& key, const unsigned char* data, size_t size) const {
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    std::string buf(kMagic, sizeof kMagic);
    Put(buf, kFileVersion);
    Put(buf, static_cast<uint32_t>(key.size()));
    buf += key;
    Put(buf, static_cast<uint64_t>(size));
    Put(buf, Checksum(data, size));
    buf.append(reinterpret_cast<const char*>(data), size);

    std::string path = PathFor(key);
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out || !out.write(buf.data(), static_cast<std::streamsize>(buf.size())) || !out.flush()) {
            Log::Error("Cannot write navmesh cache " + tmp);
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        Log::Error("Cannot replace navmesh cache " + path + ": " + ec.message());
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

} // namespace cv
