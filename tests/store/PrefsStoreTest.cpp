/*
 * Drives a key-value settings store through real files: reopening, damage, unreachable and
 * read-only paths, two writers, a killed process and a file-size limit. The fixture gives each
 * test its own temporary directory and a vector of log lines, so a test can check what is on disk
 * as well as how many lines were logged. Files are also judged from outside the store, by their
 * raw bytes or by plain SQLite calls. Tests that need a process to die, run out of room or drop
 * root do that in a forked child. The child answers through its exit code or a pipe, because a
 * test failure recorded there would not reach the parent.
 */
#include "engine/store/PrefsStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, which is how a missing log shows up in
// StoreBytes.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole file. The parent folder has to exist, and a failed write is not reported
// here.
void WriteAll(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Straight from SQLite, so the check does not go through the code under test.
std::string QuickCheck(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &s, nullptr) == SQLITE_OK) {
            // A healthy database yields the single row "ok". Otherwise each row describes a
            // problem and they are joined, so comparing the result with "ok" fails and prints
            // them.
            result.clear();
            while (sqlite3_step(s) == SQLITE_ROW)
                result += reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        } else {
            result = sqlite3_errmsg(db);
        }
        // Finalizing a null statement does nothing, so this also fits the path where prepare
        // failed.
        sqlite3_finalize(s);
    }
    // SQLite can hand back a handle even when opening fails, so the close sits outside the success
    // branch.
    sqlite3_close(db);
    return result;
}

// Lists the damaged stores that were kept, one path per store: the "-wal" and "-shm" companions
// share the prefix and would inflate the count.
std::vector<fs::path> AsideFiles(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        if (name.rfind("prefs.sqlite3.corrupt-", 0) == 0 && !name.ends_with("-wal") &&
            !name.ends_with("-shm"))
            out.push_back(e.path());
    }
    return out;
}

// Each byte goes through unsigned char, or one of 0x80 and above would be sign-extended and
// overwrite the higher bits. Bytes 00 00 01 02 give 258. The caller must make sure that four bytes
// exist from the given offset.
std::uint32_t BigEndian32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
}

// The database file and its log captured at one moment; they only make sense when written back
// together.
struct StoreBytes {
    std::string main;
    std::string wal; // empty: no log file
};

// A store whose table reads fine but whose free-page list is broken (only an integrity check sees
// it), with a write still pending in its log, as a crash would leave it.
StoreBytes DamagedFreeListWithPendingLog(const fs::path& scratch) {
    const fs::path file = scratch / cv::PrefsStore::kFileName;
    {
        // The scope ends this store before the raw connection below starts changing the file.
        cv::PrefsStore s;
        s.Open(scratch);
        for (int i = 0; i < 400; ++i)
            s.SetInt("key number " + std::to_string(i), i);
    }
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    // Deleting 300 of the 400 rows puts pages on the free list. The truncating checkpoint then
    // moves that state into the main file and empties the log, so the insert that follows is the
    // only thing pending there.
    sqlite3_exec(db, "DELETE FROM prefs WHERE value >= 100; PRAGMA wal_checkpoint(TRUNCATE);", nullptr,
                 nullptr, nullptr);
    sqlite3_exec(db, "INSERT INTO prefs VALUES ('late', 0, 7)", nullptr, nullptr, nullptr);
    // Copied while the connection is open, or its close would fold the log into the file.
    StoreBytes out{ReadAll(file), ReadAll(fs::path(file.string() + "-wal"))};
    sqlite3_close(db);
    // The SQLite header stores the page size big-endian at offset 16: bytes 10 00 give 4096.
    const std::uint32_t pageSize =
        static_cast<unsigned char>(out.main[16]) << 8 | static_cast<unsigned char>(out.main[17]);
    // Offset 32 of the header holds the page number of the first free-list trunk page, zero when
    // no page is free.
    const std::uint32_t trunk = BigEndian32(out.main, 32);
    // An empty result means the setup did not produce the wanted damage; the caller asserts on it,
    // so the case cannot pass without testing anything.
    if (trunk == 0 || out.wal.empty()) return {};
    // Pages count from 1, so trunk page 5 with 4096-byte pages starts at byte 16384. The eight
    // bytes are the next-trunk pointer and the leaf count, and all ones is impossible for both. No
    // table page is touched, so ordinary reads still succeed.
    for (std::size_t i = 0; i < 8; ++i)
        out.main[(trunk - 1) * pageSize + i] = '\xff';
    return out;
}

