// The drawing quality picked from the GL driver's name: CPU rasterisers get the light tier, GPUs keep
// multisampling and the fine shadows, and the environment overrides win either way.
#include <gtest/gtest.h>

#include "render/QualityTier.h"

using namespace cv::render;

TEST(QualityTier, SoftwareRenderersAreToldFromGpus) {
    struct Case {
        const char* renderer;
        const char* vendor;
        bool software;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", "Mesa", true},
        {"LLVMPIPE (LLVM 11.0.1, 128 bits)", "Mesa/X.org", true},
        {"softpipe", "Mesa/X.org", true},
        {"Mesa X11 swrast", "Mesa Project", true},
        {"Software Rasterizer", "Mesa Project", true},
        {"GDI Generic", "Microsoft Corporation", true},
        {"Apple Software Renderer", "Apple Inc.", true},
        {"Google SwiftShader", "Google Inc.", true},
        {"ANGLE (Vulkan 1.1.0 (SwiftShader Device (Subzero)))", "Google Inc. (Google)", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "Intel", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", "AMD", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", "NVIDIA Corporation", false},
        {"virgl (Mesa Intel(R) Xe Graphics)", "Mesa", false},
        {"", "", false}, // no name at all: assume the hardware the game was made for
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSoftwareRenderer(c.renderer, c.vendor), c.software) << c.renderer;
        RenderQuality q = ChooseQuality(c.renderer, c.vendor, nullptr, nullptr);
        EXPECT_EQ(q.tier, c.software ? QualityTier::Low : QualityTier::High) << c.renderer;
    }
}

TEST(QualityTier, LowTierIsLighterOnEveryCount) {
    RenderQuality low = QualityOf(QualityTier::Low), high = QualityOf(QualityTier::High);
    EXPECT_EQ(low.msaaSamples, 0);
    EXPECT_LT(low.shadowMapSize, high.shadowMapSize);
    EXPECT_LT(low.shadowTaps, high.shadowTaps);
    EXPECT_GT(high.msaaSamples, 0);
    // The shadows stay on in both.
    EXPECT_GT(low.shadowMapSize, 0);
    EXPECT_GE(low.shadowTaps, 1);
}

TEST(QualityTier, EnvironmentOverridesWin) {
    const char* llvmpipe = "llvmpipe (LLVM 15.0.6, 256 bits)";
    const char* gpu = "NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2";
    struct Case {
        const char* renderer;
        const char* tier;
        const char* msaa;
        QualityTier wantTier;
        int wantSamples;
    };
    const Case cases[] = {
        {llvmpipe, nullptr, "4", QualityTier::Low, 4}, // samples asked for on a CPU rasteriser
        {gpu, nullptr, "0", QualityTier::High, 0},     // none on a GPU
        {gpu, nullptr, " 8 ", QualityTier::High, 8},
        {gpu, nullptr, "64", QualityTier::High, 16}, // clamped to what drivers offer
        {gpu, nullptr, "-2", QualityTier::High, 0},
        {gpu, nullptr, "lots", QualityTier::High, 4}, // not a number: the tier's own count
        {gpu, nullptr, "", QualityTier::High, 4},
        {gpu, "low", nullptr, QualityTier::Low, 0},
        {llvmpipe, " HIGH", nullptr, QualityTier::High, 4},
        {llvmpipe, "ultra", nullptr, QualityTier::Low, 0}, // unknown tier: the driver decides
        {llvmpipe, "high", "2", QualityTier::High, 2},
    };
    for (const Case& c : cases) {
        RenderQuality q = ChooseQuality(c.renderer, "", c.tier, c.msaa);
        std::string what =
            std::string(c.renderer) + " tier=" + (c.tier ? c.tier : "-") + " msaa=" + (c.msaa ? c.msaa : "-");
        EXPECT_EQ(q.tier, c.wantTier) << what;
        EXPECT_EQ(q.msaaSamples, c.wantSamples) << what;
        EXPECT_EQ(q.shadowMapSize, QualityOf(c.wantTier).shadowMapSize) << what;
    }
}
