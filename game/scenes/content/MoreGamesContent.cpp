/*
 * Turns the JSON catalogue of other games into a MoreGamesContent and checks it on the way. Load
 * reads the file and hands its text to Parse, which takes each entry through JsonCheck, so a fault
 * is reported at the value that holds it and under the source name. The name rules are plain
 * predicates, and the caller that knows the JSON value words the error.
 */
#include "game/scenes/content/MoreGamesContent.h"

#include "game/scenes/content/JsonCheck.h"

#include <cctype>

namespace cv::content {

namespace {

bool IsIconName(std::string_view n) {
    // The cast matters: isalpha is undefined for a negative char, which a byte above 127 can be.
    if (n.empty() || !std::isalpha(static_cast<unsigned char>(n[0]))) return false;
    for (unsigned char c : n) {
        if (!std::isalnum(c) && c != '_') return false;
    }
    return true;
}

std::string ReadIcon(const JsonCheck& j) {
    std::string n = j.Text();
    if (!IsIconName(n))
        j.Fail("expected a picture name of letters, digits and _, found " +
               JsonCheck::Excerpt(j.Value().dump()));
    return n;
}

} // namespace

bool MoreGamesContent::IsPackageName(std::string_view name) {
    // Two or more dot-separated parts, each a letter followed by letters, digits or _.
    int parts = 0;
    std::size_t i = 0;
    // The loop runs while i <= size, so that a trailing dot yields one more, empty part and is
    // refused. "com.maker.game" gives parts at 0, 4 and 10, then i becomes 15, past the size of
    // 14, and parts is 3. An empty name fails on its first, empty part.
    while (i <= name.size()) {
        std::size_t end = name.find('.', i);
        if (end == std::string_view::npos) end = name.size();
        std::string_view part = name.substr(i, end - i);
        if (part.empty() || !std::isalpha(static_cast<unsigned char>(part[0]))) return false;
        for (unsigned char c : part) {
            if (!std::isalnum(c) && c != '_') return false;
        }
        ++parts;
        i = end + 1;
    }
    return parts >= 2;
}

MoreGamesContent MoreGamesContent::Parse(std::string_view text, const std::string& sourceName) {
    nlohmann::json doc = JsonCheck::ParseText(text, sourceName);
    JsonCheck root(doc, sourceName);
    root.Object({"changeTime", "games"});
    MoreGamesContent c;
    c.changeTime = root.Field("changeTime").Number(0.5f, 3600);
    for (const auto& g : root.Field("games").Items(3)) {
        g.Object({"packageName", "icon", "iconPressed"});
        auto pkg = g.Field("packageName");
        MoreGamesRecord r{pkg.Text(), ReadIcon(g.Field("icon")), ReadIcon(g.Field("iconPressed"))};
        if (!IsPackageName(r.packageName)) {
            pkg.Fail("expected a package name like com.maker.game, found " +
                     JsonCheck::Excerpt(pkg.Value().dump()));
        }
        // With at least three entries and no package twice, three different games can be drawn.
        for (const auto& other : c.games) {
            if (other.packageName == r.packageName)
                pkg.Fail("the package " + JsonCheck::Excerpt(pkg.Value().dump()) + " is listed twice");
        }
        c.games.push_back(std::move(r));
    }
    return c;
}

MoreGamesContent MoreGamesContent::Load(const std::string& path) {
    return Parse(JsonCheck::ReadFile(path), path);
}

} // namespace cv::content
