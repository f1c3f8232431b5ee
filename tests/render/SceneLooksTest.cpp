// What the window's renderer collects for the objects the gameplay scene is built with: each object's own
// parts (the draw lists with it shown, less those with it hidden) carry the marks of its picture, so an
// object the builders leave without its look shows up here as a plain shape.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/draw/Look.h"
#include "render/DrawLists.h"
#include "render/PoseInterpolator.h"
#include "render/SceneCollector.h"
#include "tests/mission/MissionSession.h"

namespace cv::render {
namespace {

using Kind = std::tuple<MeshId, Material, bool>; // mesh, material, see-through
using Picture = std::map<Kind, int>;

Picture Count(const DrawLists& lists) {
    Picture p;
    for (size_t m = 0; m < kMeshCount; ++m)
        for (bool seeThrough : {false, true})
            for (const Instance& i : (seeThrough ? lists.transparent : lists.opaque)[m])
                ++p[{MeshId(m), Material(int(i.material)), seeThrough}];
    return p;
}

int Parts(const Picture& p, MeshId mesh, Material mat) {
    int n = 0;
    for (const auto& [kind, count] : p)
        if (std::get<0>(kind) == mesh && std::get<1>(kind) == mat) n += count;
    return n;
}

int Meshes(const Picture& p, MeshId mesh) {
    int n = 0;
    for (const auto& [kind, count] : p)
        if (std::get<0>(kind) == mesh) n += count;
    return n;
}

std::string Describe(const Picture& p) {
    std::string s;
    for (const auto& [kind, count] : p)
        s += "mesh " + std::to_string(int(std::get<0>(kind))) + " material " +
             std::to_string(int(std::get<1>(kind))) + (std::get<2>(kind) ? " see-through" : "") + ": " +
             std::to_string(count) + "\n";
    return s.empty() ? "nothing\n" : s;
}

struct SceneLooks : ::testing::Test {
    cv::testing::MissionSession game;

    GameObject* Named(const std::string& name) {
        auto all = game.engine().ActiveScene()->FindAll(name);
        return all.empty() ? nullptr : all.front();
    }
    GameObject* WithLook(LookKind kind) {
        for (const auto& go : game.engine().ActiveScene()->Objects())
            if (const Look* l = go->GetComponent<Look>(); l && l->kind == kind) return go.get();
        return nullptr;
    }

    Picture Collect(bool skipCity) {
        SceneCollector collector;
        PoseInterpolator poses;
        DrawLists out;
        collector.Collect(game.engine(), poses, skipCity, 1.0f, 1.0f / 60, {0, 50, -200}, out);
        return Count(out);
    }

    // The parts drawn for `go` and what is under it, shown with all its parents.
    Picture PictureOf(GameObject* go, bool skipCity = true) {
        for (GameObject* up = go; up; up = up->Parent())
            up->SetActive(true);
        Picture shown = Collect(skipCity);
        go->SetActive(false);
        Picture hidden = Collect(skipCity);
        go->SetActive(true);
        Picture own;
        for (const auto& [kind, count] : shown)
            if (int d = count - hidden[kind]; d != 0) own[kind] = d;
        return own;
    }
};

// The gunfight level has every kind of look: the armed van, a gang, traffic, the character and the spots.
TEST_F(SceneLooks, EveryBuiltLookReachesTheCollector) {
    game.Open(6);
    struct Case {
        const char* what;
        GameObject* object;
        std::vector<std::pair<MeshId, Material>> has; // parts its picture must have
        std::vector<MeshId> lacks;                    // meshes it must not be drawn with
    };
    GameObject* van = nullptr;
    for (const auto& go : game.engine().ActiveScene()->Objects())
        if (go->ActiveInHierarchy() && go->Tag() == "Player") van = go.get();
    ASSERT_NE(van, nullptr);
    GameObject* gang = Named("Gangster Group");
    ASSERT_TRUE(gang && gang->ChildCount() > 0);
    const Case cases[] = {
        // Cargo box, cab glass and lamps rather than one painted box.
        {"van", van, {{MeshId::Cube, Material::Glass}, {MeshId::Cube, Material::Glow}}, {}},
        // Four turning wheels of its own (the car object has no wheel children).
        {"traffic car",
         Named("Traffic Car 1"),
         {{MeshId::Wheel, Material::Plain}, {MeshId::Cube, Material::Glass}},
         {}},
        // A head on a body and a gun held forward, not a capsule.
        {"gangster",
         gang->Child(0),
         {{MeshId::Sphere, Material::Plain}, {MeshId::Cube, Material::Metal}},
         {MeshId::Cylinder}},
        {"character", Named("Third_person"), {{MeshId::Sphere, Material::Plain}}, {MeshId::Cylinder}},
        // Smoke rising from the fireball.
        {"blast",
         Named("Blast Front"),
         {{MeshId::Sphere, Material::Plain}, {MeshId::Sphere, Material::Glow}},
         {}},
        // A streak and rays around the flash's core.
        {"van's shooting effect",
         Named("Shooting Effect"),
         {{MeshId::Cube, Material::Glow}, {MeshId::Sphere, Material::Glow}},
         {}},
        {"gangster's gun fire",
         Named("Gun Fire"),
         {{MeshId::Cube, Material::Glow}, {MeshId::Sphere, Material::Glow}},
         {}},
        // The frame and the P painted on the pad, under a beam.
        {"parking spot",
         Named("Parking"),
         {{MeshId::Cube, Material::Marking}, {MeshId::Cube, Material::Pad}, {MeshId::Cube, Material::Beam}},
         {}},
        // The turning diamond over the pad.
        {"return spot", Named("Return"), {{MeshId::Cube, Material::Glow}, {MeshId::Cube, Material::Pad}}, {}},
        {"gang zone",
         Named("Gang Zone"),
         {{MeshId::Cube, Material::Pad}, {MeshId::Cube, Material::Glow}},
         {}},
        // The gold band round the bag.
        {"cash bag",
         Named("DollarBag"),
         {{MeshId::Cube, Material::Metal}, {MeshId::Cube, Material::Plain}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.object) {
            ADD_FAILURE() << "not in the scene";
            continue;
        }
        Picture p = PictureOf(c.object);
        for (auto [mesh, mat] : c.has)
            EXPECT_GT(Parts(p, mesh, mat), 0) << "mesh " << int(mesh) << " material " << int(mat) << " in\n"
                                              << Describe(p);
        for (MeshId mesh : c.lacks)
            EXPECT_EQ(Meshes(p, mesh), 0) << "mesh " << int(mesh) << " in\n" << Describe(p);
    }
}

// The static city is the city decoration's: left out when that draws it, drawn as plain boxes otherwise.
TEST_F(SceneLooks, TheCityIsLeftToItsDecoration) {
    game.Open(0);
    GameObject* city = WithLook(LookKind::City);
    ASSERT_NE(city, nullptr);
    EXPECT_TRUE(PictureOf(city, true).empty()) << Describe(PictureOf(city, true));
    Picture plain = PictureOf(city, false);
    EXPECT_GT(Parts(plain, MeshId::Cube, Material::Plain), 10) << Describe(plain);
    // A building standing alone under the city root is still the city's.
    ASSERT_NE(Named("Kiosk West"), nullptr);
    EXPECT_TRUE(PictureOf(Named("Kiosk West"), true).empty());
}

} // namespace
} // namespace cv::render