// Gives each test an empty directory and an empty log. A store built with Logger() holds a pointer
// to the fixture, so it must not outlive the test body.
class PrefsStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so it needs a writable string, and that
        // string then holds the real path.
        std::string tmpl = (fs::temp_directory_path() / "cashvan-prefs-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        // The error_code overload keeps a failed cleanup from throwing out of the teardown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Lines from all stores built with this function land in the same vector, so a count covers
    // every such store since the last clear. Stores built without it add nothing.
    cv::PrefsStore::LogFn Logger() {
        return [this](const std::string& line) { logs_.push_back(line); };
    }
    fs::path File() const { return dir_ / cv::PrefsStore::kFileName; }

    fs::path dir_;
    std::vector<std::string> logs_;
};

TEST_F(PrefsStoreTest, OperationsDefaultsAndOneTypePerKey) {
    cv::PrefsStore s(Logger());
    s.OpenInMemory();

    EXPECT_EQ(s.GetInt("level0"), 0);
    EXPECT_EQ(s.GetInt("level0", 7), 7);
    EXPECT_EQ(s.GetFloat("music"), 0.0f);
    EXPECT_EQ(s.GetFloat("music", 0.5f), 0.5f);
    // The reads above passed defaults; none of them may have created the key.
    EXPECT_FALSE(s.Lookup("music").has_value());

    EXPECT_TRUE(s.SetInt("AllCash", 5000));
    EXPECT_TRUE(s.SetFloat("sound", 0.2f));
    EXPECT_EQ(s.GetInt("AllCash", -1), 5000);
    EXPECT_EQ(s.GetFloat("sound", -1.0f), 0.2f);

    // A get of the other type reads as its default.
    EXPECT_EQ(s.GetFloat("AllCash", 3.5f), 3.5f);
    EXPECT_EQ(s.GetInt("sound", 9), 9);

    // A set of the other type replaces the key.
    EXPECT_TRUE(s.SetFloat("AllCash", 1.5f));
    EXPECT_EQ(s.GetInt("AllCash", -1), -1);
    EXPECT_EQ(s.GetFloat("AllCash"), 1.5f);
    EXPECT_TRUE(s.SetInt("sound", 4));
    // The float that "sound" held before is gone, not hidden behind the new integer.
    EXPECT_EQ(s.GetFloat("sound", -2.0f), -2.0f);

    // Keys match exactly.
    EXPECT_EQ(s.GetInt("Sound", 0), 0);
    EXPECT_EQ(s.GetInt("sound ", 0), 0);

    ASSERT_EQ(s.Lookup("sound"), std::optional<cv::PrefValue>(std::int32_t{4}));
    auto entries = s.Entries();
    // Four sets on two keys leave two entries, since a change of type replaces the entry instead
    // of adding one.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].key, "AllCash");
    EXPECT_EQ(entries[0].value, cv::PrefValue(1.5f));
    EXPECT_EQ(entries[1].key, "sound");
    EXPECT_EQ(entries[1].value, cv::PrefValue(std::int32_t{4}));
    EXPECT_TRUE(logs_.empty());
}

