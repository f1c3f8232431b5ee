/*
 * Runs the game from a text protocol: one command line in, one line of JSON out. Run reads lines
 * and passes each to Handle, which splits it with Tokenize, lets Dispatch carry it out and wraps
 * the result or the error as an answer. Game time moves only when a command asks for frames, in
 * fixed steps of 1/fps, so the pace of the input does not matter. Commands that Dispatch does not
 * know itself go to the handlers registered with Automation. The constructor and destructor order
 * matters, since the log, the engine and the path resolver rest on the data folder and on each
 * other.
 */
#include "app/Driver.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>

#include <fmt/format.h>

#include "app/GameSetup.h"
#include "app/ScratchDir.h"
#include "engine/core/Automation.h"
#include "engine/core/Excerpt.h"
#include "engine/core/Log.h"
#include "engine/store/PrefsStore.h"

namespace cv {
using json = nlohmann::json;

namespace {
// Thrown for input the driver refuses. Handle turns it into an answer with ok false, and the
// session goes on with the next line.
struct CommandError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A word of the command line, as an error quotes it.
std::string Quoted(const std::string& word) {
    return "'" + Excerpt(word) + "'";
}

// 64 bits on every target: a wasm long has 32, and a frame count or 32-bit check must not depend on it.
std::int64_t ParseLong(const std::string& s, const char* what) {
    // stoll stops at the first character it cannot use, so "12abc" gives 12 with used at 2 of 5
    // and is refused. Text without digits and numbers beyond 64 bits throw inside and end in the
    // same message.
    try {
        size_t used = 0;
        std::int64_t v = std::stoll(s, &used);
        if (used == s.size()) return v;
    } catch (const std::exception&) {
    }
    throw CommandError(std::string(what) + " must be a whole number, not " + Quoted(s));
}

double ParseDouble(const std::string& s, const char* what) {
    try {
        size_t used = 0;
        double v = std::stod(s, &used);
        // Besides trailing text, this refuses "inf" and "nan", which stod accepts and which would
        // upset the frame arithmetic.
        if (used == s.size() && std::isfinite(v)) return v;
    } catch (const std::exception&) {
    }
    throw CommandError(std::string(what) + " must be a number, not " + Quoted(s));
}

// Frames for a wait of `s` seconds, within the bound of one wait.
std::int64_t WaitFrames(double s, int fps, const char* what) {
    // Rounds up so that a wait is never shorter than asked: 0.51 s at 60 fps is 30.6, so 31
    // frames. The tiny subtraction keeps a product that lands a hair above a whole number from
    // costing one frame more.
    const double frames = std::ceil(s * fps - 1e-9);
    // Written as a negated test so that a NaN would be refused too. It comes before the cast,
    // because converting an oversized double to an integer is undefined.
    if (!(frames <= double(Driver::kMaxWaitFrames)))
        throw CommandError(std::string(what) + " must be at most " +
                           fmt::format("{:g}", double(Driver::kMaxWaitFrames) / fps) + " seconds (" +
                           std::to_string(Driver::kMaxWaitFrames) + " frames at " + std::to_string(fps) +
                           " fps), not " + fmt::format("{}", s));
    // A negative wait becomes no frames; for "until" that means the condition is tested just once.
    return frames > 0 ? std::int64_t(frames) : 0;
}

// Puts back together a value or name that Tokenize split at blanks: "find Main Camera" joined from
// word 1 gives "Main Camera".
std::string Join(const std::vector<std::string>& w, size_t from) {
    std::string s;
    for (size_t i = from; i < w.size(); ++i)
        s += (i > from ? " " : "") + w[i];
    return s;
}
} // namespace

Driver::Driver(DriverOptions opts) : opts_(std::move(opts)) {
    // Keeps the divisions by fps valid and time moving forward.
    if (opts_.fps <= 0) opts_.fps = 60;
    dataDir_ = opts_.dataDir;
    std::string lockNote;
    if (dataDir_.empty()) {
        // A fresh folder of its own, locked from the start, so that the clearing of folders that killed
        // sessions left behind never takes a live one.
        scratch_ = std::make_unique<ScratchDir>("cashvan-drive", ScratchDir::ClearStale);
        dataDir_ = scratch_->Path();
    } else {
        // The note cannot be logged yet, since the log is set up in this same folder; it is held
        // until Log::Configure has run.
        lockNote = DataDirLock::AcquireOrThrow(lock_, dataDir_);
    }
    Log::Configure(dataDir_, false);
    if (!lockNote.empty()) Log::Error(lockNote);
    EngineOptions eo;
    eo.dataDir = dataDir_;
    eo.inMemoryStore = dataDir_.empty(); // no scratch folder could be made
    eo.seed = opts_.seed;
    engine_ = std::make_unique<Engine>(eo);
    SetUpGame(*engine_, GameSetupOptions{dataDir_, opts_.settingsFile, true});
    paths_ = std::make_unique<PathResolver>(*engine_);
    // Lets registered commands look up scene objects by path. The callback reports failure through
    // err and a null result, so no exception leaves it. It captures this driver, which is why the
    // destructor has to clear it.
    Automation::SetResolver([this](const std::string& p, std::string& err) -> GameObject* {
        try {
            return paths_->Object(p);
        } catch (const std::exception& e) {
            err = e.what();
            return nullptr;
        }
    });
}

Driver::~Driver() {
    // Taken down in reverse order of use: first the callback that points at this driver, then the
    // resolver that refers to the engine, then the engine. The log closes after the engine so that
    // messages from its shutdown still have somewhere to go.
    Automation::SetResolver(nullptr);
    paths_.reset();
    engine_.reset();
    Log::Shutdown();
    scratch_.reset(); // removes the session's own folder, lock last
}

// Splits at blanks, but not inside a JSON string or inside brackets, so {"x": 1, "y": 2} stays one
// word. Quotes and backslashes are kept, because the words are parsed as JSON later.
std::vector<std::string> Driver::Tokenize(const std::string& line) {
    std::vector<std::string> out;
    std::string cur;
    bool inStr = false, esc = false, any = false;
    int depth = 0;
    for (char ch : line) {
        if (inStr) {
            cur += ch;
            // The character after a backslash is taken as it is, so \" does not end the string.
            if (esc)
                esc = false;
            else if (ch == '\\')
                esc = true;
            else if (ch == '"')
                inStr = false;
            continue;
        }
        if (ch == '"') inStr = true, any = true;
        if (ch == '[' || ch == '{') ++depth;
        // The depth never drops below zero; a stray closing bracket would otherwise stop every
        // later blank from splitting words.
        if ((ch == ']' || ch == '}') && depth > 0) --depth;
        if ((ch == ' ' || ch == '\t' || ch == '\r') && depth == 0) {
            if (any) out.push_back(cur);
            cur.clear();
            any = false;
            continue;
        }
        cur += ch;
        any = true;
    }
    // The last word has no blank after it. An unclosed string or bracket also ends here and is
    // left for the JSON parser to refuse.
    if (any) out.push_back(cur);
    return out;
}

// JSON is tried first and a scene path second. So 5, true and "text" in quotes are values, while a
// bare word that is not JSON is looked up as an object. A name that happens to be valid JSON is
// therefore read as a value.
Value Driver::ParseArg(const std::string& text) {
    // With exceptions switched off, a failed parse gives a discarded value, which is the normal
    // way for a path to arrive here.
    json j = json::parse(text, nullptr, false);
    if (!j.is_discarded()) {
        try {
            return PathResolver::FromJson(j);
        } catch (const PathError& e) {
            throw CommandError(e.what());
        }
    }
    try {
        return paths_->Reference(text);
    } catch (const PathError& e) {
        throw CommandError(Quoted(text) +
                           " is neither a JSON value nor a path to a scene object: " + e.what());
    }
}

json Driver::FrameAnswer() const {
    auto& c = engine_->Clock();
    return json{{"scene", engine_->ActiveSceneIndex()},
                {"time", c.time},
                {"realtime", c.unscaledTime},
                {"frame", c.frameCount}};
}

// Each frame gets the same step whatever the real time: 120 frames at 60 fps pass 2 seconds to the
// engine.
void Driver::RunFrames(std::int64_t n) {
    double dt = 1.0 / opts_.fps;
    for (std::int64_t i = 0; i < n; ++i)
        engine_->Frame(dt);
}

static bool Compare(const json& a, const std::string& cmp, const json& b) {
    if (cmp == "==") return a == b;
    if (cmp == "!=") return a != b;
    if (!a.is_number() || !b.is_number())
        throw CommandError("operator " + cmp + " needs numbers on both sides");
    double x = a.get<double>(), y = b.get<double>();
    if (cmp == "<") return x < y;
    if (cmp == "<=") return x <= y;
    if (cmp == ">") return x > y;
    if (cmp == ">=") return x >= y;
    throw CommandError("unknown operator " + Quoted(cmp) + " (use ==, !=, <, <=, >, >=)");
}

// The type is part of the answer, so a stored int 1 and a float 1 stay distinguishable, as setpref
// also needs them to be.
static json PrefJson(const PrefValue& v) {
    if (std::holds_alternative<int32_t>(v)) return json{{"int", std::get<int32_t>(v)}};
    return json{{"float", PathResolver::ToJson(Value(std::get<float>(v)))}};
}

// Tries the built-in commands first, so a registered handler with the same name would not be
// reached. The word list must not be empty; Handle makes sure of that. Failures leave as
// exceptions, and a command with nothing to report answers null.
json Driver::Dispatch(const std::vector<std::string>& w) {
    const std::string& cmd = w[0];
    // Between min and max words in all, the command's own included; extra words are refused, never ignored.
    auto need = [&](size_t min, size_t max, const char* usage) {
        if (w.size() < min) throw CommandError(std::string("usage: ") + usage);
        // w[max] is the first word too many: "load 3 4" with a maximum of 2 names '4'.
        if (w.size() > max)
            throw CommandError(std::string("usage: ") + usage + " (unexpected " + Quoted(w[max]) + ")");
    };
    constexpr size_t kAny = SIZE_MAX;
    if (cmd == "start") {
        need(1, 1, "start");
        if (!engine_->LoadScene(0)) throw CommandError("the start-up scene could not be loaded");
        return json{{"scene", 0}};
    }
    if (cmd == "load") {
        need(2, 2, "load N");
        std::int64_t n = ParseLong(w[1], "the scene index");
        // Checked before narrowing, so that a huge number cannot wrap onto a real index.
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max() ||
            !Engine::HasSceneBuilder(int(n)))
            throw CommandError("there is no scene with index " + Excerpt(w[1]));
        engine_->LoadScene(int(n));
        return json{{"scene", n}};
    }
    if (cmd == "frames") {
        need(2, 2, "frames N");
        std::int64_t n = ParseLong(w[1], "the frame count");
        if (n < 0) throw CommandError("the frame count must not be negative");
        if (n > kMaxWaitFrames)
            throw CommandError("the frame count must be at most " + std::to_string(kMaxWaitFrames) +
                               ", not " + std::to_string(n));
        RunFrames(n);
        return FrameAnswer();
    }
    if (cmd == "seconds") {
        need(2, 2, "seconds S");
        double s = ParseDouble(w[1], "the seconds");
        if (s < 0) throw CommandError("the seconds must not be negative");
        RunFrames(WaitFrames(s, opts_.fps, "the seconds"));
        return FrameAnswer();
    }
    if (cmd == "until") {
        need(4, 5, "until PATH OP VALUE [MAXSECONDS]");
        const std::string& cmp = w[2];
        // Operator, value and longest wait are all checked before the first frame runs, so a
        // mistyped command does not advance the game.
        if (cmp != "==" && cmp != "!=" && cmp != "<" && cmp != "<=" && cmp != ">" && cmp != ">=")
            throw CommandError("unknown operator " + Quoted(cmp) + " (use ==, !=, <, <=, >, >=)");
        json target = json::parse(w[3], nullptr, false);
        if (target.is_discarded())
            throw CommandError("the value to compare with must be JSON, not " + Quoted(w[3]));
        if (cmp != "==" && cmp != "!=" && !target.is_number())
            throw CommandError("operator " + cmp + " needs a number to compare with");
        // Without a limit the wait ends after 60 game seconds, which is 3600 frames at 60 fps.
        double maxS = w.size() > 4 ? ParseDouble(w[4], "the longest wait") : 60.0;
        std::int64_t maxFrames = WaitFrames(maxS, opts_.fps, "the longest wait");
        auto holds = [&]() {
            json cur;
            try {
                cur = paths_->Get(w[1]);
            } catch (const PathError&) {
                return false; // what it names may appear later, as a scene loads
            }
            // For != the inner comparison has to be false: 5 against 3 gives false == false, so
            // the condition holds. A path that cannot be read yet never gets here, so it does not
            // satisfy != either.
            if (cmp == "==" || cmp == "!=") return (cur == target) == (cmp == "==");
            // A value that is not a number, such as null before it is set, counts as not yet met;
            // without this test Compare would throw and end the wait.
            return cur.is_number() && Compare(cur, cmp, target);
        };
        // Tested before any frame, so a condition that already holds costs no game time. Running
        // out of frames is not an error: the answer is still ok, with met false.
        bool met = holds();
        for (std::int64_t i = 0; !met && i < maxFrames; ++i) {
            RunFrames(1);
            met = holds();
        }
        json a = FrameAnswer();
        a["met"] = met;
        return a;
    }
    if (cmd == "get") {
        need(2, 2, "get PATH");
        return paths_->Get(w[1]);
    }
    if (cmd == "set") {
        need(3, kAny, "set PATH VALUE");
        // The value is everything after the path, joined again, so an object path with blanks in
        // it needs no quotes here. In "call" each word is a separate argument.
        paths_->Set(w[1], ParseArg(Join(w, 2)));
        return nullptr;
    }
    if (cmd == "call") {
        need(2, kAny, "call PATH ARG...");
        std::vector<Value> args;
        for (size_t i = 2; i < w.size(); ++i)
            args.push_back(ParseArg(w[i]));
        return PathResolver::ToJson(paths_->Call(w[1], args));
    }
    if (cmd == "find") {
        need(2, kAny, "find NAME");
        std::string name = Join(w, 1);
        json a = json::array();
        for (Scene* s : engine_->LoadedScenes())
            for (GameObject* g : s->FindAll(name))
                a.push_back(PathResolver::ObjectPath(g));
        return a;
    }
    if (cmd == "pref") {
        need(2, 2, "pref KEY");
        auto v = engine_->Prefs().Lookup(w[1]);
        return v ? PrefJson(*v) : json(nullptr);
    }
    if (cmd == "prefs") {
        need(1, 1, "prefs");
        json o = json::object();
        for (auto& e : engine_->Prefs().Entries())
            o[e.key] = PrefJson(e.value);
        return o;
    }
    if (cmd == "setpref") {
        need(4, 4, "setpref KEY int V | setpref KEY float V");
        PrefsStore& store = engine_->Prefs();
        bool saved = false;
        if (w[2] == "int") {
            std::int64_t v = ParseLong(w[3], "the value");
            // Checked while still 64 bits wide, so 2147483648 is refused and does not turn into a
            // negative number.
            if (v < INT32_MIN || v > INT32_MAX) throw CommandError("the value does not fit a 32-bit int");
            saved = store.SetInt(w[1], int32_t(v));
        } else if (w[2] == "float") {
            float f = 0;
            std::string err;
            // A double can be outside what a float holds, so the conversion reports failure
            // through err and nothing is written in that case.
            if (!ValueConv<float>::From(Value(ParseDouble(w[3], "the value")), f, err))
                throw CommandError("the value: " + err);
            saved = store.SetFloat(w[1], f);
        } else {
            throw CommandError("the type must be int or float, not " + Quoted(w[2]));
        }
        // The store keeps the old value when it refuses a write; so does the answer.
        if (!saved) throw CommandError("the value was not saved: " + store.LastError());
        return nullptr;
    }
    if (cmd == "log") {
        need(1, 1, "log");
        json a = json::array();
        for (auto& l : Log::Take())
            a.push_back(json{{"level", l.error ? "error" : "info"}, {"text", l.text}});
        return a;
    }
    if (cmd == "urls") {
        need(1, 1, "urls");
        json a = json::array();
        for (auto& u : engine_->App().TakeOpenedUrls())
            a.push_back(u);
        return a;
    }
    if (cmd == "quitrequested") {
        need(1, 1, "quitrequested");
        return engine_->App().QuitRequested();
    }
    if (cmd == "pause" || cmd == "resume") {
        need(1, 1, cmd == "pause" ? "pause" : "resume");
        engine_->SetApplicationPaused(cmd == "pause");
        return nullptr;
    }
    if (const Automation::Handler* h = Automation::Find(cmd)) {
        // Handlers get only the words after the command's own name, and their errors are turned
        // into the driver's own kind.
        std::vector<std::string> rest(w.begin() + 1, w.end());
        try {
            return (*h)(rest);
        } catch (const AutomationError& e) {
            throw CommandError(e.what());
        }
    }
    throw CommandError("unknown command " + Quoted(cmd));
}

