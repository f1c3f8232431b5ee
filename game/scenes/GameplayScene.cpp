// The gameplay scene (index 3): one scene for all ten levels, built from the world content. The game manager
// object carries the mission controller, the clock, the in-level volumes and the time's-up offer; the UI
// manager object carries the level screens. Other folders attach their scripts through GameplayHooks.
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/frontend/Sounds.h"
#include "game/mission/GamePlay.h"
#include "game/mission/GameplayLayout.h"
#include "game/mission/MissionBridge.h"
#include "game/mission/Timer.h"
#include "game/mission/TriggerForParking.h"
#include "game/mission/UIManager.h"
#include "game/rewards/TimesUpVideo.h"
#include "game/scenes/GameContent.h"
#include "game/scenes/GameplayBuild.h"
#include "game/scenes/UiBuild.h"

namespace cv {

namespace {
std::vector<GameplayHooks::Hook>& Hooks() {
    static std::vector<GameplayHooks::Hook> hooks;
    return hooks;
}
} // namespace

void GameplayHooks::Add(Hook hook) {
    Hooks().push_back(std::move(hook));
}

void GameplayHooks::RunAll(GameplayRefs& refs) {
    for (auto& h : Hooks())
        h(refs);
}

namespace gameplay {
namespace {

void GameManagerObject(Build& b) {
    Scene& s = b.scene;
    GameObject* gm = s.CreateObject("GameManager");
    b.refs.gameManager = gm;
    b.game = gm->AddComponent<GamePlay>();
    b.timer = gm->AddComponent<Timer>();
    b.sounds = gm->AddComponent<Sounds>();
    b.timesUp = gm->AddComponent<TimesUpVideo>();
    // The level's music and effects.
    AudioSource* music = uibuild::MakeAudio(s, gm, "Music", "music_level", true, true);
    AudioSource* effects = uibuild::MakeAudio(s, gm, "Effects", "effects_city", true, true);
    b.sounds->MusicSource = music;
    b.sounds->SoundSource = effects;

    GameObject* uiObject = s.CreateObject("UIManager");
    b.refs.uiManager = uiObject;
    b.ui = uiObject->AddComponent<UIManager>();
    b.game->UI_Manager = uiObject;
    b.timer->UI_control = uiObject;
}

void StageTriggers(Build& b) {
    auto attach = [&](GameObject* body) {
        auto* t = body->AddComponent<TriggerForParking>();
        t->parkbar = b.refs.parkBar;
        t->game_manager = b.refs.gameManager;
    };
    for (auto& v : b.refs.vehicles)
        attach(v.root);
    attach(b.refs.character);
}

void BuildGameplayScene(Scene& scene) {
    const GameContent& content = GameContent::Get();
    Build b{scene, content.world, content.captions, {}};
    b.refs.scene = &scene;
    b.refs.level = mission::LevelIndex();
    b.layout = &scene.AddSystem<GameplayLayout>();
    b.layout->SetLevel(b.refs.level, TraitsOfLevel(b.refs.level));
    GameManagerObject(b);
    BuildWorld(b);
    BuildLevels(b);
    BuildVehicles(b);
    BuildCharacterAndCameras(b);
    BuildUi(b);
    BuildGoalArrow(b);
    StageTriggers(b);
    GameplayHooks::RunAll(b.refs);
}

const bool registered = [] {
    Engine::RegisterSceneBuilder(3, "gameplay", BuildGameplayScene);
    return true;
}();

} // namespace
} // namespace gameplay
} // namespace cv
