#pragma once
// The shape of the gameplay scene as its builders made it: the level screens, the views of each stage, the
// on-screen controls and the level's traits, by name of what they are rather than by child number or object
// name. The scene owns it (a scene system), so anyone holding the engine finds it once the scene is built;
// the pointers live as long as the scene.
#include <array>
#include <cstddef>
#include <vector>

#include "engine/core/Scene.h"
#include "game/mission/LevelTraits.h"

namespace cv {

class Engine;
class GameObject;

// The children of UIManager.Screens, in their order there.
enum class GameScreen { Objective, Pause, Failed, Complete, AllComplete, RateUs, Gang };
inline constexpr std::size_t kGameScreenCount = 7;

enum class GameControl {
    Gas,
    Brake,
    SteeringWheel,
    Left,
    Right,
    Joystick,
    Fire,
    AimSurface,
    Lock,
    Release,
    Gear,
    Camera,
    ControlShift,
    Pause,
};
inline constexpr std::size_t kGameControlCount = 14;

// One stage of a level: where the van parks, the part played on foot (hidden until the van is parked), the
// errand's spot within it and the spot the character returns to.
struct StageView {
    GameObject* stage = nullptr;
    GameObject* park = nullptr;
    GameObject* onFoot = nullptr;
    GameObject* errand = nullptr;
    GameObject* returnSpot = nullptr;
};

// A level's gangsters: the zone that opens the gang warning and the group that comes after the van (both
// null in a level without gangsters).
struct GangView {
    GameObject* object = nullptr;
    GameObject* zone = nullptr;
    GameObject* group = nullptr;
};

class GameplayLayout : public SceneSystem {
  public:
    // The layout of the gameplay scene among the engine's loaded scenes, if there is one.
    static GameplayLayout* Find(Engine& engine);

    GameObject* Screen(GameScreen s) const { return screens_[std::size_t(s)]; }
    bool Shown(GameScreen s) const;
    // The button that answers a dialog and lets the level go on (the objective's close, the pause's
    // resume, the gang warning's ready), or null for a screen without one.
    GameObject* Answer(GameScreen s) const { return answers_[std::size_t(s)]; }
    // Every object that stands for a control, in build order (a control may have more than one face, like
    // the fire button of the van's gun and the first-person one).
    const std::vector<GameObject*>& Faces(GameControl c) const { return controls_[std::size_t(c)]; }
    // The last built of a control's faces that is shown, or null.
    GameObject* Shown(GameControl c) const;
    bool IsFace(GameControl c, const GameObject* go) const;
    // The first built face, shown or not.
    GameObject* First(GameControl c) const { return Faces(c).empty() ? nullptr : Faces(c).front(); }
    // The face that lies under `panel`, shown or not.
    GameObject* FaceIn(GameControl c, const GameObject* panel) const;
    // The gear indicator's forward face ("D"), shown while the forward gear is in.
    GameObject* GearForward() const { return gearForward_; }

    int Level() const { return level_; }
    const LevelTraits& Traits() const { return traits_; }
    const std::vector<StageView>& Stages(int level) const;
    const StageView* Stage(int level, int stage) const;
    // The view of a stage object, or null.
    const StageView* StageOf(const GameObject* stage) const;
    const GangView* Gang(int level) const;

    // For the builders.
    void SetLevel(int level, const LevelTraits& traits) { level_ = level, traits_ = traits; }
    void SetScreen(GameScreen s, GameObject* go) { screens_[std::size_t(s)] = go; }
    void AddFace(GameControl c, GameObject* go) {
        if (go) controls_[std::size_t(c)].push_back(go);
    }
    void SetGearForward(GameObject* go) { gearForward_ = go; }
    void SetAnswer(GameScreen s, GameObject* button) { answers_[std::size_t(s)] = button; }
    void AddStage(int level, const StageView& v);
    void AddGang(int level, const GangView& v);

  private:
    std::array<GameObject*, kGameScreenCount> screens_{};
    std::array<GameObject*, kGameScreenCount> answers_{};
    std::array<std::vector<GameObject*>, kGameControlCount> controls_{};
    std::vector<std::vector<StageView>> stages_;
    std::vector<GangView> gangs_;
    GameObject* gearForward_ = nullptr;
    int level_ = 0;
    LevelTraits traits_;
};

} // namespace cv
