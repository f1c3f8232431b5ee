/*
 * Builds the settings from a defaults text and an optional user text. Load decides whether there
 * is a user file, and Parse merges it over the defaults as JSON before Read checks the result, so
 * a user file may hold just the keys it changes and the merged whole still meets every rule. Since
 * Read sees one merged document, it reports faults under the name of the defaults, and Parse then
 * uses FromUser to find out which of the two supplied the faulty value.
 */
#include "game/scenes/content/SettingsContent.h"

#include "game/scenes/content/ContentError.h"
#include "game/scenes/content/JsonCheck.h"

#include <filesystem>
#include <nlohmann/json.hpp>

namespace cv::content {

namespace {

using nlohmann::json;

// Reads a list of at least minSize ids in the order of the file, which the result keeps.
std::vector<std::string> ReadIds(const JsonCheck& j, std::size_t minSize) {
    std::vector<std::string> out;
    for (const auto& item : j.Items(minSize)) {
        std::string id = item.Text();
        // Reading the bytes as unsigned lets those of 0x80 and above pass. As signed chars they
        // would be negative and would count as blanks.
        for (unsigned char c : id) {
            if (c <= ' ' || c == 0x7f)
                item.Fail("expected an id without blanks or control characters, found " +
                          JsonCheck::Excerpt(item.Value().dump()));
        }
        out.push_back(id);
    }
    return out;
}

std::string ReadAddress(const JsonCheck& j) {
    std::string a = j.Text();
    if (!SettingsContent::IsAllowedAddress(a)) {
        j.Fail("expected an http, https or market address without blanks, found " +
               JsonCheck::Excerpt(j.Value().dump()));
    }
    return a;
}

// Where a desktop or a browser sends a store address: a web page, never another store address.
std::string ReadWebAddress(const JsonCheck& j) {
    // The general address rules come first, so a value that breaks them gets their message. What
    // is left for the check below is an http or market address.
    std::string a = ReadAddress(j);
    if (!a.starts_with("https://"))
        j.Fail("expected an https address, found " + JsonCheck::Excerpt(j.Value().dump()));
    return a;
}

// Every latency and delay is limited to 0 to 600 seconds, where 0 means no wait.
float ReadSeconds(const JsonCheck& j) {
    return j.Number(0, 600);
}

// The settings spell a fill as a word: "ok" becomes true and "fail" becomes false.
bool ReadFill(const JsonCheck& j) {
    return j.OneOf({"ok", "fail"}) == "ok";
}

SettingsContent Read(const JsonCheck& root) {
    root.Object({"ads", "links", "analytics"});
    SettingsContent s;

    auto ads = root.Field("ads");
    ads.Object({"units", "testDeviceIds", "simulator"});
    auto units = ads.Field("units");
    units.Object({"_inter", "_rewarded", "_banner", "_rectBanner", "_appOpen", "_rewardInter"});
    // ForUnit has a branch for each name in kUnitNames, so the pointer is not null here. A name
    // added to that array needs a branch in ForUnit and a key in the list above, or this line
    // would write through null. Each unit needs at least one id, while the test devices below may
    // be an empty list.
    for (auto name : AdUnitIds::kUnitNames)
        *s.adUnits.ForUnit(name) = ReadIds(units.Field(name), 1);
    s.testDeviceIds = ReadIds(ads.Field("testDeviceIds"), 0);

    auto sim = ads.Field("simulator");
    sim.Object({"startLatency", "loadLatency", "fill", "adapters"});
    s.adSimulator.startLatency = ReadSeconds(sim.Field("startLatency"));
    auto lat = sim.Field("loadLatency");
    lat.Object({"interstitial", "rewarded", "rewardedInterstitial", "appOpen", "banner"});
    // The values are matched to AdLoadLatency by position. All of them are floats, so a swapped
    // pair would still compile; keep the order of the struct's fields.
    s.adSimulator.loadLatency = {ReadSeconds(lat.Field("interstitial")), ReadSeconds(lat.Field("rewarded")),
                                 ReadSeconds(lat.Field("rewardedInterstitial")),
                                 ReadSeconds(lat.Field("appOpen")), ReadSeconds(lat.Field("banner"))};
    auto fill = sim.Field("fill");
    fill.Object({"default", "overrides"});
    s.adSimulator.fillByDefault = ReadFill(fill.Field("default"));
    for (const auto& [id, value] : fill.Field("overrides").Members())
        s.adSimulator.fillOverrides[id] = ReadFill(value);
    for (const auto& a : sim.Field("adapters").Items()) {
        a.Object({"className", "state"});
        std::string state = a.Field("state").OneOf({"ready", "notready", "other"});
        s.adSimulator.adapters.push_back({a.Field("className").Text(), state == "ready" ? AdapterState::Ready
                                                                       : state == "notready"
                                                                           ? AdapterState::NotReady
                                                                           : AdapterState::Other});
    }

    auto links = root.Field("links");
    links.Object({"storePage", "developerPage", "storePackagePrefix", "privacyPolicy", "storeWebAppPrefix",
                  "storeWebDeveloperPrefix"});
    // These too are matched by position, and all are strings. The first four may be http, https or
    // market addresses, the two web prefixes https alone.
    s.links = {ReadAddress(links.Field("storePage")),
               ReadAddress(links.Field("developerPage")),
               ReadAddress(links.Field("storePackagePrefix")),
               ReadAddress(links.Field("privacyPolicy")),
               ReadWebAddress(links.Field("storeWebAppPrefix")),
               ReadWebAddress(links.Field("storeWebDeveloperPrefix"))};

    auto analytics = root.Field("analytics");
    analytics.Object({"simulator"});
    auto asim = analytics.Field("simulator");
    asim.Object({"dependencyStatus", "delay"});
    auto status = asim.Field("dependencyStatus");
    s.analytics.dependencyStatus = status.String();
    // One pass both looks for the name and builds the quoted list for the message, such as
    // "Available", "UnavailableDisabled". The names thus come from DependencyStatusNames alone,
    // and the message cannot drift from the check.
    bool known = false;
    std::string list;
    for (const auto& n : SettingsContent::DependencyStatusNames()) {
        known = known || n == s.analytics.dependencyStatus;
        list += (list.empty() ? "\"" : ", \"") + n + "\"";
    }
    if (!known)
        status.Fail("expected one of " + list + ", found " + JsonCheck::Excerpt(status.Value().dump()));
    s.analytics.delay = ReadSeconds(asim.Field("delay"));
    return s;
}

// Objects merge key by key; anything else in the override replaces the default outright.
// The recursion and the copies are only as deep as the files, which JsonCheck::ParseText bounds.
void Merge(json& base, const json& over, const std::string& userName, const std::string& pointer) {
    // A default of {"a": {"x": 1, "y": 2}} with an override of {"a": {"x": 5}} gives {"a": {"x":
    // 5, "y": 2}}. A key that the defaults lack is added too, so Read gets to see it.
    for (const auto& [key, value] : over.items()) {
        std::string p = pointer + "/" + JsonCheck::Escape(key);
        if (value.is_null()) {
            throw ContentError(userName, p,
                               "null cannot override a setting; leave the key out to keep the default");
        }
        auto it = base.find(key);
        if (it != base.end() && it->is_object() && value.is_object()) {
            Merge(*it, value, userName, p);
        } else {
            base[key] = value;
        }
    }
}

// Did the value at `pointer` come from the user file? Arrays and values replace whole, so anything at
// or below an array or value the user wrote is the user's; a key missing from a merged object is not.
bool FromUser(const json& user, std::string pointer) {
    try {
        // The first round asks for the value itself, of whatever kind. Later rounds climb one
        // level at a time and count a parent only if it is not an object. For
        // /ads/simulator/adapters/0/className missing from a user's array, entry 0 is an object
        // and is passed over, but adapters is an array, so the answer is true. Reaching the root
        // gives false, as does a pointer the library refuses to parse.
        for (bool exact = true; !pointer.empty(); exact = false) {
            json::json_pointer p(pointer);
            if (user.contains(p) && (exact || !user.at(p).is_object())) return true;
            pointer = pointer.substr(0, pointer.rfind('/'));
        }
    } catch (const json::exception&) {
    }
    return false;
}

} // namespace

const std::vector<std::string>* AdUnitIds::ForUnit(std::string_view unit) const {
    // Casting const away is sound here because the other overload writes nothing, and the result
    // is const again on return.
    return const_cast<AdUnitIds*>(this)->ForUnit(unit);
}

std::vector<std::string>* AdUnitIds::ForUnit(std::string_view unit) {
    if (unit == "_inter") return &_inter;
    if (unit == "_rewarded") return &_rewarded;
    if (unit == "_banner") return &_banner;
    if (unit == "_rectBanner") return &_rectBanner;
    if (unit == "_appOpen") return &_appOpen;
    if (unit == "_rewardInter") return &_rewardInter;
    return nullptr;
}

bool AdSimulatorSettings::Fills(const std::string& adUnitId) const {
    // An override wins in both directions: it can fail an id when the default fills, or fill one
    // when the default fails.
    auto it = fillOverrides.find(adUnitId);
    return it == fillOverrides.end() ? fillByDefault : it->second;
}

const std::vector<std::string>& SettingsContent::DependencyStatusNames() {
    static const std::vector<std::string> names = {
        "Available",           "UnavailableDisabled",   "UnavailableInvalid",
        "UnavailableMissing",  "UnavailablePermission", "UnavailableUpdaterequired",
        "UnavailableUpdating", "UnavailableOther"};
    return names;
}

bool SettingsContent::IsAllowedAddress(std::string_view a) {
    // Blanks are refused anywhere in the address. The prefixes below are compared exactly, so one
    // in capitals is refused, as is an empty address.
    for (unsigned char c : a) {
        if (c <= ' ' || c == 0x7f) return false;
    }
    std::string_view rest;
    bool web = false;
    if (a.starts_with("https://")) {
        rest = a.substr(8), web = true;
    } else if (a.starts_with("http://")) {
        rest = a.substr(7), web = true;
    } else if (a.starts_with("market://")) {
        rest = a.substr(9);
    } else {
        return false;
    }
    if (rest.empty()) return false;
    if (web) {
        // A host must come before any path, query or fragment.
        auto end = rest.find_first_of("/?#");
        std::string_view host = rest.substr(0, end);
        // An '@' would put other text in front of the real host. A rest of "a@b/c" gives the host
        // "a@b" and is refused, while an '@' after the first slash is allowed. Without a slash,
        // query or fragment, end is npos and the host is the whole rest.
        if (host.empty() || host.find('@') != std::string_view::npos) return false;
    }
    return true;
}

SettingsContent SettingsContent::Parse(std::string_view defaultsText, const std::string& defaultsName,
                                       std::optional<std::string_view> userText,
                                       const std::string& userName) {
    json doc = JsonCheck::ParseText(defaultsText, defaultsName);
    // Both roots must be objects before the merge, which looks up and inserts keys in them.
    if (!doc.is_object())
        JsonCheck(doc, defaultsName).Fail("expected an object, found " + JsonCheck::Describe(doc));
    json user;
    if (userText) {
        user = JsonCheck::ParseText(*userText, userName);
        if (!user.is_object())
            JsonCheck(user, userName).Fail("expected an object, found " + JsonCheck::Describe(user));
        // Merge names the user file in its own error, so it can stay outside the try block.
        Merge(doc, user, userName, "");
    }
    try {
        return Read(JsonCheck(doc, defaultsName));
    } catch (const ContentError& e) {
        // Blame the file that supplied the faulty value.
        if (userText && FromUser(user, e.Pointer())) {
            throw ContentError(userName, e.Pointer(), e.Reason());
        }
        throw;
    }
}

SettingsContent SettingsContent::Load(const std::string& defaultsPath, const std::string& userOverridePath,
                                      UserFile need) {
    std::string defaults = JsonCheck::ReadFile(defaultsPath);
    // With an error code the status call does not throw. If it fails for another reason, the type
    // is not not_found, and the file goes on to ReadFile.
    std::error_code ec;
    // Only a file that is not there at all counts as absent: a folder or an unreadable file is an error.
    const bool absent =
        need == UserFile::Optional &&
        std::filesystem::symlink_status(userOverridePath, ec).type() == std::filesystem::file_type::not_found;
    // An empty path means the defaults alone, even when the user file is Required.
    if (userOverridePath.empty() || absent) return Parse(defaults, defaultsPath);
    std::string user = JsonCheck::ReadFile(userOverridePath);
    // The view points into user, which lives until Parse has returned.
    return Parse(defaults, defaultsPath, std::string_view(user), userOverridePath);
}

} // namespace cv::content
