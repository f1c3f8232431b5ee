// The more-games panel on a scene of its own: draws, the rotation and its animation cue, links, and
// catalogues smaller than three games.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/frontend/AllGameIcons.h"
#include "game/scenes/GameContent.h"
#include "game/scenes/UiBuild.h"

namespace cv {
namespace {

// Holds an engine and the panel under test. Build has to run first in each test, since the helpers
// read through the panel pointer that it sets.
class IconsPanel : public ::testing::Test {
  protected:
    // May be called again within a test. The emplace destroys the earlier engine before making the
    // next, and the panel pointer then refers to the new scene, so references taken from the old
    // panel must not be used afterwards.
    void Build(int games, int iconButtons = 3, float changeTime = 9, uint64_t seed = 0) {
        EngineOptions o;
        o.inMemoryStore = true;
        o.seed = seed;
        engine.emplace(o);
        engine->BuildScene(1, [&](Scene& s) {
            GameObject* canvas = uibuild::MakeCanvas(s, "Canvas");
            GameObject* panel =
                uibuild::MakeGroup(s, canvas, "IconsPanel", uibuild::Place::Centre({860, 260}));
            icons = panel->AddComponent<AllGameIcons>();
            for (int i = 0; i < games; ++i) {
                std::string n = std::to_string(i);
                icons->icon.push_back({"com.example.game" + n, "icon_" + n, "icon_" + n + "_pressed"});
            }
            icons->changeTime = changeTime;
            for (int i = 0; i < iconButtons; ++i) {
                Button* b = uibuild::MakeButton(s, panel, "Icon" + std::to_string(i),
                                                uibuild::Place::Centre({200, 200}), "", Color::White());
                uibuild::AddAnimator(b->gameObject(), {"IconsChanged"});
                icons->GameImages.push_back(b->gameObject());
            }
        });
        engine->Frame(1.0 / 60);
    }

    void Run(double seconds) {
        // Adding 0.5 rounds to the nearest frame. The gap 9.1 - 8.9 comes out slightly under 0.2,
        // and truncating 11.99... would run 11 frames instead of 12, shifting later samples.
        for (int i = 0, n = int(seconds * 60 + 0.5); i < n; ++i)
            engine->Frame(1.0 / 60);
    }
    // Listed in slot order, so comparing two results also compares which icon shows which game.
    std::vector<int> Indexes() const { return {icons->game1_Index, icons->game2_Index, icons->game3_Index}; }
    bool Flag(size_t k) const {
        return icons->GameImages[k]->GetComponent<Animator>()->GetBool("IconsChanged");
    }
    const std::string& Sprite(size_t k) const { return icons->GameImages[k]->GetComponent<Image>()->sprite; }
    const std::string& Pressed(size_t k) const {
        return icons->GameImages[k]->GetComponent<Button>()->pressedSprite;
    }

