/*
 * Finds a bold font, bakes it into ImGui's atlas at two sizes, and draws game text with whichever
 * suits the size asked for. LoadFonts needs an ImGui context and ends with both font pointers set,
 * falling back to the built-in font if matching, reading or baking fails. Measure and Centred work
 * at the given size; Draw wraps text into a rect through Wrap and shrinks it when it is too tall.
 * All three choose their font through Pick, so measuring and drawing at one size agree.
 */
#include "render/TextPainter.h"

#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "engine/core/Log.h"

namespace cv::render {
namespace {

// What the game's texts may use: Latin with Latin-1 and Latin Extended-A and -B (the letters of most
// European languages), the dashes, quotes and ellipsis of General Punctuation, and the euro sign.
const ImWchar kGlyphRanges[] = {0x0020, 0x024F, 0x2010, 0x2027, 0x2030, 0x205E, 0x20AC, 0x20AC, 0};
// These bounds serve both the fontconfig request and the later count of missing letters, 336 in
// all. They must stay within kGlyphRanges, or letters that were never baked would be counted as
// missing from the font.
constexpr ImWchar kExtendedFirst = 0x0100, kExtendedLast = 0x024F;
// The font the game is drawn with (package fonts-dejavu-core); fontconfig's nearest match when it is not
// there.
constexpr const char* kWantedFont = "DejaVu Sans:bold";

// `index` is the face to use when the file holds several.
struct FontFile {
    std::string path;
    std::string family;
    int index = 0;
};

#ifdef __EMSCRIPTEN__
// A page has no fontconfig: the web build packs the same DejaVu file into its data at its Debian path.
std::optional<FontFile> MatchFont() {
    FontFile f{"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "DejaVu Sans Bold", 0};
    if (!std::ifstream(f.path, std::ios::binary)) return std::nullopt;
    return f;
}
#else
// The string fontconfig hands back belongs to the pattern, so it is copied here, before the
// pattern is destroyed. A missing property gives an empty string.
std::string PatternString(FcPattern* p, const char* object) {
    FcChar8* value = nullptr;
    return FcPatternGetString(p, object, 0, &value) == FcResultMatch && value ? reinterpret_cast<char*>(value)
                                                                              : std::string();
}

// Asks fontconfig for the wanted font, preferring one that has every Latin Extended letter.
std::optional<FontFile> MatchFont() {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return std::nullopt;
    std::optional<FontFile> found;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(kWantedFont));
    FcCharSet* letters = FcCharSetCreate();
    if (pattern && letters) {
        for (FcChar32 c = kExtendedFirst; c <= kExtendedLast; ++c)
            FcCharSetAddChar(letters, c);
        FcPatternAddCharSet(pattern, FC_CHARSET, letters);
        // Both substitutions have to run before FcFontMatch, which expects a pattern already
        // filled in by the configuration and the defaults.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        // The match is only the nearest font installed; it may be another family or lack some of
        // the letters, which LoadFonts checks after baking.
        if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
            FontFile f;
            f.path = PatternString(match, FC_FILE);
            f.family = PatternString(match, FC_FAMILY);
            const std::string style = PatternString(match, FC_STYLE);
            if (!style.empty()) f.family += " " + style;
            FcPatternGetInteger(match, FC_INDEX, 0, &f.index);
            // A match without a file path counts as no font at all.
            if (!f.path.empty()) found = f;
            FcPatternDestroy(match);
        }
    }
    if (letters) FcCharSetDestroy(letters);
    if (pattern) FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return found;
}
#endif

// The file's bytes in memory ImGui owns, or null: ImGui's own file loading asserts on an unreadable file.
ImFont* AddFont(const FontFile& file, float sizePx, int oversample) {
    std::ifstream in(file.path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that did not open has its fail bit set without end-of-file, and ends here.
    if (!in.good() && !in.eof()) return nullptr;
    if (bytes.size() < 12) return nullptr;
    // The atlas frees this block with ImGui's own allocator, so it has to come from MemAlloc. Each
    // call makes its own copy, since two fonts may not share one owned block.
    void* data = ImGui::MemAlloc(bytes.size());
    std::copy(bytes.begin(), bytes.end(), static_cast<char*>(data));
    ImFontConfig cfg;
    cfg.OversampleH = cfg.OversampleV = oversample;
    cfg.FontNo = file.index;
    // ImGui keeps the pointer to the ranges until the atlas is built, so they must be a lasting
    // array and not a local one.
    return ImGui::GetIO().Fonts->AddFontFromMemoryTTF(data, int(bytes.size()), sizePx, &cfg, kGlyphRanges);
}

// Call this only after the atlas is built. The no-fallback lookup matters: the ordinary one
// returns a substitute glyph, and nothing would seem missing.
int MissingExtendedLetters(ImFont* font) {
    int missing = 0;
    for (ImWchar c = kExtendedFirst; c <= kExtendedLast; ++c)
        if (!font->FindGlyphNoFallback(c)) ++missing;
    return missing;
}

// One wrapped line as a span of the caller's string, which must stay alive and unchanged while the
// lines are in use.
struct Line {
    const char* begin;
    const char* end;
};

// Splits at newlines first, then wraps each paragraph to the width. "a\n\nb" gives three lines
// with the middle one empty, but a newline at the very end adds none, and empty text gives no
// lines.
std::vector<Line> Wrap(ImFont* font, float size, const std::string& text, float width) {
    std::vector<Line> lines;
    const char* s = text.c_str();
    const char* end = s + text.size();
    float scale = size / font->FontSize;
    while (s < end) {
        const char* nl = std::find(s, end, '\n');
        const char* cur = s;
        while (cur < nl) {
            const char* brk = font->CalcWordWrapPositionA(scale, cur, nl, std::max(1.0f, width));
            if (brk == cur) brk = cur + 1; // a single glyph wider than the rect still goes somewhere
            const char* e = brk;
            // Spaces at a break are left out of both lines; otherwise they would count in the
            // measured width and push centred or right-aligned text off its place.
            while (e > cur && (e[-1] == ' '))
                --e;
            lines.push_back({cur, e});
            cur = brk;
            while (cur < nl && *cur == ' ')
                ++cur;
        }
        if (nl == s) lines.push_back({s, s});
        s = nl < end ? nl + 1 : end;
    }
    return lines;
}

} // namespace

void TextPainter::LoadFonts() {
    ImGuiIO& io = ImGui::GetIO();
    const std::optional<FontFile> file = MatchFont();
    if (file) {
        small_ = AddFont(*file, 26.0f, 2);
        // At this size a glyph has pixels enough without oversampling, which would bake four times as many
        // (most of the atlas, baked before the first frame).
        large_ = small_ ? AddFont(*file, 64.0f, 1) : nullptr;
        // Build does the actual baking, and the glyph count below depends on it.
        if (small_ && large_ && io.Fonts->Build()) {
            const int missing = MissingExtendedLetters(small_);
            const int letters = kExtendedLast - kExtendedFirst + 1;
            if (missing == 0)
                Log::Infof("UI font: {} ({}), with every letter of Latin Extended-A and -B", file->family,
                           file->path);
            else
                Log::Errorf("UI font: {} ({}) lacks {} of the {} letters of Latin Extended-A and -B; install "
                            "fonts-dejavu-core for them",
                            file->family, file->path, missing, letters);
            return;
        }
        Log::Errorf("The UI font {} ({}) could not be read; drawing with ImGui's built-in font", file->family,
                    file->path);
        // Drops whatever was added before the failure. small_ and large_ may point at removed
        // fonts until they are set again below.
        io.Fonts->Clear();
    } else {
        Log::Error("No font found through fontconfig (the game draws with DejaVu Sans Bold, from the package "
                   "fonts-dejavu-core); drawing with ImGui's built-in font, which has no letters beyond "
                   "Latin-1");
    }
    ImFontConfig cfg;
    cfg.SizePixels = 26.0f;
    small_ = large_ = io.Fonts->AddFontDefault(&cfg);
}

// Sizes up to 30 px scale the 26 px font, larger ones the 64 px font, so neither is stretched far.
// While the pointers are still null, the atlas's first font is used, so the atlas must hold one.
ImFont* TextPainter::Pick(float sizePx) const {
    ImFont* f = sizePx > 30.0f ? large_ : small_;
    return f ? f : ImGui::GetIO().Fonts->Fonts[0];
}

ImVec2 TextPainter::Measure(const std::string& text, float sizePx) const {
    ImFont* font = Pick(sizePx);
    // The huge maximum width and the wrap width of 0 mean only newlines break the text.
    return font->CalcTextSizeA(sizePx, 1e9f, 0, text.c_str(), text.c_str() + text.size());
}

void TextPainter::Centred(UiPainter& p, ImVec2 centre, const std::string& text, float sizePx, ImU32 colour,
                          bool shadow) const {
    ImFont* font = Pick(sizePx);
    ImVec2 sz = font->CalcTextSizeA(sizePx, 1e9f, 0, text.c_str(), text.c_str() + text.size());
    ImVec2 at{centre.x - sz.x * 0.5f, centre.y - sz.y * 0.5f};
    if (shadow)
        p.List()->AddText(font, sizePx, {at.x + sizePx * 0.05f, at.y + sizePx * 0.07f},
                          IM_COL32(0, 0, 0, 110), text.c_str(), text.c_str() + text.size());
    p.List()->AddText(font, sizePx, at, colour, text.c_str(), text.c_str() + text.size());
}

// Text that is still too tall at the smallest size is drawn anyway and runs over the rect.
void TextPainter::Draw(UiPainter& p, const Frame& f, const std::string& text, float sizePx, ImU32 colour,
                       TextAnchor align, bool shadow) const {
    if (text.empty() || sizePx < 1) return;
    ImVec2 mn = f.BoundsMin(), mx = f.BoundsMax();
    float width = mx.x - mn.x, height = mx.y - mn.y;
    float size = sizePx;
    std::vector<Line> lines;
    ImFont* font = Pick(size);
    // Shrink until the wrapped text fits the rect's height (down to half size).
    for (int i = 0; i < 8; ++i) {
        // The font is chosen again on each pass, because shrinking past 30 px moves to the smaller
        // one.
        font = Pick(size);
        lines = Wrap(font, size, text, width);
        // For example, two lines at 20 px need 44.8 px; in a 40 px rect the next pass at 18 px
        // needs 40.3 and fits within the 1 px slack. The eighth pass is at 0.9^7, about 0.48 of
        // the size, so the loop always leaves through this break, with `lines` wrapped for the
        // final `size`.
        if (float(lines.size()) * size * 1.12f <= height + 1 || size <= sizePx * 0.5f) break;
        size *= 0.9f;
    }
    float lineH = size * 1.12f;
    float total = float(lines.size()) * lineH;
    // This relies on the anchors being numbered row by row, three to a row: 5 is column 2, row 1,
    // the right of the middle row.
    int col = int(align) % 3, row = int(align) / 3; // 0 upper, 1 middle, 2 lower
    float y = row == 0 ? mn.y : row == 1 ? mn.y + (height - total) * 0.5f : mx.y - total;
    // Only light text gets a shadow: white sums to 765 and passes 420, while pure red at 255 does
    // not.
    bool light = ((colour >> 0) & 0xFF) + ((colour >> 8) & 0xFF) + ((colour >> 16) & 0xFF) > 3 * 140;
    // The shadow fades along with the text: alpha 255 gives 114.
    ImU32 shadowCol = IM_COL32(0, 0, 0, int(((colour >> 24) & 0xFF) * 0.45f));
    for (const Line& l : lines) {
        float w = font->CalcTextSizeA(size, 1e9f, 0, l.begin, l.end).x;
        float x = col == 0 ? mn.x : col == 1 ? mn.x + (width - w) * 0.5f : mx.x - w;
        // Centres the glyphs in the line height, which is 12% more than the text size.
        float yy = y + (lineH - size) * 0.5f;
        if (shadow && light)
            p.List()->AddText(font, size, {x + size * 0.04f, yy + size * 0.06f}, shadowCol, l.begin, l.end);
        p.List()->AddText(font, size, {x, yy}, colour, l.begin, l.end);
        y += lineH;
    }
}

} // namespace cv::render