TEST_F(PrefsStoreTest, ValuesAndTypesSurviveReopen) {
    struct IntCase {
        std::string key;
        std::int32_t v;
    };
    struct FloatCase {
        std::string key;
        float v;
    };
    // The odd keys check that a key is handled as data: an empty one, quotes, SQL text and
    // non-ASCII letters must all come back unchanged.
    const std::vector<IntCase> ints = {
        {"level0", 1},
        {"min", std::numeric_limits<std::int32_t>::min()},
        {"max", std::numeric_limits<std::int32_t>::max()},
        {"minus", -1},
        {"", 42},
        {"with space and 'quote\"", 3},
        {"x'); DROP TABLE prefs; --", 5},
        {"ключ", 6},
    };
    // Values that a detour through text or a rounding step could change, including negative zero,
    // the smallest denormal and NaN.
    const std::vector<FloatCase> floats = {
        {"music", 1.0f},
        {"sound", 0.2f},
        {"negzero", -0.0f},
        {"inf", std::numeric_limits<float>::infinity()},
        {"tiny", std::numeric_limits<float>::denorm_min()},
        {"big", FLT_MAX},
        {"nan", std::numeric_limits<float>::quiet_NaN()},
    };
    {
        cv::PrefsStore s(Logger());
        ASSERT_TRUE(s.Open(dir_));
        EXPECT_TRUE(s.IsPersistent());
        for (const auto& c : ints)
            ASSERT_TRUE(s.SetInt(c.key, c.v)) << c.key;
        for (const auto& c : floats)
            ASSERT_TRUE(s.SetFloat(c.key, c.v)) << c.key;
        // Overwrite, and change a key's type, before closing.
        ASSERT_TRUE(s.SetInt("level0", 2));
        ASSERT_TRUE(s.SetFloat("minus", 0.75f));
        s.Close();
        EXPECT_EQ(s.GetInt("level0", -9), -9) << "a closed store holds nothing";
    }
    cv::PrefsStore s(Logger());
    ASSERT_TRUE(s.Open(dir_));
    for (const auto& c : ints) {
        // These two were changed before the close and are checked separately below.
        if (c.key == "level0" || c.key == "minus") continue;
        EXPECT_EQ(s.GetInt(c.key, 99), c.v) << c.key;
    }
    EXPECT_EQ(s.GetInt("level0"), 2);
    // "minus" was last written as a float, so the integer read must give the default even after a
    // reopen.
    EXPECT_EQ(s.GetInt("minus", 99), 99);
    EXPECT_EQ(s.GetFloat("minus"), 0.75f);
    for (const auto& c : floats) {
        float got = s.GetFloat(c.key, 99.0f);
        // Compares bits because -0.0f == 0.0f would hide a lost sign, while NaN never equals
        // itself. For NaN, any NaN is accepted.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(got) == std::bit_cast<std::uint32_t>(c.v) ||
                      (std::isnan(got) && std::isnan(c.v)),
                  true)
            << c.key << " read back as " << got;
    }
    // 8 integer and 7 float keys make 15 entries; "minus" changed its type but still counts once.
    EXPECT_EQ(s.Entries().size(), ints.size() + floats.size());
    EXPECT_EQ(QuickCheck(File()), "ok");
    EXPECT_TRUE(logs_.empty());
}

// Before any Open a set is refused, not kept in memory, and logged once. This differs from a store
// whose Open failed, which goes on accepting sets.
TEST_F(PrefsStoreTest, WritesAreNotAppliedWhenStoreIsNotOpen) {
    cv::PrefsStore s(Logger());
    EXPECT_FALSE(s.SetInt("steer", 2));
    EXPECT_EQ(s.GetInt("steer"), 0);
    EXPECT_EQ(logs_.size(), 1u);
}

