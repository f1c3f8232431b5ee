#include "engine/store/PrefsStore.h"

#include <sqlite3.h>

#include "engine/core/Excerpt.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <system_error>

#include "engine/core/WebCompat.h" // std::bit_cast

namespace cv {

namespace {

constexpr int kKindInt = 0;
constexpr int kKindFloat = 1;

// Finalizes on every path out of a function.
class Statement {
  public:
    Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    int PrepareResult() const { return rc_; }
    sqlite3_stmt* get() const { return stmt_; }

  private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_OK;
};

// Damage means the file itself is bad; anything else (permissions, locks, I/O) leaves it alone.
bool IsDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string ErrorText(sqlite3* db, int rc) {
    const char* msg = db ? sqlite3_errmsg(db) : nullptr;
    return msg && *msg ? msg : sqlite3_errstr(rc);
}

// A file name as an SQLite URI path: everything but unreserved characters and '/' percent-escaped.
std::string UriPath(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string Timestamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

std::filesystem::path WithSuffix(const std::filesystem::path& p, const std::string& suffix) {
    return std::filesystem::path(p.string() + suffix);
}

} // namespace

PrefsStore::PrefsStore(LogFn log) : log_(std::move(log)) {}

PrefsStore::~PrefsStore() {
    Close();
}

void PrefsStore::Log(const std::string& line) const {
    if (log_) log_(line);
}

bool PrefsStore::Open(const std::filesystem::path& dir) {
    Close();
    file_ = dir / kFileName;
    const std::string where = file_.string();
    const std::string inMemory = "using defaults, and changes made in this run will not be kept";

    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        OpenMemoryDatabase();
        NoteProblem("cannot create the save folder (" + ec.message() + ")");
        Log("saved values: cannot create the folder " + dir.string() + " (" + ec.message() + "); " +
            inMemory);
        return false;
    }

    std::string why;
    OpenResult r = OpenDatabase(where, why);
    if (r == OpenResult::Ok) {
        persistent_ = true;
        return true;
    }
    CloseDatabase(false);
    if (r == OpenResult::Unavailable) {
        // A save that can be read but not written (a read-only folder or file) is still the player's.
        std::string readWhy;
        if (ReadOnlyCopy(where, readWhy)) {
            NoteProblem("the save is read-only (" + why + ")");
            Log("saved values: cannot write to " + where + " (" + why +
                "); read the saved values, and changes made in this run will not be kept");
            return false;
        }
        OpenMemoryDatabase();
        NoteProblem("cannot open the save (" + why + ")");
        Log("saved values: cannot open " + where + " (" + why + "); " + inMemory);
        return false;
    }

    std::string movedTo;
    std::string moveError = MoveAside(movedTo);
    if (!moveError.empty()) {
        OpenMemoryDatabase();
        NoteProblem("the save is damaged and cannot be replaced (" + moveError + ")");
        Log("saved values: " + where + " is damaged (" + why + ") and could not be moved aside (" +
            moveError + "); " + inMemory);
        return false;
    }
    std::string freshWhy;
    if (OpenDatabase(where, freshWhy) == OpenResult::Ok) {
        persistent_ = true;
        Log("saved values: " + where + " is damaged (" + why + "); moved it to " + movedTo +
            " and started a new store with defaults");
        return true;
    }
    CloseDatabase(false);
    OpenMemoryDatabase();
    NoteProblem("cannot start a new save (" + freshWhy + ")");
    Log("saved values: " + where + " is damaged (" + why + "); moved it to " + movedTo +
        " but cannot start a new one (" + freshWhy + "); " + inMemory);
    return false;
}

bool PrefsStore::ReadOnlyCopy(const std::string& where, std::string& why) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(where, ec)) return false;
    // Read-only access to a store in WAL mode needs its index file; where that cannot be made either, the
    // file is read as it stands.
    for (const char* mode : {"?mode=ro", "?immutable=1"}) {
        if (OpenDatabase("file:" + UriPath(where) + mode, why, true) == OpenResult::Ok) {
            auto saved = std::move(values_);
            CloseDatabase(false);
            OpenMemoryDatabase();
            values_ = std::move(saved);
            readOnly_ = true;
            return true;
        }
        CloseDatabase(false);
    }
    return false;
}

void PrefsStore::NoteProblem(const std::string& why) {
    if (problem_.empty()) problem_ = why;
}

void PrefsStore::OpenInMemory() {
    Close();
    OpenMemoryDatabase();
}

