/*
 * Turns the controls file into two lists of rows. Load reads the text and hands it to Parse, which
 * checks the top-level keys and the format number before it reads either list; the first problem
 * ends the load with a ContentError.
 */
#include "game/scenes/content/ControlsContent.h"

#include "game/scenes/content/JsonCheck.h"

namespace cv::content {

namespace {

// Refuses a text that is empty or longer than the limit instead of cutting it.
std::string Short(const JsonCheck& j, std::size_t most) {
    std::string text = j.Text();
    if (text.size() > most)
        j.Fail("expected at most " + std::to_string(most) + " characters, found " +
               std::to_string(text.size()));
    return text;
}

std::vector<ControlRow> ReadRows(const JsonCheck& list) {
    std::vector<ControlRow> rows;
    for (const JsonCheck& r : list.Items(1, ControlsContent::kMaxRows)) {
        r.Object({"press", "does"});
        rows.push_back({Short(r.Field("press"), ControlsContent::kMaxPress),
                        Short(r.Field("does"), ControlsContent::kMaxDoes)});
    }
    return rows;
}

} // namespace

ControlsContent ControlsContent::Parse(std::string_view text, const std::string& sourceName) {
    // The views made below point into this document and copy only strings out, so it must live
    // until both lists are read.
    nlohmann::json doc = JsonCheck::ParseText(text, sourceName);
    JsonCheck root(doc, sourceName);
    root.Object({"format", "keys", "gamepad"});
    root.Field("format").Int(1, 1);
    ControlsContent c;
    c.keys = ReadRows(root.Field("keys"));
    c.gamepad = ReadRows(root.Field("gamepad"));
    return c;
}

ControlsContent ControlsContent::Load(const std::string& path) {
    return Parse(JsonCheck::ReadFile(path), path);
}

} // namespace cv::content
