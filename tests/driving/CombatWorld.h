#pragma once
// A small gunfight for the combat tests: a walkable 80 x 80 plane, the van (tagged "Player", a box, a
// kinematic body), a gangster group with up to two gangsters (capsules tagged "gang" and "gang2" with agents
// and a muzzle), the player's health bar, a wall of scenery, the game manager with GamePlay and the UI
// manager with UIManager.
#include <memory>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Image.h"
#include "game/driving/NavMeshManager.h"
#include "game/frontend/LevelSelection.h"
#include "game/mission/GamePlay.h"
#include "game/mission/UIManager.h"
#include "tests/driving/DrivingTestKit.h"

namespace cv::drivingtest {

inline NavBuildSettings CombatNavSettings() {
    NavBuildSettings s;
    s.agentRadius = 0.4f;
    s.cellSize = 0.5f;
    return s;
}

inline std::unique_ptr<NavMesh> CombatNavMesh() {
    static const std::vector<unsigned char> data = [] {
        NavGeometry g;
        g.AddQuad({0, 0, 0}, 80, 80);
        auto m = NavMesh::Build(g, CombatNavSettings());
        return m ? std::vector<unsigned char>(m->TileData(), m->TileData() + m->TileDataSize())
                 : std::vector<unsigned char>{};
    }();
    return data.empty() ? nullptr : NavMesh::FromTileData(data.data(), data.size(), CombatNavSettings());
}

struct Gangster {
    GameObject* body = nullptr;
    GameObject* muzzle = nullptr;
    GameObject* gunFire = nullptr;
    NavMeshManager* script = nullptr;
    NavAgent* agent = nullptr;
};

struct CombatFixture : DrivingFixture {
    GameObject* gm = nullptr;
    GamePlay* game = nullptr;
    UIManager* ui = nullptr;
    GameObject* screens = nullptr;
    GameObject* van = nullptr;
    GameObject* blast = nullptr;
    GameObject* healthBar = nullptr;
    Image* fill = nullptr;
    GameObject* group = nullptr;
    GameObject* wall = nullptr;
    std::vector<Gangster> gangsters;

    // Builds the scene; `more` adds to it before the lifecycle runs. The van's origin sits half a metre up,
    // so its look-out ray (from its origin along its forward) meets a gangster in front of it.
    void BuildCombat(int level, const std::vector<Vec3>& gangsterAt, Vec3 vanAt = {0, 0.5f, 0},
                     float vanYaw = 0, const std::function<void(Scene&)>& more = {}) {
        LevelSelection::Level_Index = level;
        gangsters.clear();
        Build([&](Scene& s) {
            ASSERT_TRUE(s.AddSystem<NavSystem>().SetMesh(CombatNavMesh()));
            gm = s.CreateObject("GameManager");
            game = gm->AddComponent<GamePlay>();
            GameObject* uiObject = s.CreateObject("UIManager");
            ui = uiObject->AddComponent<UIManager>();
            ui->ui_manager = gm;
            game->UI_Manager = uiObject;
            screens = s.CreateObject("Screens", canvas);
            for (int i = 0; i < 3; ++i)
                s.CreateObject("Screen " + std::to_string(i), screens)->SetActive(false);
            ui->Screens = screens;

            van = s.CreateObject("Van");
            van->SetTag("Player");
            van->transform().SetPositionAndRotation(vanAt, Quat::Euler(0, vanYaw, 0));
            van->AddComponent<BoxCollider>(Vec3{0, 1, 0}, Vec3{2, 2, 4});
            van->AddComponent<Rigidbody>()->SetKinematic(true);
            blast = s.CreateObject("Blast", van);
            blast->SetTag("nuk 02");
            blast->SetActive(false);
            game->Van = van;

            healthBar = s.CreateObject("HealthBar", canvas);
            fill = s.CreateObject("Fill", healthBar)->AddComponent<Image>();

            wall = s.CreateObject("Wall");
            wall->transform().SetPosition({0, 2, -30});
            wall->AddComponent<BoxCollider>(Vec3{}, Vec3{60, 4, 1});

            group = s.CreateObject("Gangster Group");
            for (size_t i = 0; i < gangsterAt.size(); ++i) {
                Gangster g;
                g.body = s.CreateObject("Gangster " + std::to_string(i + 1), group);
                g.body->SetTag(i == 0 ? "gang" : "gang2");
                // Facing the van.
                Vec3 to = vanAt - gangsterAt[i];
                g.body->transform().SetPositionAndRotation(
                    gangsterAt[i], Quat::LookRotation(Vec3{to.x, 0, to.z}.Normalized()));
                g.body->AddComponent<CapsuleCollider>(Vec3{0, 0.9f, 0}, 0.4f, 1.8f);
                g.body->AddComponent<Rigidbody>()->SetKinematic(true);
                g.agent = g.body->AddComponent<NavAgent>();
                g.agent->SetSpeed(7);
                g.agent->SetRadius(0.4f);
                g.muzzle = s.CreateObject("Muzzle", g.body);
                g.muzzle->transform().SetLocalPosition({0.25f, 1.35f, 0.5f});
                g.gunFire = s.CreateObject("Gun Fire", g.muzzle);
                g.gunFire->SetActive(false);
                g.script = g.body->AddComponent<NavMeshManager>();
                g.script->nav = g.agent;
                g.script->CheckObj = g.muzzle;
                g.script->Gun = g.gunFire;
                g.script->game_play = gm;
                g.script->HealthBar = healthBar;
                gangsters.push_back(g);
            }
            if (more) more(s);
        });
        Frames(); // starts; the level opens on its objective dialog, paused
        Time::SetTimeScale(1);
        screens->Child(0)->SetActive(false);
        Log::Take();
    }
    void Seconds(float s) { Frames(int(s * 60 + 0.5f)); }
};

} // namespace cv::drivingtest