void PrefsStore::OpenMemoryDatabase() {
    std::string why;
    if (OpenDatabase(":memory:", why) != OpenResult::Ok) {
        CloseDatabase(false);
        Log("saved values: cannot open a store in memory (" + why + "); values will not be saved");
    }
}

void PrefsStore::Close() {
    CloseDatabase(true);
    values_.clear();
    persistent_ = false;
    readOnly_ = false;
    problem_.clear();
    lastError_.clear();
    file_.clear();
}

PrefsStore::OpenResult PrefsStore::OpenDatabase(const std::string& uri, std::string& why, bool readOnly) {
    const int flags = readOnly ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX
                               : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(uri.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        why = ErrorText(db_, rc);
        return OpenResult::Unavailable;
    }
    // SQLite opens a file it may not write read-only without a word; every write would then fail.
    if (!readOnly && sqlite3_db_readonly(db_, "main") == 1) {
        why = "the file cannot be written";
        return OpenResult::Unavailable;
    }
    sqlite3_extended_result_codes(db_, 1);
    // Another copy of the game may hold the lock for a moment; do not stall a frame for long.
    sqlite3_busy_timeout(db_, 250);

    auto fail = [&](int code) {
        why = ErrorText(db_, code);
        return IsDamage(code) ? OpenResult::Damaged : OpenResult::Unavailable;
    };

    // Checked before anything writes to the file, so a damaged file is moved aside untouched.
    {
        Statement check(db_, "PRAGMA quick_check");
        if (check.PrepareResult() != SQLITE_OK) return fail(check.PrepareResult());
        int rows = 0;
        std::string first;
        while ((rc = sqlite3_step(check.get())) == SQLITE_ROW) {
            if (rows++ == 0) {
                const unsigned char* text = sqlite3_column_text(check.get(), 0);
                first = text ? reinterpret_cast<const char*>(text) : "";
            }
        }
        if (rc != SQLITE_DONE) return fail(rc);
        if (rows != 1 || first != "ok") {
            why = "integrity check: " + first;
            return OpenResult::Damaged;
        }
    }

    // A table of our name that does not fit ours: the file is not a store we can use. Found before
    // the set-up below writes anything.
    const char* upsertSql = "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)"
                            " ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
    bool hasTable = false;
    {
        Statement find(db_, "SELECT 1 FROM sqlite_schema WHERE name = 'prefs'");
        if (find.PrepareResult() != SQLITE_OK) return fail(find.PrepareResult());
        rc = sqlite3_step(find.get());
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return fail(rc);
        hasTable = rc == SQLITE_ROW;
    }
    auto prepareUpsert = [&] {
        rc = sqlite3_prepare_v3(db_, upsertSql, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
        if (rc == SQLITE_OK) return true;
        why = ErrorText(db_, rc);
        return false;
    };
    // A file read only for its values: no set-up, nothing prepared for writing, and no table means none
    // saved.
    if (readOnly && !hasTable) return OpenResult::Ok;
    if (!readOnly) {
        if (hasTable && !prepareUpsert()) return OpenResult::Damaged;
        const char* setup[] = {
            "PRAGMA journal_mode=WAL",
            "PRAGMA synchronous=FULL",
            "CREATE TABLE IF NOT EXISTS prefs ("
            " key TEXT PRIMARY KEY NOT NULL,"
            " kind INTEGER NOT NULL,"
            " value" // no declared type: ints stay INTEGER, floats stay REAL (NULL for NaN)
            ") WITHOUT ROWID",
        };
        for (const char* sql : setup) {
            Statement st(db_, sql);
            if (st.PrepareResult() != SQLITE_OK) return fail(st.PrepareResult());
            while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
            }
            if (rc != SQLITE_DONE) return fail(rc);
        }
        if (!hasTable && !prepareUpsert()) return OpenResult::Unavailable;
    }

    Statement all(db_, "SELECT key, kind, value FROM prefs");
    if (all.PrepareResult() != SQLITE_OK) {
        why = ErrorText(db_, all.PrepareResult());
        return OpenResult::Damaged;
    }
    sqlite3_stmt* s = all.get();
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        if (!text) continue;
        std::string key(text, static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
        int kind = sqlite3_column_int(s, 1);
        int type = sqlite3_column_type(s, 2);
        // A row that is not one of ours reads as missing.
        if (kind == kKindInt && type == SQLITE_INTEGER) {
            sqlite3_int64 v = sqlite3_column_int64(s, 2);
            if (v >= std::numeric_limits<std::int32_t>::min() &&
                v <= std::numeric_limits<std::int32_t>::max())
                values_[std::move(key)] = static_cast<std::int32_t>(v);
        } else if (kind == kKindFloat && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
            values_[std::move(key)] = static_cast<float>(sqlite3_column_double(s, 2));
        } else if (kind == kKindFloat && type == SQLITE_NULL) {
            values_[std::move(key)] = std::numeric_limits<float>::quiet_NaN();
        }
    }
    if (rc != SQLITE_DONE) {
        values_.clear();
        return fail(rc);
    }
    return OpenResult::Ok;
}

