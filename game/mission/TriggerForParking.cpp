/*
 * Turns trigger contacts into mission steps. The tag of the object's own body separates the van's
 * contacts from those on foot, and the other collider's tag then picks the reaction. For the van,
 * entering a parking spot empties and shows the bar, staying fills it until
 * GamePlay::PlayerActivate is called, and leaving empties and hides it. On foot, the work is done
 * in the stay callback alone. Dialogs are reached through GamePlay's UI_Manager link.
 */
#include "game/mission/TriggerForParking.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Image.h"
#include "game/mission/GamePlay.h"
#include "game/mission/MissionKits.h"
#include "game/mission/ObjectLinks.h"
#include "game/mission/UIManager.h"

namespace cv {
namespace {
UIManager* ScreensOf(GamePlay* game) {
    return game && game->UI_Manager ? game->UI_Manager->GetComponent<UIManager>() : nullptr;
}
} // namespace

GamePlay* TriggerForParking::Game() const {
    return game_manager ? game_manager->GetComponent<GamePlay>() : nullptr;
}

// The Image must sit on the first child of parkbar. Without it, callers get null and skip the
// fill.
Image* TriggerForParking::Fill() const {
    GameObject* bar = parkbar ? parkbar->Child(0) : nullptr;
    return bar ? bar->GetComponent<Image>() : nullptr;
}

// The van meets the parking spots and gang zones, the character the errand and return spots; without
// collision layers the body itself tells which copy this is.
bool TriggerForParking::OnVan() const {
    return gameObject()->CompareTag("Player");
}

void TriggerForParking::OnTriggerEnter(Collider& other) {
    GameObject* spot = other.gameObject();
    if (!OnVan()) return;
    if (spot->CompareTag("park")) {
        Show(parkbar, true);
        if (Image* fill = Fill()) fill->SetFillAmount(0);
    } else if (spot->CompareTag("gang")) {
        Log::Info("Gange");
        if (UIManager* ui = ScreensOf(Game())) ui->InstructionObjective2();
    }
}

void TriggerForParking::OnTriggerStay(Collider& other) {
    GameObject* spot = other.gameObject();
    GamePlay* game = Game();
    bool van = OnVan();
    if (van && spot->CompareTag("park")) {
        Log::Info("Park");
        Image* fill = Fill();
        if (!fill) return;
        // The bar's fill amount is itself the parking progress, with no separate timer. At a delta
        // of 0.02 s a call adds 0.5 * 0.02 = 0.01, so 100 calls fill it.
        fill->SetFillAmount(fill->FillAmount() + kFillRate * Time::DeltaTime());
        if (fill->FillAmount() >= 1.0f) {
            Show(parkbar, false);
            if (game) game->PlayerActivate();
        }
    } else if (van) {
        return;
    } else if (spot->CompareTag("pick")) {
        Errand(spot, true);
    } else if (spot->CompareTag("drop")) {
        Errand(spot, false);
    } else if (spot->CompareTag("ride")) {
        // The character leaves the scene before the game check, so it disappears even when no
        // GamePlay is linked.
        gameObject()->SetActive(false);
        if (!game) return;
        kits::SetKinematic(game->Van, false);
        Show(game->CharacterCam, false);
        Show(game->MainCam, true);
        game->NextLevelParking();
        Log::Info("Ride Name " + gameObject()->Name());
    }
}

// Shared by pick and drop, which differ only in whether the bag is shown. The spot is deactivated
// so that the next stay callback doesn't run the errand again.
void TriggerForParking::Errand(GameObject* spot, bool carriesBag) {
    GamePlay* game = Game();
    if (game) Show(game->DollarBag, carriesBag);
    spot->SetActive(false);
    if (UIManager* ui = ScreensOf(game)) ui->InstructionObjective();
    if (game) game->CarTriggersActivate();
}

void TriggerForParking::OnTriggerExit(Collider& other) {
    if (!OnVan() || !other.gameObject()->CompareTag("park")) return;
    if (Image* fill = Fill()) fill->SetFillAmount(0);
    Show(parkbar, false);
}

CV_REGISTER_CLASS(TriggerForParking) {
    r.Field("parkbar", &TriggerForParking::parkbar).Field("game_manager", &TriggerForParking::game_manager);
}

} // namespace cv
