#pragma once
// Drawing settings picked once at start from what the GL driver says it is: a software rasteriser (every
// pixel shaded on the CPU) gets single-sampled pixels, a smaller sun shadow map and a single shadow tap; a
// GPU keeps multisampling and the finer shadows. $CASHVAN_QUALITY ("low"/"high") forces a tier and
// $CASHVAN_MSAA the sample count, whatever the driver. Header only: no GL here, so the tests use it as is.
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace cv::render {

enum class QualityTier { Low, High };

struct RenderQuality {
    QualityTier tier = QualityTier::High;
    int msaaSamples = 4;
    int shadowMapSize = 2048;
    int shadowTaps = 4; // 1 or 4 filtered comparisons per shaded pixel
};

namespace detail {

inline std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

inline std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

} // namespace detail

inline bool IsSoftwareRenderer(std::string_view renderer, std::string_view vendor) {
    std::string r = detail::Lower(renderer), v = detail::Lower(vendor);
    // Mesa's CPU drivers, the Windows GDI fallback, Apple's software renderer, SwiftShader.
    static constexpr std::array<std::string_view, 8> kRenderers{
        "llvmpipe",          "softpipe",    "swrast",      "software rasterizer",
        "software renderer", "gdi generic", "swiftshader", "microsoft basic render"};
    for (std::string_view k : kRenderers)
        if (r.find(k) != std::string::npos) return true;
    return v.find("swiftshader") != std::string::npos;
}

inline RenderQuality QualityOf(QualityTier tier) {
    RenderQuality q;
    q.tier = tier;
    if (tier == QualityTier::Low) {
        q.msaaSamples = 0;
        q.shadowMapSize = 1024;
        q.shadowTaps = 1;
    }
    return q;
}

inline std::optional<QualityTier> ParseTier(std::string_view text) {
    std::string t = detail::Lower(detail::Trim(text));
    if (t == "low") return QualityTier::Low;
    if (t == "high") return QualityTier::High;
    return std::nullopt;
}

inline std::optional<int> ParseSamples(std::string_view text) {
    text = detail::Trim(text);
    int n = 0;
    auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || err != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return std::clamp(n, 0, 16);
}

inline RenderQuality ChooseQuality(std::string_view renderer, std::string_view vendor,
                                   const char* tierOverride, const char* msaaOverride) {
    std::optional<QualityTier> forced = tierOverride ? ParseTier(tierOverride) : std::nullopt;
    RenderQuality q = QualityOf(
        forced.value_or(IsSoftwareRenderer(renderer, vendor) ? QualityTier::Low : QualityTier::High));
    if (std::optional<int> samples = msaaOverride ? ParseSamples(msaaOverride) : std::nullopt)
        q.msaaSamples = *samples;
    return q;
}

inline std::string Describe(const RenderQuality& q) {
    std::string msaa =
        q.msaaSamples > 0 ? std::to_string(q.msaaSamples) + "x multisampling" : "no multisampling";
    return std::string(q.tier == QualityTier::Low ? "low" : "high") + " (" + msaa + ", " +
           std::to_string(q.shadowMapSize) + " shadow map, " + std::to_string(q.shadowTaps) + " shadow taps)";
}

} // namespace cv::render
