#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "kits/minimap/Minimap.h"
#include "kits/minimap/MinimapMarker.h"

using namespace cv;

namespace {

struct MinimapTest : ::testing::Test {
    Engine engine{Options()};
    Minimap* map = nullptr;
    GameObject* van = nullptr;
    GameObject* stage = nullptr;
    MinimapMarker* park = nullptr;
    MinimapMarker* errand = nullptr;

    static EngineOptions Options() {
        EngineOptions o;
        o.inMemoryStore = true;
        return o;
    }
    void SetUp() override {
        engine.BuildScene(3, [&](Scene& s) {
            map = s.CreateObject("Minimap")->AddComponent<Minimap>();
            van = s.CreateObject("Van");
            van->transform().SetPosition({10, 0, 10});
            stage = s.CreateObject("Stage");
            GameObject* spot = s.CreateObject("ParkingSpot", stage);
            spot->transform().SetPosition({13, 0, 14});
            park = spot->AddComponent<MinimapMarker>();
            park->icon = "park";
            GameObject* e = s.CreateObject("Errand", stage);
            e->transform().SetPosition({10, 0, 60});
            errand = e->AddComponent<MinimapMarker>();
        });
    }
    const MinimapMarkerView* Find(const std::vector<MinimapMarkerView>& v, const MinimapMarker* m) {
        for (auto& x : v)
            if (x.marker == m) return &x;
        return nullptr;
    }
};

void ExpectMap(Vec2 got, Vec2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
}

} // namespace

TEST_F(MinimapTest, MapCoordinatesFollowTheTargetAndTurnWithItWhenAsked) {
    std::string err;
    ASSERT_TRUE(Registry::Set(*map, "target", Value(van), &err)) << err;
    EXPECT_EQ(map->FollowTarget(), van);
    map->scale = 2;
    // North up: offsets (3, 4) m from the van read as (6, 8) map units.
    ExpectMap(map->WorldToMap({13, 0, 14}), {6, 8});
    van->transform().SetPosition({13, 0, 10});
    ExpectMap(map->WorldToMap({13, 0, 14}), {0, 8});

    // Heading up: the van faces +X (yaw 90), so what lies east is up the map and what lies south is to the
    // right.
    map->rotateWithTarget = true;
    van->transform().SetRotation(Quat::Euler(0, 90, 0));
    EXPECT_NEAR(map->Heading(), 90.0f, 1e-3f);
    ExpectMap(map->WorldToMap({18, 0, 10}), {0, 10});
    ExpectMap(map->WorldToMap({13, 0, 5}), {10, 0});

    // No target: the fixed centre, north up.
    map->SetFollowTarget(nullptr);
    map->centre = {0, 0, 0};
    ExpectMap(map->WorldToMap({1, 5, -2}), {2, -4});
}

TEST_F(MinimapTest, MarkersListShownSpotsAndClampFarOnesToTheEdge) {
    map->SetFollowTarget(van);
    map->radius = 30;
    auto views = map->Markers();
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0].marker, park); // creation order
    EXPECT_EQ(views[0].icon, "park");
    ExpectMap(views[0].map, {3, 4});
    EXPECT_TRUE(views[0].inside);
    ASSERT_EQ(views[1].marker, errand);
    EXPECT_FALSE(views[1].inside); // 50 m north, beyond 30
    ExpectMap(views[1].map, {0, 30});
}

TEST_F(MinimapTest, HiddenMarkersAndInactiveSpotsAreNotShown) {
    std::string err;
    ASSERT_TRUE(Registry::Call(*park, "Hide", {}, nullptr, &err)) << err;
    EXPECT_EQ(Find(map->Markers(), park), nullptr);
    EXPECT_NE(Find(map->Markers(), errand), nullptr);

    // The hidden flag outlives the spot being hidden and shown again (a stage leaving and re-entering play).
    park->gameObject()->SetActive(false);
    park->gameObject()->SetActive(true);
    EXPECT_EQ(Find(map->Markers(), park), nullptr);
    park->Show();
    EXPECT_NE(Find(map->Markers(), park), nullptr);

    // A hidden parent (a stage not in play) hides its markers; so does disabling the marker.
    stage->SetActive(false);
    EXPECT_TRUE(map->Markers().empty());
    EXPECT_TRUE(park->Visible());
    EXPECT_FALSE(park->Shown());
    stage->SetActive(true);
    errand->SetEnabled(false);
    auto views = map->Markers();
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].marker, park);
}

TEST_F(MinimapTest, DestroyedMarkersLeaveTheList) {
    engine.Destroy(stage);
    engine.Frame(1.0 / 60);
    EXPECT_TRUE(map->Markers().empty());
    // A fresh scene starts with only its own markers.
    engine.BuildScene(3, [&](Scene& s) {
        map = s.CreateObject("Minimap")->AddComponent<Minimap>();
        s.CreateObject("Spot")->AddComponent<MinimapMarker>();
    });
    EXPECT_EQ(map->Markers().size(), 1u);
}