// Gives an empty string for blank lines and # comments, which Run does not print. For every other
// line there is one answer, so a client can match answers to commands by order.
std::string Driver::Handle(const std::string& raw) {
    std::string line = raw;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') return {};
    std::vector<std::string> words = Tokenize(line);
    if (words.empty()) return {};
    // Only a bare "quit" ends the session; with further words it becomes an error below and the
    // driver keeps running.
    if (words[0] == "quit" && words.size() == 1) {
        finished_ = true;
        return nlohmann::ordered_json{{"ok", true}, {"value", nullptr}}.dump();
    }
    nlohmann::ordered_json answer;
    try {
        if (words[0] == "quit") throw CommandError("usage: quit (unexpected " + Quoted(words[1]) + ")");
        answer = nlohmann::ordered_json{{"ok", true}, {"value", Dispatch(words)}};
    } catch (const std::exception& e) {
        answer = nlohmann::ordered_json{{"ok", false}, {"error", e.what()}};
    }
    // Bytes that are not valid UTF-8 are replaced in the output. The default setting would throw
    // here, outside the try block above.
    return answer.dump(-1, ' ', false, json::error_handler_t::replace);
}

int Driver::Run(std::istream& in, std::ostream& out) {
    std::string line;
    while (!finished_ && std::getline(in, line)) {
        std::string a = Handle(line);
        // Flushed after each answer, because a client on a pipe may wait for it before sending the
        // next command.
        if (!a.empty()) out << a << '\n' << std::flush;
    }
    // Ends the same way after quit and at the end of input; failed commands show only in their
    // answers, not in the return value.
    return 0;
}

} // namespace cv
