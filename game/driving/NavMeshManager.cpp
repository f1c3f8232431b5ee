/*
 * Drives an enemy that chases the van, shoots at it and takes damage itself. While flag is set,
 * Update keeps sending the agent to the van; touching the van clears it and parting sets it again.
 * Shots and contacts both go through TakeDemage, which drains the health bar in steps and fails
 * the level when the bar is empty. The gun's pause is kept in range: Shoot sets it to 0 and the
 * delayed GunStop restores it. TakeDemage_01 and TakeDemage_02 count down separate pools, and
 * either one running out ends in Die.
 */
#include "game/driving/NavMeshManager.h"

#include <cmath>

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Image.h"
#include "game/frontend/LevelSelection.h"
#include "game/mission/GamePlay.h"
#include "game/mission/LevelTraits.h"
#include "game/mission/UIManager.h"

namespace cv {
namespace {
// The object a hit or contact stands for: the body the collider belongs to, else the collider's own object.
GameObject* BodyOf(Collider& c) {
    Rigidbody* rb = c.AttachedRigidbody();
    return rb ? rb->gameObject() : c.gameObject();
}
// Checks the body as well, so an untagged collider on a part of the van still counts as the
// player.
bool IsPlayer(Collider& c) {
    return c.CompareTag("Player") || BodyOf(c)->CompareTag("Player");
}
} // namespace

void NavMeshManager::Awake() {
    flag = true;
}

void NavMeshManager::Start() {
    c = 0;
    GamePlay* gp = game_play ? game_play->GetComponent<GamePlay>() : nullptr;
    // Must come before GetBlastObject, which searches the children of Player.
    Player = gp ? gp->Van : nullptr;
    GetBlastObject();
}

void NavMeshManager::GetBlastObject() {
    if (!Player) return;
    for (int i = 0; i < Player->ChildCount(); ++i) {
        GameObject* child = Player->Child(i);
        // Looks at direct children only, and the last match wins. The first tag is compared with
        // its trailing space.
        if (child->CompareTag("nuk 01 ") || child->CompareTag("nuk 02")) BlastObject = child;
    }
}

void NavMeshManager::Update() {
    if (flag) {
        if (nav && Player) {
            Vec3 van = Player->transform().Position();
            // On gunfight levels the agent hurries at 15 while more than 10 units away and slows
            // to 10 from there on; on other levels its speed is left alone.
            if (TraitsOfLevel(LevelSelection::Level_Index).gunfight)
                nav->SetSpeed(Distance(van, transform().Position()) > 10 ? 15.0f : 10.0f);
            // Set again every frame because the van keeps moving.
            nav->SetDestination(van);
        }
    } else if (health <= 0) {
        if (nav) nav->Stop();
        Log::Info("Completed");
    }
    // A ray of length 0 (the gun cooling down) meets nothing.
    if (Player && range > 0 &&
        Physics::Raycast(Player->transform().Position(), Player->transform().Forward(), range))
        Shoot();
}

// Needs a second ray, from CheckObj, to meet the player; the van's own ray in Update only decides
// whether to try.
void NavMeshManager::Shoot() {
    if (!CheckObj || range <= 0) return;
    RaycastHit hit;
    if (!Physics::Raycast(CheckObj->transform().Position(), CheckObj->transform().Forward(), range, hit))
        return;
    if (!IsPlayer(*hit.collider)) return;
    if (Gun) Gun->SetActive(true);
    Gang = BodyOf(*hit.collider);
    TakeDemage(5);
    // Blocks further shots, both here and in Update, until GunStop runs after kCoolDown.
    range = 0;
    Invoke("GunStop", kCoolDown);
}

void NavMeshManager::GunStop() {
    if (Gang) {
        // A small pitch kick on the van; the quaternion is renormalised so the van keeps a true rotation.
        Quat q = Gang->transform().Rotation();
        // Replaces the x component instead of adding to it. For a level van and a 0.02 s frame it
        // becomes about -0.01, a pitch of roughly 1.1 degrees.
        q.x = std::sin(-0.5f * Time::DeltaTime());
        Gang->transform().SetRotation(q.Normalized());
    }
    range = kRange;
    if (Gun) Gun->SetActive(false);
}

// Counts calls and charges only every eleventh: ten calls bring c to 10, the next makes it 11,
// resets it and takes the loss. Health drops by the amount of that one call, 5 for a shot or 2 for
// a contact, while the bar drops by a tenth either way.
void NavMeshManager::TakeDemage(float amount) {
    c += 1;
    Image* bar = HealthBar && HealthBar->Child(0) ? HealthBar->Child(0)->GetComponent<Image>() : nullptr;
    if (c > 10) {
        c = 0;
        health -= amount;
        if (bar) bar->SetFillAmount(bar->FillAmount() - 0.1f);
    }
    // Tests the bar, not health, so without a bar image the level is not failed from here.
    if (bar && bar->FillAmount() == 0) {
        GamePlay* gp = game_play ? game_play->GetComponent<GamePlay>() : nullptr;
        UIManager* ui = gp && gp->UI_Manager ? gp->UI_Manager->GetComponent<UIManager>() : nullptr;
        if (ui) ui->LevelFailed();
        Log::Info("game over");
    }
}

void NavMeshManager::Die() {
    if (BlastObject) BlastObject->SetActive(true);
    if (nav) {
        nav->Stop();
        nav->SetEnabled(false);
    }
    // Disabling the component also ends its Update, and with it the chase and the shooting.
    SetEnabled(false);
    Log::Info("Die Game Over");
}

// Takes the amount off at once, without the call counter that TakeDemage uses.
void NavMeshManager::TakeDemage_01(float amount) {
    health_01 -= amount;
    Log::Info("Health 01 " + Str(health_01));
    if (health_01 <= 0) Die();
}

void NavMeshManager::TakeDemage_02(float amount) {
    health_02 -= amount;
    Log::Info("Health 02 " + Str(health_02));
    if (health_02 <= 0) Die();
}

void NavMeshManager::OnCollisionEnter(Collider& other) {
    if (!IsPlayer(other)) return;
    // Pauses the chase while the two touch; Update then checks health instead of setting a
    // destination.
    flag = false;
    TakeDemage(2);
}

void NavMeshManager::OnCollisionExit(Collider& other) {
    if (IsPlayer(other)) flag = true;
}

CV_REGISTER_CLASS(NavMeshManager) {
    r.Field("nav", &NavMeshManager::nav).Field("Player", &NavMeshManager::Player);
    r.Field("flag", &NavMeshManager::flag).Field("range", &NavMeshManager::range);
    r.Field("health", &NavMeshManager::health).Field("health_01", &NavMeshManager::health_01);
    r.Field("health_02", &NavMeshManager::health_02).Field("CheckObj", &NavMeshManager::CheckObj);
    r.Field("Gun", &NavMeshManager::Gun).Field("Gang", &NavMeshManager::Gang).Field("c", &NavMeshManager::c);
    r.Field("game_play", &NavMeshManager::game_play).Field("HealthBar", &NavMeshManager::HealthBar);
    r.Field("BlastObject", &NavMeshManager::BlastObject);
    r.Op("Shoot", &NavMeshManager::Shoot).Op("GunStop", &NavMeshManager::GunStop);
    r.Op("TakeDemage", &NavMeshManager::TakeDemage);
    r.Op("TakeDemage_01", &NavMeshManager::TakeDemage_01).Op("TakeDemage_02", &NavMeshManager::TakeDemage_02);
}

} // namespace cv