// A damaged file: the game starts on defaults, the file is kept aside untouched, one line is logged,
// and the new store works and keeps its values.
TEST_F(PrefsStoreTest, DamagedFileIsMovedAsideAndStoreStartsFresh) {
    // A real store big enough to span several pages, for the truncation cases.
    std::string real;
    {
        cv::PrefsStore s;
        ASSERT_TRUE(s.Open(dir_));
        for (int i = 0; i < 400; ++i)
            ASSERT_TRUE(s.SetInt("key number " + std::to_string(i), i));
        // Closed before the copy so that the main file alone carries all the rows.
        s.Close();
        real = ReadAll(File());
        ASSERT_GT(real.size(), 4u * 4096u);
        fs::remove(File());
    }
    std::string foreign;
    {
        // A sound database with a table of our name that is not ours.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir_ / "foreign.db").c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE prefs (a, b); INSERT INTO prefs VALUES (1, 2);", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
        foreign = ReadAll(dir_ / "foreign.db");
        fs::remove(dir_ / "foreign.db");
    }
    // The scratch folder lies inside dir_ and is wiped by the first case below; only the bytes in
    // memory are used from then on.
    const StoreBytes freeList = DamagedFreeListWithPendingLog(dir_ / "scratch");
    ASSERT_FALSE(freeList.main.empty());
    // The fixed seed makes the garbage the same on every run.
    std::mt19937 rng(7);
    std::string garbage(10000, '\0');
    for (char& c : garbage)
        c = static_cast<char>(rng());

    struct Case {
        const char* name;
        std::string bytes;
        std::string wal;
    };
    // The cuts differ in kind. Removing 4096 bytes leaves whole pages but fewer than the header
    // claims, while half the size plus 1000 ends inside a page: a 20480-byte file is cut at 11240,
    // which is 3048 bytes into its third page.
    const std::vector<Case> cases = {
        {"garbage bytes", garbage, ""},
        {"text file", "level0=1\nAllCash=5000\n", ""},
        {"header only", real.substr(0, 100), ""},
        {"first page only", real.substr(0, 4096), ""},
        {"cut inside a page", real.substr(0, real.size() / 2 + 1000), ""},
        {"last page missing", real.substr(0, real.size() - 4096), ""},
        {"table of another shape", foreign, ""},
        {"free-page list broken, log pending", freeList.main, freeList.wal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logs_.clear();
        // Starting each case from an empty folder lets the count of kept files below be exactly
        // one.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        WriteAll(File(), c.bytes);
        if (!c.wal.empty()) WriteAll(fs::path(File().string() + "-wal"), c.wal);
        {
            cv::PrefsStore s(Logger());
            // The result is left unchecked here; the contents, the log and the kept copy decide
            // the case, and the reopen further down must return true.
            s.Open(dir_);
            EXPECT_TRUE(s.Entries().empty());
            EXPECT_EQ(s.GetInt("key number 5", -1), -1);
            ASSERT_EQ(logs_.size(), 1u);
            EXPECT_NE(logs_[0].find(File().string()), std::string::npos) << logs_[0];
            EXPECT_NE(logs_[0].find("damaged"), std::string::npos) << logs_[0];

            auto aside = AsideFiles(dir_);
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_TRUE(ReadAll(aside[0]) == c.bytes) << "the damaged file must be kept as it was";
            if (!c.wal.empty()) {
                EXPECT_TRUE(ReadAll(fs::path(aside[0].string() + "-wal")) == c.wal) << "and its log with it";
            }
            // The one line must name both the original path and the place where the copy went.
            EXPECT_NE(logs_[0].find(aside[0].string()), std::string::npos) << logs_[0];

            EXPECT_TRUE(s.SetInt("level0", 1));
            EXPECT_TRUE(s.SetFloat("music", 0.5f));
            EXPECT_EQ(s.GetInt("level0"), 1);
        }
        // The first store was destroyed without an explicit Close, so this also checks that its
        // values outlive plain destruction.
        cv::PrefsStore again(Logger());
        EXPECT_TRUE(again.Open(dir_));
        EXPECT_EQ(again.GetInt("level0"), 1);
        EXPECT_EQ(again.GetFloat("music"), 0.5f);
        EXPECT_EQ(logs_.size(), 1u) << "the new store is sound";
        EXPECT_EQ(AsideFiles(dir_).size(), 1u);
    }
}

TEST_F(PrefsStoreTest, SecondDamageDoesNotOverwriteTheFirstCopy) {
    // Both within the same second, so both copies get the same time stamp.
    const std::vector<std::string> bad = {"first bad file" + std::string(5000, 'x'),
                                          "second bad file" + std::string(5000, 'y')};
    for (const auto& bytes : bad) {
        // On the second pass this overwrites the fresh store that the first pass left behind, so
        // the path is damaged again.
        WriteAll(File(), bytes);
        cv::PrefsStore s(Logger());
        s.Open(dir_);
    }
    std::vector<std::string> kept;
    for (const auto& p : AsideFiles(dir_))
        kept.push_back(ReadAll(p));
    // Directory order is unspecified, so the contents are sorted; the expected list is already in
    // order, as "first" sorts before "second".
    std::sort(kept.begin(), kept.end());
    EXPECT_TRUE(kept == bad) << "both damaged copies must be kept";
    EXPECT_EQ(logs_.size(), 2u);
}

// A store that cannot be reached (not a damaged file) runs in memory and leaves the path alone.
TEST_F(PrefsStoreTest, UnreachableStoreRunsInMemoryAndTouchesNothing) {
    // `dir` is what Open receives, and `blocker` is the object in its way that must survive
    // unchanged.
    struct Case {
        const char* name;
        fs::path dir;
        fs::path blocker;
        bool blockerIsDir;
    };
    const std::vector<Case> cases = {
        {"folder is a file", dir_ / "blocked" / "data", dir_ / "blocked", false},
        {"store file is a folder", dir_ / "data2", dir_ / "data2" / cv::PrefsStore::kFileName, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logs_.clear();
        if (c.blockerIsDir) {
            // A child folder makes the blocker non-empty, and its survival shows that the blocker
            // was neither replaced nor moved.
            fs::create_directories(c.blocker / "inside");
        } else {
            WriteAll(c.blocker, "keep me");
        }
        cv::PrefsStore s(Logger());
        EXPECT_FALSE(s.Open(c.dir));
        EXPECT_FALSE(s.IsPersistent());
        ASSERT_EQ(logs_.size(), 1u);
        EXPECT_NE(logs_[0].find("cannot"), std::string::npos) << logs_[0];

        // Although Open returned false, sets succeed and can be read back, and they add no further
        // log lines.
        EXPECT_TRUE(s.SetInt("steer", 2));
        EXPECT_EQ(s.GetInt("steer"), 2);
        EXPECT_EQ(logs_.size(), 1u);

        if (c.blockerIsDir) {
            EXPECT_TRUE(fs::is_directory(c.blocker / "inside"));
        } else {
            EXPECT_EQ(ReadAll(c.blocker), "keep me");
        }
        EXPECT_TRUE(AsideFiles(c.blocker.parent_path()).empty());
    }
}

// Every write that returned is on disk, whenever the process dies.
TEST_F(PrefsStoreTest, KilledDuringWritesKeepsEveryAcknowledgedWrite) {
    std::mt19937 rng(2024);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::path dir = dir_ / ("run" + std::to_string(round));
        // The child sends a number only after both sets of that round have returned, so each
        // number in the pipe acknowledges finished writes.
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            cv::PrefsStore s;
            // The child leaves through _exit, so it never runs destructors or the rest of the test
            // program. The codes tell which step failed.
            if (!s.Open(dir)) _exit(2);
            for (std::int32_t i = 0; i < 1000000; ++i) {
                if (!s.SetInt("k" + std::to_string(i), i) || !s.SetFloat("last", static_cast<float>(i)))
                    _exit(3);
                if (write(fds[1], &i, sizeof i) != sizeof i) _exit(4);
            }
            _exit(0);
        }
        // The parent has to drop its copy of the write end, or the draining loop after the kill
        // would never see end of file.
        close(fds[1]);
        // A target of 0 can kill the child before it has written anything, or even during Open;
        // the checks on "last" are then skipped.
        const int target = std::uniform_int_distribution<int>(0, 120)(rng);
        const int spinMicros = std::uniform_int_distribution<int>(0, 400)(rng);
        std::vector<std::int32_t> acked;
        std::int32_t v;
        while (static_cast<int>(acked.size()) < target && read(fds[0], &v, sizeof v) == sizeof v)
            acked.push_back(v);
        // Land the kill at an arbitrary point inside the next write, not just between writes.
        auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(spinMicros);
        while (std::chrono::steady_clock::now() < until) {
        }
        kill(pid, SIGKILL);
        // Picks up numbers sent between the last read and the kill. Those writes were acknowledged
        // too, and leaving them out would make the bound on later keys wrong.
        while (read(fds[0], &v, sizeof v) == sizeof v)
            acked.push_back(v);
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "child ended by itself: " << status;

        cv::PrefsStore s(Logger());
        ASSERT_TRUE(s.Open(dir));
        for (std::size_t i = 0; i < acked.size(); ++i) {
            ASSERT_EQ(acked[i], static_cast<std::int32_t>(i));
            ASSERT_EQ(s.GetInt("k" + std::to_string(i), -1), static_cast<std::int32_t>(i));
        }
        // With acknowledgements 0 to 4, n is 5: k5 may or may not exist, k6 must not, and "last"
        // is 4 or 5 depending on whether the interrupted round got as far as its float.
        const auto n = static_cast<std::int32_t>(acked.size());
        // The write in flight may have landed; nothing after it was ever started.
        EXPECT_FALSE(s.Lookup("k" + std::to_string(n + 1)).has_value());
        if (n > 0) {
            float last = s.GetFloat("last", -1.0f);
            EXPECT_TRUE(last == static_cast<float>(n - 1) || last == static_cast<float>(n)) << last;
        }
        s.Close();
        EXPECT_EQ(QuickCheck(dir / cv::PrefsStore::kFileName), "ok");
        // Recovering the log of a killed writer is normal, so it must not be reported as damage.
        EXPECT_TRUE(logs_.empty()) << logs_.front();
    }
}

