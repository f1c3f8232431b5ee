/*
 * Turns the captions JSON into a CaptionsContent. Load reads the file and passes its text to
 * Parse, which checks the top-level names and the format number and then calls ReadGroup once for
 * each section. Each call brings a table pairing JSON keys with string members, and that table
 * decides which captions the section must have and where they go. A new caption therefore needs a
 * member, a table entry and a larger array size.
 */
#include "game/scenes/content/CaptionsContent.h"

#include <algorithm>
#include <array>

#include "game/scenes/content/JsonCheck.h"

namespace cv::content {

namespace {

// Pairs a JSON key with the member that receives its text. The pointer to member lets one
// ReadGroup serve every section's struct. The key is only a view, so it must point at text that
// outlives the table, as the string literals below do.
template <class Group> struct Slot {
    std::string_view key;
    std::string Group::*field;
};

// One screen's captions: every slot present, nothing else, each a short non-empty string.
template <class Group, std::size_t N>
void ReadGroup(const JsonCheck& root, std::string_view name, Group& group,
               const std::array<Slot<Group>, N>& slots) {
    JsonCheck g = root.Field(name);
    // Unknown keys are looked for before missing ones. With "tittle" in place of "title", the
    // report names the misspelt key and lists the valid ones, where the second loop would only
    // find "title" absent.
    for (const auto& [key, member] : g.Members()) {
        // The init-capture is needed because C++17 does not let a lambda capture a structured
        // binding by its plain name.
        bool known =
            std::any_of(slots.begin(), slots.end(), [&k = key](const Slot<Group>& s) { return s.key == k; });
        if (known) continue;
        // Built only for the failure message; for the start-up section it reads "title, loading".
        std::string list;
        for (const auto& s : slots)
            list += (list.empty() ? "" : ", ") + std::string(s.key);
        member.Fail("unknown caption \"" + key + "\" (expected one of: " + list + ")");
    }
    // Goes through the table, not the file, so each slot must be found whatever order the file
    // uses.
    for (const auto& s : slots) {
        JsonCheck c = g.Field(s.key);
        std::string text = c.Text();
        // size() counts bytes of UTF-8, so a letter such as é counts as two. A text of exactly
        // kMaxLength passes.
        if (text.size() > CaptionsContent::kMaxLength)
            c.Fail("expected a caption of at most " + std::to_string(CaptionsContent::kMaxLength) +
                   " characters, found " + std::to_string(text.size()));
        group.*(s.field) = std::move(text);
    }
}

} // namespace

// sourceName is used for reporting: it goes to the parser and to the root check, so problems can
// be traced to their source.
CaptionsContent CaptionsContent::Parse(std::string_view text, const std::string& sourceName) {
    nlohmann::json doc = JsonCheck::ParseText(text, sourceName);
    JsonCheck root(doc, sourceName);
    // A new section must be named here as well as being given its own ReadGroup call below.
    root.Object({"format", "startup", "consent", "ads", "settings", "menu", "levels", "gameplay", "desktop"});
    // The lower and upper bounds are both 1, so no other format number is accepted, and this is
    // settled before any caption is read.
    root.Field("format").Int(1, 1);
    CaptionsContent c;

    using St = Startup;
    // The array size must match the number of entries. One too small does not compile; one too
    // large compiles but leaves a blank slot with an empty key and a null member pointer, which
    // ReadGroup would then try to read. The doubled braces are for std::array and the plain array
    // inside it.
    ReadGroup(root, "startup", c.startup,
              std::array<Slot<St>, 2>{{{"title", &St::title}, {"loading", &St::loading}}});

    using Co = Consent;
    ReadGroup(root, "consent", c.consent,
              std::array<Slot<Co>, 7>{{{"heading", &Co::heading},
                                       {"line1", &Co::line1},
                                       {"line2", &Co::line2},
                                       {"line3", &Co::line3},
                                       {"privacyPolicy", &Co::privacyPolicy},
                                       {"no", &Co::no},
                                       {"ok", &Co::ok}}});

    using Ad = AdPanels;
    // The start-up scene puts "noThanks" on both the reward and the unlock offer, so changing that
    // text changes both buttons.
    ReadGroup(root, "ads", c.ads,
              std::array<Slot<Ad>, 8>{{{"rewardTitle", &Ad::rewardTitle},
                                       {"rewardHint", &Ad::rewardHint},
                                       {"unlockTitle", &Ad::unlockTitle},
                                       {"noVideoTitle", &Ad::noVideoTitle},
                                       {"noVideoMessage", &Ad::noVideoMessage},
                                       {"ok", &Ad::ok},
                                       {"noThanks", &Ad::noThanks},
                                       {"adStarting", &Ad::adStarting}}});

    using Se = Settings;
    ReadGroup(root, "settings", c.settings,
              std::array<Slot<Se>, 6>{{{"music", &Se::music},
                                       {"sound", &Se::sound},
                                       {"steering", &Se::steering},
                                       {"wheel", &Se::wheel},
                                       {"buttons", &Se::buttons},
                                       {"tilt", &Se::tilt}}});

    using Me = Menu;
    // "settings" here is a single caption inside the menu section, separate from the top-level
    // section of the same name.
    ReadGroup(root, "menu", c.menu,
              std::array<Slot<Me>, 9>{{{"title", &Me::title},
                                       {"play", &Me::play},
                                       {"settings", &Me::settings},
                                       {"moreGames", &Me::moreGames},
                                       {"rateUs", &Me::rateUs},
                                       {"moreApps", &Me::moreApps},
                                       {"exit", &Me::exit},
                                       {"moreGamesHint", &Me::moreGamesHint},
                                       {"support", &Me::support}}});

    using Le = Levels;
    ReadGroup(root, "levels", c.levels,
              std::array<Slot<Le>, 5>{{{"title", &Le::title},
                                       {"level", &Le::level},
                                       {"watchToUnlock", &Le::watchToUnlock},
                                       {"loading", &Le::loading},
                                       {"tip", &Le::tip}}});

    using Ga = Gameplay;
    // Keys belong to their section: "support" and "rateUs" appear here and in the menu, are stored
    // separately and may have different texts.
    ReadGroup(root, "gameplay", c.gameplay,
              std::array<Slot<Ga>, 26>{{{"parking", &Ga::parking},
                                        {"drive", &Ga::drive},
                                        {"reverse", &Ga::reverse},
                                        {"look", &Ga::look},
                                        {"pistol", &Ga::pistol},
                                        {"gangster", &Ga::gangster},
                                        {"distanceUnit", &Ga::distanceUnit},
                                        {"mission", &Ga::mission},
                                        {"paused", &Ga::paused},
                                        {"home", &Ga::home},
                                        {"retry", &Ga::retry},
                                        {"resume", &Ga::resume},
                                        {"next", &Ga::next},
                                        {"levelFailed", &Ga::levelFailed},
                                        {"timesUpOffer", &Ga::timesUpOffer},
                                        {"levelComplete", &Ga::levelComplete},
                                        {"time", &Ga::time},
                                        {"support", &Ga::support},
                                        {"allComplete", &Ga::allComplete},
                                        {"thanks", &Ga::thanks},
                                        {"rateUsTitle", &Ga::rateUsTitle},
                                        {"rateUsAsk", &Ga::rateUsAsk},
                                        {"rateUs", &Ga::rateUs},
                                        {"later", &Ga::later},
                                        {"warning", &Ga::warning},
                                        {"ready", &Ga::ready}}});

    using De = Desktop;
    // The key "auto" is stored in the member automatic, because auto is a C++ keyword. It is the
    // only slot whose key and member names differ.
    ReadGroup(root, "desktop", c.desktop,
              std::array<Slot<De>, 15>{{{"open", &De::open},
                                        {"title", &De::title},
                                        {"display", &De::display},
                                        {"window", &De::window},
                                        {"fullScreen", &De::fullScreen},
                                        {"quality", &De::quality},
                                        {"auto", &De::automatic},
                                        {"low", &De::low},
                                        {"high", &De::high},
                                        {"fps", &De::fps},
                                        {"off", &De::off},
                                        {"on", &De::on},
                                        {"controls", &De::controls},
                                        {"keys", &De::keys},
                                        {"gamepad", &De::gamepad}}});
    return c;
}

// The path doubles as the source name, so problems are reported against the file. The text that
// was read only has to last for this call, as Parse returns captions held in strings of their own.
CaptionsContent CaptionsContent::Load(const std::string& path) {
    return Parse(JsonCheck::ReadFile(path), path);
}

} // namespace cv::content