    std::optional<Engine> engine;
    AllGameIcons* icons = nullptr;
};

TEST_F(IconsPanel, ThreeGamesAlwaysShowAllThreeInVaryingOrder) {
    Build(3);
    EXPECT_EQ(AllGameIcons::instance, icons);
    std::set<std::vector<int>> orders;
    for (int draw = 0; draw < 40; ++draw) {
        icons->ChangeRandomIcons();
        std::vector<int> idx = Indexes();
        // Turning the indexes into a set drops their order, so this checks only that no game is
        // missing or doubled. The order is kept separately in the line below.
        EXPECT_EQ(std::set<int>(idx.begin(), idx.end()), (std::set<int>{0, 1, 2}));
        orders.insert(idx);
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(Sprite(k), icons->icon[size_t(idx[k])].IconSprite);
            EXPECT_EQ(Pressed(k), icons->icon[size_t(idx[k])].IconSpritePressed);
        }
    }
    // A single order over all 40 draws would mean that the games are not being shuffled.
    EXPECT_GT(orders.size(), 1u);
}

TEST_F(IconsPanel, RepeatedDrawKeepsTheFirstGameAndEndsWithThreeDifferent) {
    // Several seeds are tried because one lucky draw could give three different games even if
    // repeats were not handled.
    for (uint64_t seed : {0u, 1u, 2u, 3u, 4u}) {
        Build(6, 3, 9, seed);
        // The worst case, with all three slots on the same game: the first must stay at 4 while
        // the other two move to different games within 0..5.
        icons->game1_Index = icons->game2_Index = icons->game3_Index = 4;
        icons->ChangeRepeatedValues();
        auto idx = Indexes();
        EXPECT_EQ(idx[0], 4) << seed;
        EXPECT_EQ(std::set<int>(idx.begin(), idx.end()).size(), 3u) << seed;
        for (int i : idx)
            EXPECT_TRUE(i >= 0 && i < 6) << seed;
    }
}

TEST_F(IconsPanel, LinksAreTheStorePrefixAndThePackageShown) {
    Build(6);
    icons->ChangeRandomIcons();
    const std::string prefix = GameContent::Get().settings.links.storePackagePrefix;
    // With an empty prefix the link checks below would pass on bare package names.
    ASSERT_FALSE(prefix.empty());
    EXPECT_EQ(icons->Game1Link, prefix + icons->icon[size_t(icons->game1_Index)].packageName);
    EXPECT_EQ(icons->Game2Link, prefix + icons->icon[size_t(icons->game2_Index)].packageName);
    EXPECT_EQ(icons->Game3Link, prefix + icons->icon[size_t(icons->game3_Index)].packageName);
    // Empties the list of opened addresses, so the check at the end sees only the two opened here,
    // in the order they were asked for.
    engine->App().TakeOpenedUrls();
    icons->Game3();
    icons->Game1();
    EXPECT_EQ(engine->App().TakeOpenedUrls(), (std::vector<std::string>{icons->Game3Link, icons->Game1Link}));
}

TEST_F(IconsPanel, RedrawsEveryPeriodWithTheCueUpForItsFirstThird) {
    Build(8, 3, 9);
    icons->ChangeRandomIcons();
    // (time, cue expected) samples over two periods; each redraw shows as the cue rising again.
    const std::vector<std::pair<double, bool>> samples{{2.9, true},   {3.1, false}, {8.9, false},
                                                       {9.1, true},   {11.9, true}, {12.1, false},
                                                       {17.9, false}, {18.1, true}};
    double now = 0;
    for (auto [at, cue] : samples) {
        // Sample times count from the first draw, so only the difference from the previous sample
        // is run.
        Run(at - now);
        now = at;
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ(Flag(k), cue) << "at " << at << " icon " << k;
        auto idx = Indexes();
        EXPECT_EQ(std::set<int>(idx.begin(), idx.end()).size(), 3u);
    }
}

TEST_F(IconsPanel, StoppingKeepsTheIconsAndStillLowersTheCue) {
    Build(8, 3, 9);
    icons->ChangeRandomIcons();
    auto shown = Indexes();
    Run(1);
    icons->StopChangingIcons();
    // Stopping does not cut the cue short. It is still up at 1 s and has come down by 3.2 s, as it
    // would have without the stop.
    EXPECT_TRUE(Flag(0));
    Run(2.2);
    EXPECT_FALSE(Flag(0));
    // A redraw at 9 s would raise the cue again.
    Run(6.3);
    EXPECT_FALSE(Flag(0));
    Run(20);
    // More than two further periods have passed, and the three games are still the ones first
    // drawn.
    EXPECT_EQ(Indexes(), shown);
}

TEST_F(IconsPanel, FourthIconShowsTheThirdGameWithoutTheCue) {
    Build(8, 4);
    icons->ChangeRandomIcons();
    // The extra button copies the third slot rather than drawing a game of its own, so three
    // indexes are enough for four icons.
    const GameIcons& third = icons->icon[size_t(icons->game3_Index)];
    EXPECT_EQ(Sprite(3), third.IconSprite);
    EXPECT_EQ(Pressed(3), third.IconSpritePressed);
    EXPECT_TRUE(Flag(2));
    EXPECT_FALSE(Flag(3));
}

TEST_F(IconsPanel, FewerThanThreeGamesShowEachOnceAndRepeatTheLast) {
    Build(2);
    for (int draw = 0; draw < 20; ++draw) {
        icons->ChangeRandomIcons();
        EXPECT_NE(icons->game1_Index, icons->game2_Index);
        // Once the games run out, the third slot repeats the second, in picture and link alike.
        EXPECT_EQ(icons->game3_Index, icons->game2_Index);
        EXPECT_EQ(Sprite(2), Sprite(1));
        EXPECT_EQ(icons->Game3Link, icons->Game2Link);
    }
    // The rotation goes on with the small catalogue.
    Run(9.2);
    // The cue would have dropped at 3 s, so finding it up at 9.2 s proves that a redraw took
    // place.
    EXPECT_TRUE(Flag(0));

    Build(1);
    icons->ChangeRandomIcons();
    // With a single game even the first two slots have to match, so a draw must not insist on
    // different indexes here.
    EXPECT_EQ(Indexes(), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(Sprite(0), "icon_0");
    EXPECT_EQ(Sprite(2), "icon_0");
}

TEST_F(IconsPanel, EmptyCatalogueShowsNothingAndNeverDraws) {
    Build(0);
    icons->ChangeRandomIcons();
    for (GameObject* g : icons->GameImages)
        EXPECT_FALSE(g->ActiveSelf());
    EXPECT_TRUE(icons->Game1Link.empty());
    // Long enough for three redraws at 9 s each, had a rotation been started.
    Run(30);
    EXPECT_FALSE(icons->GameImages[0]->GetComponent<Animator>()->GetBool("IconsChanged"));
    // The link is empty, so pressing the icon must open nothing rather than an empty address.
    icons->Game1();
    EXPECT_TRUE(engine->App().TakeOpenedUrls().empty());
}

TEST_F(IconsPanel, HidingThePanelEndsTheRotation) {
    Build(8, 3, 9);
    icons->ChangeRandomIcons();
    auto shown = Indexes();
    Run(1);
    icons->gameObject()->SetActive(false);
    Run(8.5);
    // The cue was up when the panel was hidden at 1 s, so this also shows that hiding does not
    // leave it stuck.
    EXPECT_FALSE(Flag(0)); // no redraw at 9 s
    Run(20);
    // Showing the panel again neither draws new games nor makes up for the redraws missed while it
    // was hidden.
    icons->gameObject()->SetActive(true);
    Run(1);
    EXPECT_EQ(Indexes(), shown);
}

} // namespace
} // namespace cv