// A full disk (simulated by a file-size limit): writes fail without a crash, earlier values stay,
// a failed write is not visible afterwards, and each failure logs one line.
TEST_F(PrefsStoreTest, FullDiskFailsWritesAndKeepsEarlierValues) {
    struct Case {
        const char* name;
        rlim_t headroom; // bytes the WAL may still grow, on top of its size when the limit is set
        bool anyLimit;   // true: the limit is 1 byte, so no write at all fits
    };
    const std::vector<Case> cases = {
        {"no room at all", 0, true},
        {"room for a few writes", 3 * 4096 + 100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path dir = dir_ / c.name;
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            // By default this signal ends the process when a write passes the limit. Ignored, the
            // write fails with an error that SQLite can report.
            signal(SIGXFSZ, SIG_IGN);
            std::vector<std::string> lines;
            cv::PrefsStore s([&](const std::string& l) { lines.push_back(l); });
            if (!s.Open(dir) || !s.SetInt("kept", 1) || !s.SetFloat("volume", 0.5f)) _exit(2);
            std::error_code ec;
            // The log's present size is the base for the limit, so the headroom does not depend on
            // how much Open and the two sets wrote.
            auto wal = fs::file_size(fs::path(s.FilePath().string() + "-wal"), ec);
            if (ec) _exit(3);
            rlimit lim{};
            // The limit applies to each file's size, not to a total. With 4096-byte pages a log
            // frame takes 4120 bytes, so the headroom of 12388 holds three frames and not a
            // fourth.
            lim.rlim_cur = lim.rlim_max = c.anyLimit ? 1 : wal + c.headroom;
            if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(4);
            std::int32_t done = 0;
            // Stops at the first refused set, so `done` is both the number of successes and the
            // index of the key that failed.
            while (done < 1000 && s.SetInt("b" + std::to_string(done), done))
                ++done;
            if (done == 1000) _exit(5);
            if (c.anyLimit && done != 0) _exit(6);
            if (s.Lookup("b" + std::to_string(done))) _exit(7);
            // Overwriting is the harder case: the old value must still be read after the new one
            // was refused.
            if (s.SetInt("kept", 2) || s.GetInt("kept") != 1) _exit(8);
            if (s.SetFloat("volume", 0.9f) || s.GetFloat("volume") != 0.5f) _exit(9);
            // Three sets have failed by now: the one that ended the loop, "kept" and "volume".
            if (lines.size() != 3) _exit(10);
            // Why the values are not kept, for the player's notice and the driver's answer.
            if (s.Problem().empty() || s.LastError().empty()) _exit(12);
            s.Close();
            // The size limit does not cover pipes, so the count still gets through.
            if (write(fds[1], &done, sizeof done) != sizeof done) _exit(11);
            _exit(0);
        }
        close(fds[1]);
        std::int32_t done = -1;
        // If the child exits early the read meets end of file, `got` is false, and the exit code
        // is asserted first to name the failed step.
        bool got = read(fds[0], &done, sizeof done) == sizeof done;
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << "child crashed: " << status;
        ASSERT_EQ(WEXITSTATUS(status), 0) << "child check failed";
        ASSERT_TRUE(got);

        // The limit was set in the child only, so the parent can open and recover the store
        // normally.
        cv::PrefsStore s(Logger());
        ASSERT_TRUE(s.Open(dir));
        EXPECT_EQ(s.GetInt("kept"), 1);
        EXPECT_EQ(s.GetFloat("volume"), 0.5f);
        for (std::int32_t i = 0; i < done; ++i)
            EXPECT_EQ(s.GetInt("b" + std::to_string(i), -1), i);
        // The refused key must stay absent after recovery as well, not only in the child's memory.
        EXPECT_FALSE(s.Lookup("b" + std::to_string(done)).has_value());
        s.Close();
        EXPECT_EQ(QuickCheck(dir / cv::PrefsStore::kFileName), "ok");
        EXPECT_TRUE(logs_.empty());
    }
}

