/*
 * Draws three catalogue indices, makes them differ where the catalogue is large enough, and
 * derives pictures and store links from them. Each draw starts a routine that waits changeTime and
 * then draws again, so the rotation is a chain of one-shot routines, with rotation_ holding the
 * latest. The indices must be settled before setLinks and setImagesIcons read them. The button
 * handlers open whatever links were stored last.
 */
#include "game/frontend/AllGameIcons.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Helpers.h"
#include "engine/core/Random.h"
#include "engine/core/Registry.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/scenes/GameContent.h"

namespace cv {

AllGameIcons* AllGameIcons::instance = nullptr;

void AllGameIcons::Awake() {
    instance = this;
}

void AllGameIcons::OnDestroy() {
    // The static outlives the scene; never leave it pointing at a freed panel.
    if (instance == this) instance = nullptr;
}

int AllGameIcons::Draw() const {
    return Random::Range(0, int(icon.size()));
}

void AllGameIcons::ChangeRandomIcons() {
    if (icon.empty()) {
        // Nothing to advertise: no icon to show or press, and no rotation.
        for (GameObject* g : GameImages)
            if (g) g->SetActive(false);
        return;
    }
    // A second call from outside restarts the rotation instead of running two side by side.
    if (!inRotation_ && rotation_) StopRoutine(rotation_);
    game1_Index = Draw();
    game2_Index = Draw();
    game3_Index = Draw();
    ChangeRepeatedValues();
    setLinks();
    setImagesIcons();
    AnimationEffect(true);
    // Replaces the stored id, so StopChangingIcons reaches the newest link of the chain, even when
    // this runs inside the previous routine.
    rotation_ = StartRoutine(this, ChangeIconsRandomly());
}

Routine AllGameIcons::ChangeIconsRandomly() {
    co_await WaitForSeconds(changeTime);
    // Tells ChangeRandomIcons that it is running inside the routine rotation_ names, which it must
    // not stop in the middle of its own work.
    inRotation_ = true;
    ChangeRandomIcons();
    inRotation_ = false;
}

// Ends the rotation but leaves the current pictures and links in place. Clearing the id lets a
// later ChangeRandomIcons start afresh with nothing to stop.
void AllGameIcons::StopChangingIcons() {
    if (rotation_) StopRoutine(rotation_);
    rotation_ = 0;
}

// Redraws until the three indices differ. With three games and draws 1, 1, 0, the second is
// redrawn, say to 0; the third now matches it and is redrawn, and only 2 ends the loop, giving 1,
// 0, 2.
void AllGameIcons::ChangeRepeatedValues() {
    const int n = int(icon.size());
    if (n < 3) {
        // Fewer than three games can never give three different ones: show each game once and let the
        // remaining icons repeat the last one drawn.
        if (n == 2)
            while (game2_Index == game1_Index)
                game2_Index = Draw();
        // With a single game no redraw is tried, since a different index could never come up and
        // the loop would not end.
        game3_Index = game2_Index;
        return;
    }
    // The first icon keeps its draw; a nested restart after a redraw is the same as starting over from the
    // top.
    for (;;) {
        if (game2_Index == game1_Index) {
            game2_Index = Draw();
            continue;
        }
        if (game3_Index == game2_Index) {
            game3_Index = Draw();
            continue;
        }
        if (game3_Index == game1_Index) {
            game3_Index = Draw();
            continue;
        }
        return;
    }
}

void AllGameIcons::setLinks() {
    // An empty catalogue would give the clamp below an upper bound of -1, under its lower bound,
    // and no record to read.
    if (icon.empty()) return;
    const auto& settings = GameContent::Get().settings;
    auto link = [&](int i) {
        return settings.StorePageFor(icon[size_t(std::clamp(i, 0, int(icon.size()) - 1))].packageName);
    };
    Game1Link = link(game1_Index);
    Game2Link = link(game2_Index);
    Game3Link = link(game3_Index);
}

void AllGameIcons::setImagesIcons() {
    if (icon.empty()) return;
    for (size_t k = 0; k < GameImages.size(); ++k) {
        GameObject* g = GameImages[k];
        if (!g) continue;
        // Images past the third share the third index. The clamp keeps an index set from elsewhere
        // inside the catalogue.
        int i = k == 0 ? game1_Index : k == 1 ? game2_Index : game3_Index;
        const GameIcons& rec = icon[size_t(std::clamp(i, 0, int(icon.size()) - 1))];
        if (auto* img = g->GetComponent<Image>()) img->sprite = rec.IconSprite;
        if (auto* btn = g->GetComponent<Button>()) btn->pressedSprite = rec.IconSpritePressed;
    }
}

void AllGameIcons::AnimationEffect(bool val) {
    for (size_t k = 0; k < GameImages.size() && k < 3; ++k)
        if (GameImages[k])
            if (auto* a = GameImages[k]->GetComponent<Animator>()) a->SetBool("IconsChanged", val);
    // With a changeTime of 9 seconds the flag drops after 3. The call made by StopAnimations
    // passes false and so schedules nothing more.
    if (val) Invoke("StopAnimations", changeTime / 3);
}

void AllGameIcons::StopAnimations() {
    AnimationEffect(false);
}

void AllGameIcons::Open(const std::string& link) const {
    if (link.empty()) return; // no draw yet
    if (Application* app = Application::Current()) app->OpenURL(link);
}

void AllGameIcons::Game1() {
    Open(Game1Link);
}
void AllGameIcons::Game2() {
    Open(Game2Link);
}
void AllGameIcons::Game3() {
    Open(Game3Link);
}

CV_REGISTER_CLASS(AllGameIcons) {
    r.Static("instance", &AllGameIcons::instance);
    r.Field("icon", &AllGameIcons::icon);
    r.Field("GameImages", &AllGameIcons::GameImages);
    r.Field("game1_Index", &AllGameIcons::game1_Index);
    r.Field("game2_Index", &AllGameIcons::game2_Index);
    r.Field("game3_Index", &AllGameIcons::game3_Index);
    r.Field("Game1Link", &AllGameIcons::Game1Link);
    r.Field("Game2Link", &AllGameIcons::Game2Link);
    r.Field("Game3Link", &AllGameIcons::Game3Link);
    r.Field("changeTime", &AllGameIcons::changeTime);
    r.Op("ChangeRandomIcons", &AllGameIcons::ChangeRandomIcons);
    r.Op("StopChangingIcons", &AllGameIcons::StopChangingIcons);
    r.Op("AnimationEffect", &AllGameIcons::AnimationEffect);
    r.Op("StopAnimations", &AllGameIcons::StopAnimations);
    r.Op("setLinks", &AllGameIcons::setLinks);
    r.Op("setImagesIcons", &AllGameIcons::setImagesIcons);
    r.Op("ChangeRepeatedValues", &AllGameIcons::ChangeRepeatedValues);
    r.Op("Game1", &AllGameIcons::Game1);
    r.Op("Game2", &AllGameIcons::Game2);
    r.Op("Game3", &AllGameIcons::Game3);
    r.ResetStatics([] { AllGameIcons::instance = nullptr; });
}

} // namespace cv
