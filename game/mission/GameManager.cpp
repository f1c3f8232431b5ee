/*
 * Steps through the stages of one level and through the camera animations of each stage. level_num
 * picks the level, c_level the stage, A_c_level the animation, and prev the stage last shown by
 * ActivateNextParking. NextAnimOnParking moves the animation and stage numbers on together while
 * the old stage is still on screen; DeactivateAnim ends the sequence, returns to the main camera
 * and has ActivateNextParking show the stage c_level has reached.
 */
#include "game/mission/GameManager.h"

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "game/mission/MissionKits.h"
#include "game/mission/ObjectLinks.h"

namespace cv {

GameObject* GameManager::LevelObject() const {
    return ChildOf(Levels, level_num);
}
// The animation group of the stage whose animations play.
GameObject* GameManager::Animations() const {
    // Looks up the stage by prev, because c_level has already moved on while that stage's
    // animations are still playing. Child 1 of a stage is its animation group.
    return ChildOf(ChildOf(LevelObject(), prev), 1);
}

void GameManager::Start() {
    Show(Character_Cam, false);
    // Index and level_num are forced to 0 whatever the scene set, and must be set before the two
    // calls below, which look up the vehicle and the level by them. c_level and prev keep their
    // values.
    Index = 0;
    level_num = 0;
    ActiveCar();
    ActivateLevelParking();
}

void GameManager::Update() {
    if (!FPPlayer) return;
    double y = FPPlayer->transform().Rotation().y;
    Log::Info(Str(y) + " OutSide");
    // The axis turns the player only while y is strictly between -0.2 and 0.2; outside that window
    // the value is just logged.
    if (-0.2 < y && y < 0.2) {
        Log::Info(Str(y) + " Rotation");
        FPPlayer->transform().Rotate(Vec3::Up(), Input::GetAxis("Horizontal"), Space::Self);
    } else if (y > 0.2) {
        Log::Info("Greater value " + Str(y));
    } else if (y < -0.2) {
        Log::Info("Less value " + Str(y));
    }
}

void GameManager::ActiveCar() {
    GameObject* car = ChildOf(Vehicles, Index);
    if (!car) return;
    car->SetActive(true);
    Player = car;
    // Child 0 of SpawnPoint is the starting place; without it the car is shown where it stands.
    if (GameObject* spawn = ChildOf(SpawnPoint, 0)) kits::PlaceBody(car, spawn->transform().Position());
}

void GameManager::ActivateLevelParking() {
    GameObject* level = LevelObject();
    // Only switches things on: unlike ActivateNextParking it hides no other stage and leaves prev
    // alone. A stage number outside the level changes nothing.
    if (!level || c_level < 0 || c_level >= level->ChildCount()) return;
    level->SetActive(true);
    level->Child(c_level)->SetActive(true);
}

void GameManager::ActivateNextParking() {
    GameObject* level = LevelObject();
    if (!level) return;
    // Exactly one stage stays active while c_level is in range. In a level of three stages,
    // c_level 3 hides them all, and the check below then keeps prev at its old value.
    for (int s = 0; s < level->ChildCount(); ++s)
        level->Child(s)->SetActive(s == c_level);
    Log::Info("Curre level " + std::to_string(A_c_level));
    Show(ChildOf(Gangsters, level_num), true);
    if (c_level >= 0 && c_level < level->ChildCount()) {
        prev = c_level;
        if (c_level == level->ChildCount() - 1) Log::Info("Game Completed");
    }
}

// The argument is ignored; A_c_level decides which animation shows. Callers must set it first.
void GameManager::AnimationOnParking(int) {
    GameObject* anims = Animations();
    int count = anims ? anims->ChildCount() : 0;
    Log::Info("Child count" + std::to_string(count));
    for (int i = 0; i < count; ++i) {
        GameObject* anim = anims->Child(i);
        if (i == A_c_level) {
            anim->SetActive(true);
            Show(Cam, false);
            Show(Character_Cam, true);
            // The camera follows child 0 of the animation, so each animation has to keep its
            // target there.
            kits::SetCameraTarget(Character_Cam, anim->Child(0));
        } else {
            anim->SetActive(false);
        }
    }
}

void GameManager::NextAnimOnParking() {
    GameObject* anims = Animations();
    // Stops at the last animation: stepping past it would hide them all and leave the camera on a stale
    // target.
    if (!anims || A_c_level + 1 >= anims->ChildCount()) return;
    // Child 0 of the stage carries the map marker. It is looked up by prev, the stage being
    // played, not by the number about to be raised.
    kits::HideMapMarker(ChildOf(ChildOf(LevelObject(), prev), 0));
    // Both numbers rise before the call below, which picks by A_c_level. With three animations it
    // goes 0, 1, 2, and a further call returns above without touching c_level.
    A_c_level += 1;
    c_level += 1;
    AnimationOnParking(0);
}

void GameManager::DeactivateAnim() {
    Show(Character_Cam, false);
    Show(Cam, true);
    // Back to 0 so that the next stage begins with its first animation.
    A_c_level = 0;
    ActivateNextParking();
}

void GameManager::GangstersTriggers() {
    GameObject* g = ChildOf(Gangsters, level_num);
    if (!g || g->ChildCount() == 0) return;
    Log::Info("Gansgters Child " + std::to_string(g->ChildCount()));
    // Child 1 of the level's group is the part that gets revealed; a missing or empty group leaves
    // everything as it was.
    Show(g->Child(1), true);
}

CV_REGISTER_CLASS(GameManager) {
    r.Field("Vehicles", &GameManager::Vehicles).Field("Player", &GameManager::Player);
    r.Field("FPPlayer", &GameManager::FPPlayer).Field("Gangsters", &GameManager::Gangsters);
    r.Field("Third_Person", &GameManager::Third_Person).Field("DollarBag", &GameManager::DollarBag);
    r.Field("SpawnPoint", &GameManager::SpawnPoint).Field("Index", &GameManager::Index);
    r.Field("level_num", &GameManager::level_num).Field("c_level", &GameManager::c_level);
    r.Field("prev", &GameManager::prev).Field("A_c_level", &GameManager::A_c_level);
    r.Field("A_prev", &GameManager::A_prev).Field("Levels", &GameManager::Levels);
    r.Field("Curr_level", &GameManager::Curr_level).Field("Cam", &GameManager::Cam);
    r.Field("Character_Cam", &GameManager::Character_Cam);
    r.Op("ActiveCar", &GameManager::ActiveCar).Op("ActivateLevelParking", &GameManager::ActivateLevelParking);
    r.Op("ActivateNextParking", &GameManager::ActivateNextParking);
    r.Op("AnimationOnParking", &GameManager::AnimationOnParking);
    r.Op("NextAnimOnParking", &GameManager::NextAnimOnParking)
        .Op("DeactivateAnim", &GameManager::DeactivateAnim);
    r.Op("GangstersTriggers", &GameManager::GangstersTriggers).Op("FPMode", &GameManager::FPMode);
}

} // namespace cv
