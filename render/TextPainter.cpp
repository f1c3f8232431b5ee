#include "render/TextPainter.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace cv::render {
namespace {

const char* const kFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
    "/usr/share/fonts/truetype/freefont/FreeSansBold.ttf",
};

struct Line {
    const char* begin;
    const char* end;
};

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
    for (const char* path : kFontFiles) {
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) continue;
        ImFontConfig cfg;
        cfg.OversampleH = 2;
        cfg.OversampleV = 2;
        small_ = io.Fonts->AddFontFromFileTTF(path, 26.0f, &cfg, io.Fonts->GetGlyphRangesDefault());
        // At this size a glyph has pixels enough without oversampling, which would bake four times as many
        // (most of the atlas, baked before the first frame).
        cfg.OversampleH = cfg.OversampleV = 1;
        large_ = io.Fonts->AddFontFromFileTTF(path, 64.0f, &cfg, io.Fonts->GetGlyphRangesDefault());
        if (small_ && large_) return;
    }
    ImFontConfig cfg;
    cfg.SizePixels = 26.0f;
    small_ = large_ = io.Fonts->AddFontDefault(&cfg);
}

ImFont* TextPainter::Pick(float sizePx) const {
    ImFont* f = sizePx > 30.0f ? large_ : small_;
    return f ? f : ImGui::GetIO().Fonts->Fonts[0];
}

ImVec2 TextPainter::Measure(const std::string& text, float sizePx) const {
    ImFont* font = Pick(sizePx);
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
        font = Pick(size);
        lines = Wrap(font, size, text, width);
        if (float(lines.size()) * size * 1.12f <= height + 1 || size <= sizePx * 0.5f) break;
        size *= 0.9f;
    }
    float lineH = size * 1.12f;
    float total = float(lines.size()) * lineH;
    int col = int(align) % 3, row = int(align) / 3; // 0 upper, 1 middle, 2 lower
    float y = row == 0 ? mn.y : row == 1 ? mn.y + (height - total) * 0.5f : mx.y - total;
    bool light = ((colour >> 0) & 0xFF) + ((colour >> 8) & 0xFF) + ((colour >> 16) & 0xFF) > 3 * 140;
    ImU32 shadowCol = IM_COL32(0, 0, 0, int(((colour >> 24) & 0xFF) * 0.45f));
    for (const Line& l : lines) {
        float w = font->CalcTextSizeA(size, 1e9f, 0, l.begin, l.end).x;
        float x = col == 0 ? mn.x : col == 1 ? mn.x + (width - w) * 0.5f : mx.x - w;
        float yy = y + (lineH - size) * 0.5f;
        if (shadow && light)
            p.List()->AddText(font, size, {x + size * 0.04f, yy + size * 0.06f}, shadowCol, l.begin, l.end);
        p.List()->AddText(font, size, {x, yy}, colour, l.begin, l.end);
        y += lineH;
    }
}

} // namespace cv::render