// A set is written even when this store's copy already holds the value: another writer on the same file
// may have changed it since, and skipping the write lost that change for good.
TEST_F(PrefsStoreTest, AWriteOfTheValueAlreadyHeldStillReachesTheFile) {
    cv::PrefsStore first(Logger()), second(Logger());
    ASSERT_TRUE(first.Open(dir_));
    ASSERT_TRUE(first.SetInt("AllCash", 5000));
    ASSERT_TRUE(first.SetFloat("music", 0.5f));
    ASSERT_TRUE(second.Open(dir_)); // reads 5000 and 0.5
    ASSERT_TRUE(first.SetInt("AllCash", 10000));
    ASSERT_TRUE(first.SetFloat("music", 0.9f));
    // `second` still holds 5000 from its Open while the file says 10000. A store that skipped
    // unchanged values would return true here and leave 10000 in place.
    EXPECT_TRUE(second.SetInt("AllCash", 5000));
    EXPECT_TRUE(second.SetFloat("music", 0.5f));
    first.Close();
    second.Close();
    cv::PrefsStore s(Logger());
    ASSERT_TRUE(s.Open(dir_));
    EXPECT_EQ(s.GetInt("AllCash"), 5000) << "the last write wins";
    EXPECT_EQ(s.GetFloat("music"), 0.5f);
    EXPECT_TRUE(logs_.empty());
}

