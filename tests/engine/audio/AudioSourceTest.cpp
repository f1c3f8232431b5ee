/*
 * Checks the state an AudioSource reports: its volume, whether it is playing and how far it has
 * got. The fixture builds one looping source, and tests add others to the running scene. Time
 * passes only through Seconds, which runs engine frames of a sixtieth of a second, so playback
 * positions can be predicted without waiting.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"

namespace cv {
namespace {

struct AudioFixture : ::testing::Test {
    Engine engine{Options()};
    AudioSource* music = nullptr;
    static EngineOptions Options() {
        EngineOptions o;
        o.inMemoryStore = true;
        return o;
    }
    void SetUp() override {
        engine.BuildScene(1, [&](Scene& s) {
            music = s.CreateObject("Music")->AddComponent<AudioSource>();
            music->clip = "menu_theme";
            music->loop = true;
        });
    }
    void Seconds(double s) {
        // Rounding keeps a product just under a whole number from losing a frame; 1.5 seconds
        // gives 90 frames.
        for (int i = 0; i < int(std::round(s * 60)); ++i)
            engine.Frame(1.0 / 60);
    }
};

TEST_F(AudioFixture, VolumeIsClampedToZeroToOne) {
    struct Case {
        double in;
        float out;
    };
    // NAN is expected to become 0. It compares false with both limits, so a clamp built on plain
    // comparisons could let it through. The direct setter and the registry must agree on every
    // value.
    for (Case c : {Case{0.4, 0.4f}, Case{1.5, 1}, Case{-0.1, 0}, Case{0, 0}, Case{1, 1}, Case{NAN, 0}}) {
        music->SetVolume(float(c.in));
        EXPECT_FLOAT_EQ(music->Volume(), c.out) << c.in;
        std::string err;
        ASSERT_TRUE(Registry::Set(*music, "volume", Value(c.in), &err)) << err;
        Value v;
        ASSERT_TRUE(Registry::Get(*music, "volume", v));
        EXPECT_FLOAT_EQ(float(v.AsNumber()), c.out) << "through the registry: " << c.in;
    }
    std::string err;
    ASSERT_TRUE(Registry::Set(*music, "mute", Value(true), &err)) << err;
    EXPECT_TRUE(music->mute);
    EXPECT_FALSE(Registry::Set(*music, "volume", Value("loud"), &err));
}

TEST_F(AudioFixture, PlayOnAwakeFollowsTheObjectsActivity) {
    EXPECT_TRUE(music->IsPlaying());
    music->gameObject()->SetActive(false);
    EXPECT_FALSE(music->IsPlaying());
    music->gameObject()->SetActive(true);
    EXPECT_TRUE(music->IsPlaying());
    music->Stop();
    EXPECT_FALSE(music->IsPlaying());

    AudioSource* shot = engine.ActiveScene()->CreateObject("Gun")->AddComponent<AudioSource>();
    // Adding the component to an active object starts it at once, with no frame in between.
    EXPECT_TRUE(shot->IsPlaying());
    AudioSource* quiet = nullptr;
    {
        GameObject* g = engine.ActiveScene()->CreateObject("Quiet");
        // The object is inactive while the component is added, so playOnAwake can be cleared
        // before activation would start the sound.
        g->SetActive(false);
        quiet = g->AddComponent<AudioSource>();
        quiet->playOnAwake = false;
        g->SetActive(true);
    }
    EXPECT_FALSE(quiet->IsPlaying());
}

TEST_F(AudioFixture, AClipOfKnownLengthEndsInRealTimeUnlessItLoops) {
    AudioSource* jingle = engine.ActiveScene()->CreateObject("Jingle")->AddComponent<AudioSource>();
    jingle->playOnAwake = false;
    jingle->clipLength = 2;
    jingle->Play();
    Time::SetTimeScale(0); // a paused game does not pause its sounds
    Seconds(1);
    EXPECT_TRUE(jingle->IsPlaying());
    jingle->Pause();
    Seconds(5);
    EXPECT_FALSE(jingle->IsPlaying());
    jingle->UnPause();
    EXPECT_NEAR(jingle->PlaybackTime(), 1, 1e-6) << "the pause does not count";
    // Playback resumes at 1 second, and 1.5 more would reach 2.5, past the clip's length of 2, so
    // it has ended.
    Seconds(1.5);
    EXPECT_FALSE(jingle->IsPlaying());
    jingle->loop = true;
    jingle->Play();
    Seconds(7);
    EXPECT_TRUE(jingle->IsPlaying());
    // Seven seconds of a 2 second loop are three full rounds and 1 second of the fourth.
    EXPECT_NEAR(jingle->PlaybackTime(), 1, 1e-6);
}

} // namespace
} // namespace cv
