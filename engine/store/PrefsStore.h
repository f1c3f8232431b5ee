#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace cv {

// A saved value: int32 or float32. A key holds exactly one of them.
using PrefValue = std::variant<std::int32_t, float>;

struct PrefEntry {
    std::string key;
    PrefValue value;
};

// The saved-values store: ints and floats by key, kept in one SQLite file.
// Every set is committed to disk before it returns. A store that can be read but not written runs on its
// saved values with changes kept in memory; one that cannot be read leaves the game running on defaults.
// Either way, and after any write that fails, Problem() says why progress is not being kept. Main thread
// only.
class PrefsStore {
  public:
    using LogFn = std::function<void(const std::string&)>;

    static constexpr const char* kFileName = "prefs.sqlite3";

    explicit PrefsStore(LogFn log = {});
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // Opens (or creates) dir/prefs.sqlite3. Returns false when the store fell back to
    // memory (values of this run are then not kept, though a read-only file's values are read);
    // the reason is logged once.
    bool Open(const std::filesystem::path& dir);
    void OpenInMemory();
    void Close();

    bool IsOpen() const { return db_ != nullptr; }
    // True when values are written to a file, false for memory (by choice or fallback).
    bool IsPersistent() const { return persistent_; }
    // The saved values were read from a file that cannot be written.
    bool IsReadOnly() const { return readOnly_; }
    // Why values of this run are not being kept, in a few words ("database or disk is full"): set when the
    // store fell back to memory or a write failed, and kept from the first time; empty while all is well
    // (and for a memory store chosen on purpose).
    const std::string& Problem() const { return problem_; }
    // Why the last failed write failed.
    const std::string& LastError() const { return lastError_; }
    const std::filesystem::path& FilePath() const { return file_; }

    std::int32_t GetInt(std::string_view key, std::int32_t def = 0) const;
    float GetFloat(std::string_view key, float def = 0.0f) const;
    // False when the value could not be saved; the previous value is then kept.
    bool SetInt(std::string_view key, std::int32_t v);
    bool SetFloat(std::string_view key, float v);

    std::optional<PrefValue> Lookup(std::string_view key) const;
    std::vector<PrefEntry> Entries() const; // sorted by key

  private:
    enum class OpenResult { Ok, Damaged, Unavailable };

    bool Write(std::string_view key, const PrefValue& v);
    OpenResult OpenDatabase(const std::string& uri, std::string& why, bool readOnly = false);
    bool ReadOnlyCopy(const std::string& where, std::string& why);
    void NoteProblem(const std::string& why);
    void OpenMemoryDatabase();
    void CloseDatabase(bool checkpoint);
    std::string MoveAside(std::string& movedTo);
    void Log(const std::string& line) const;

    LogFn log_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    bool persistent_ = false;
    bool readOnly_ = false;
    std::string problem_, lastError_;
    std::filesystem::path file_;
    // Mirror of the table; changed only after a commit succeeded, so it never shows a lost write.
    std::map<std::string, PrefValue, std::less<>> values_;
};

} // namespace cv