void PrefsStore::CloseDatabase(bool checkpoint) {
    sqlite3_finalize(upsert_);
    upsert_ = nullptr;
    if (!db_) return;
    // A damaged file must not be rewritten by the checkpoint on close.
    if (!checkpoint) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close_v2(db_);
    db_ = nullptr;
    values_.clear();
}

std::string PrefsStore::MoveAside(std::string& movedTo) {
    namespace fs = std::filesystem;
    const std::string stamp = Timestamp();
    fs::path aside;
    std::error_code ec;
    // Never overwrite an earlier damaged copy.
    for (int n = 1;; ++n) {
        aside = WithSuffix(file_, ".corrupt-" + stamp + (n > 1 ? "-" + std::to_string(n) : ""));
        if (!fs::exists(aside, ec) && !fs::exists(WithSuffix(aside, "-wal"), ec)) break;
    }
    fs::rename(file_, aside, ec);
    if (ec) return ec.message();
    movedTo = aside.string();
    for (const char* side : {"-wal", "-shm"}) {
        fs::path from = WithSuffix(file_, side);
        if (!fs::exists(from, ec)) continue;
        fs::rename(from, WithSuffix(aside, side), ec);
        // A stale log next to a new file would be replayed into it; the index file is rebuilt anyway.
        if (ec && std::string(side) == "-wal") return ec.message();
    }
    return {};
}

std::int32_t PrefsStore::GetInt(std::string_view key, std::int32_t def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const auto* v = std::get_if<std::int32_t>(&it->second);
    return v ? *v : def;
}

float PrefsStore::GetFloat(std::string_view key, float def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const auto* v = std::get_if<float>(&it->second);
    return v ? *v : def;
}

bool PrefsStore::SetInt(std::string_view key, std::int32_t v) {
    return Write(key, PrefValue(v));
}

bool PrefsStore::SetFloat(std::string_view key, float v) {
    return Write(key, PrefValue(v));
}

std::optional<PrefValue> PrefsStore::Lookup(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

std::vector<PrefEntry> PrefsStore::Entries() const {
    std::vector<PrefEntry> out;
    out.reserve(values_.size());
    for (const auto& [key, value] : values_)
        out.push_back({key, value});
    return out;
}

bool PrefsStore::Write(std::string_view key, const PrefValue& v) {
    const std::string quoted = "\"" + Excerpt(key) + "\"";
    if (!db_) {
        lastError_ = "the store is not open";
        NoteProblem(lastError_);
        Log("saved values: cannot save " + quoted + ": the store is not open");
        return false;
    }
    // Written even when the mirror already holds the value: another writer may have changed the file since.
    auto it = values_.find(key);
    sqlite3_stmt* s = upsert_;
    sqlite3_reset(s);
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (const auto* i = std::get_if<std::int32_t>(&v)) {
        sqlite3_bind_int(s, 2, kKindInt);
        sqlite3_bind_int64(s, 3, *i);
    } else {
        float f = std::get<float>(v);
        sqlite3_bind_int(s, 2, kKindFloat);
        if (std::isnan(f))
            sqlite3_bind_null(s, 3);
        else
            sqlite3_bind_double(s, 3, static_cast<double>(f));
    }
    // Outside an explicit transaction the statement is its own transaction: committed when it is done.
    int rc = sqlite3_step(s);
    std::string why = rc == SQLITE_DONE ? std::string() : ErrorText(db_, rc);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (rc != SQLITE_DONE) {
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        lastError_ = why;
        NoteProblem(why);
        Log("saved values: could not save " + quoted + " (" + why + "); it keeps its previous value");
        return false;
    }
    if (it != values_.end())
        it->second = v;
    else
        values_.emplace(std::string(key), v);
    compat::PersistFiles();
    return true;
}

} // namespace cv