// A save that can be read but not written (a read-only folder, or a read-only file) is read: the player's
// progress shows, changes stay in memory for the run, nothing on disk changes, and the reason is given.
// Root writes anywhere, so as root the check runs in a child that has given up root.
TEST_F(PrefsStoreTest, ReadOnlySaveIsReadAndChangesStayInMemory) {
    struct Case {
        const char* name;
        bool folderWritable;
    };
    const Case cases[] = {{"read-only folder", false}, {"read-only file in a writable folder", true}};
    const bool root = geteuid() == 0;
    constexpr uid_t kNobody = 65534;
    // mkdtemp creates the directory for its owner alone; the unprivileged child needs to pass
    // through it.
    fs::permissions(dir_, fs::perms(0755));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = dir_ / (c.folderWritable ? "file-ro" : "folder-ro");
        {
            cv::PrefsStore s;
            ASSERT_TRUE(s.Open(dir));
            ASSERT_TRUE(s.SetInt("AllCash", 5000));
            ASSERT_TRUE(s.SetFloat("music", 0.25f));
        }
        const fs::path file = dir / cv::PrefsStore::kFileName;
        const std::string before = ReadAll(file);
        // As root the files already belong to another user than the child's, so handing over the
        // folder is enough for the second case. Without root, the mode bits of the file or folder
        // do the job.
        if (root) {
            if (c.folderWritable) {
                ASSERT_EQ(chown(dir.c_str(), kNobody, kNobody), 0);
            }
        } else {
            fs::permissions(c.folderWritable ? file : dir, fs::perms(c.folderWritable ? 0444 : 0555));
        }
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The group goes first: once the user id is given up, the process may no longer change
            // its group.
            if (root && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(2);
            std::vector<std::string> lines;
            cv::PrefsStore s([&](const std::string& l) { lines.push_back(l); });
            // Open returns false as for an unreachable store; IsReadOnly is what tells the two
            // apart.
            if (s.Open(dir) || s.IsPersistent() || !s.IsReadOnly()) _exit(3);
            if (s.GetInt("AllCash") != 5000 || s.GetFloat("music") != 0.25f) _exit(4);
            if (s.Problem().find("read-only") == std::string::npos) _exit(5);
            if (lines.size() != 1 || lines[0].find("read the saved values") == std::string::npos) _exit(6);
            if (!s.SetInt("AllCash", 10000) || s.GetInt("AllCash") != 10000) _exit(7);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << "child crashed: " << status;
        EXPECT_EQ(WEXITSTATUS(status), 0) << "child check failed";
        // Restores write permission so that the reopen below can be persistent and the teardown
        // can delete the tree.
        if (!root) fs::permissions(c.folderWritable ? file : dir, fs::perms(c.folderWritable ? 0644 : 0755));
        EXPECT_EQ(ReadAll(file), before) << "the save is untouched";
        cv::PrefsStore s(Logger());
        ASSERT_TRUE(s.Open(dir));
        EXPECT_EQ(s.GetInt("AllCash"), 5000);
        EXPECT_TRUE(s.Problem().empty());
    }
}

} // namespace
