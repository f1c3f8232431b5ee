// The level-selection scene: a grid of ten level entries (button face, video offer, lock cover), the loading
// screen with its bar, and the back button, driven by LevelSelection; LevelVideo on the same object sells the
// offered levels for a rewarded video, LockedLevelOffer the locked ones through the ad service's unlock
// panel. The loading bar starts empty each time it is shown.
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/ui/BackButton.h"
#include "engine/ui/Button.h"
#include "game/frontend/BarGrowth.h"
#include "game/frontend/Filler.h"
#include "game/frontend/LevelSelection.h"
#include "game/rewards/LevelVideo.h"
#include "game/rewards/LockedLevelOffer.h"
#include "game/scenes/GameContent.h"
#include "game/scenes/UiBuild.h"

namespace cv {
namespace {
using namespace uibuild;

constexpr int kLevelCount = 10;
constexpr int kColumns = 5;
// The ad kit's top banner is at most this tall on a landscape screen (its adaptive size); the title and the
// back button sit below it, the grid below them.
constexpr float kTopBanner = 90;

// One entry: child 0 the face (selects the level), child 1 the video offer, child 2 the lock cover. The offer
// and the cover fill the entry on top of the face, so while either shows, a press lands on them instead.
struct Offers {
    LevelVideo* video;
    LockedLevelOffer* locked;
};

GameObject* LevelEntry(Scene& scene, GameObject* grid, int n, LevelSelection* selection, Offers offers,
                       const content::CaptionsContent& cap) {
    int col = n % kColumns, row = n / kColumns;
    Vec2 at{-440.0f + 220.0f * float(col), 60.0f - 230.0f * float(row)};
    GameObject* entry = MakeGroup(scene, grid, "Level" + std::to_string(n), Place::Centre({190, 190}, at));

    Button* face = MakeButton(scene, entry, "Face", Place::Fill(), "level_button", palette::kPanelLight,
                              "level_button_pressed");
    MakeLabel(scene, face->gameObject(), "Title", cap.levels.level, Place::At({0.5f, 1}, {190, 40}, {0, -10}),
              26);
    AddCaption(scene, face->gameObject(), std::to_string(n + 1), Place::Centre({190, 100}, {0, -14}), 76);
    BindClick(face, selection, &LevelSelection::LevelSelected, Value(n));

    Button* offer = MakeButton(scene, entry, "VideoOffer", Place::Fill(), "video_offer", palette::kOfferTint,
                               "video_offer_pressed");
    MakeImage(scene, offer->gameObject(), "Icon", Place::Centre({96, 96}, {0, 18}), "icon_video",
              palette::kText);
    MakeLabel(scene, offer->gameObject(), "Caption", cap.levels.watchToUnlock,
              Place::At({0.5f, 0}, {190, 40}, {0, 10}), 22);
    BindClick(offer, offers.video, &LevelVideo::OnWatchVideo, Value(n));

    // Pressing the cover of a locked level offers it for a video too, after a countdown the player can
    // decline.
    Button* lock = MakeButton(scene, entry, "Lock", Place::Fill(), "lock_cover", palette::kLockTint);
    MakeImage(scene, lock->gameObject(), "Padlock", Place::Centre({84, 84}), "lock", palette::kGold);
    BindClick(lock, offers.locked, &LockedLevelOffer::OnLockTapped, Value(n));
    return entry;
}

void BuildLevelSelectScene(Scene& scene) {
    const content::CaptionsContent& cap = GameContent::Get().captions;
    GameObject* holder = scene.CreateObject("LevelSelection");
    auto* selection = holder->AddComponent<LevelSelection>();
    Offers offers{holder->AddComponent<LevelVideo>(), holder->AddComponent<LockedLevelOffer>()};

    GameObject* canvas = MakeCanvas(scene, "LevelCanvas");
    MakePanel(scene, canvas, "Background", Place::Fill(), palette::kBackdrop, "level_background");
    GameObject* panel = MakeGroup(scene, canvas, "Panel", Place::Fill());

    GameObject* grid = MakeGroup(scene, panel, "LevelGrid", Place::Fill());
    MakeLabel(scene, grid, "Title", cap.levels.title, Place::At({0.5f, 1}, {700, 90}, {0, -kTopBanner - 10}),
              60, palette::kGold);
    Button* back = MakeButton(scene, grid, "BackBtn", Place::At({0, 1}, {96, 96}, {24, -kTopBanner - 10}),
                              "btn_back", palette::kRed, "btn_back_pressed");
    back->gameObject()->AddComponent<BackButton>();
    BindClick(back, selection, &LevelSelection::BackBtn);
    for (int n = 0; n < kLevelCount; ++n)
        selection->Levels.push_back(LevelEntry(scene, grid, n, selection, offers, cap));

    GameObject* loading = MakeGroup(scene, panel, "LoadingScreen", Place::Fill());
    MakePanel(scene, loading, "Backdrop", Place::Fill(), palette::kBackdrop, "loading_background");
    MakeLabel(scene, loading, "Title", cap.levels.loading, Place::Centre({700, 90}, {0, 70}), 56,
              palette::kGold);
    GameObject* frame = MakePanel(scene, loading, "BarFrame", Place::Centre({840, 60}, {0, -30}),
                                  palette::kTrack, "bar_frame")
                            ->gameObject();
    // The bar's image carries the fill that LevelSelection grows; what shows is the bar's width, grown from
    // the left toward that fill and collapsed by the Filler each time the loading screen opens.
    Image* bar = MakeImage(scene, frame, "Loadingbar", Place::At({0, 0.5f}, {824, 44}, {8, 0}),
                           "loading_fill", palette::kGold);
    bar->SetFillAmount(0);
    bar->gameObject()->AddComponent<BarGrowth>()->source = bar;
    loading->AddComponent<Filler>()->FillBar = bar->gameObject();
    MakeLabel(scene, loading, "Tip", cap.levels.tip, Place::At({0.5f, 0}, {1000, 50}, {0, 60}), 28);
    loading->SetActive(false);

    selection->Panel = panel;
    selection->Loadingbar = bar->gameObject();
    selection->MusicSource = MakeAudio(scene, holder, "LevelMusic", "level_select_music", true, true);
    selection->SoundSource = MakeAudio(scene, holder, "LevelSound", "ui_click", false, false);
}

const bool registered = [] {
    Engine::RegisterSceneBuilder(2, "level-selection", BuildLevelSelectScene);
    return true;
}();
} // namespace
} // namespace cv
