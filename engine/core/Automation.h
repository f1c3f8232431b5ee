#pragma once
// Commands of the automation driver that other modules add (input, ads, analytics): each gets the words after
// its name and answers a JSON value, or throws AutomationError with one clear sentence.
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace cv {

class GameObject;

struct AutomationError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Automation {
public:
    using Handler = std::function<nlohmann::json(const std::vector<std::string>& words)>;
    static void Register(const std::string& name, Handler h) { Table()[name] = std::move(h); }
    static const Handler* Find(const std::string& name) {
        auto it = Table().find(name);
        return it == Table().end() ? nullptr : &it->second;
    }
    // The driver's path resolver ("/Root/Child", "Class#k.member..."), for commands that take a scene object.
    using Resolver = std::function<GameObject*(const std::string& path, std::string& err)>;
    static void SetResolver(Resolver r) { ResolverSlot() = std::move(r); }
    static GameObject* ResolveObject(const std::string& path, std::string& err) {
        if (!ResolverSlot()) return err = "no path resolver is installed", nullptr;
        return ResolverSlot()(path, err);
    }

private:
    static Resolver& ResolverSlot() {
        static Resolver r;
        return r;
    }
    static std::map<std::string, Handler>& Table() {
        static std::map<std::string, Handler> t;
        return t;
    }
};

} // namespace cv

// Registers a driver command at start-up from any .cpp: CV_AUTOMATION_COMMAND(pointer) { ... return json; }
#define CV_AUTOMATION_COMMAND(NAME)                                                                          \
    static nlohmann::json cvCmd_##NAME(const std::vector<std::string>& words);                              \
    [[maybe_unused]] static const bool cvCmdReg_##NAME = [] {                                              \
        ::cv::Automation::Register(#NAME, cvCmd_##NAME);                                                    \
        return true;                                                                                        \
    }();                                                                                                    \
    static nlohmann::json cvCmd_##NAME([[maybe_unused]] const std::vector<std::string>& words)
