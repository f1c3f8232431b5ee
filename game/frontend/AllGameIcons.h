#pragma once
// The more-games panel: three icon buttons, each a different game drawn from the catalogue. Every changeTime
// seconds of game time it draws again, swaps the pictures, raises "IconsChanged" on the icons' animators for
// the first third of the period and rebuilds the store links the icons open.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "game/frontend/GameIcons.h"

namespace cv {

class GameObject;

class AllGameIcons : public Behaviour {
  public:
    static AllGameIcons* instance;
    std::vector<GameIcons> icon;
    std::vector<GameObject*> GameImages;
    int game1_Index = 0;
    int game2_Index = 0;
    int game3_Index = 0;
    std::string Game1Link;
    std::string Game2Link;
    std::string Game3Link;
    float changeTime = 0;

    void Awake() override;
    void OnDestroy() override;

    void ChangeRandomIcons();
    Routine ChangeIconsRandomly();
    void StopChangingIcons();
    void AnimationEffect(bool val);
    void StopAnimations();
    void setLinks();
    void setImagesIcons();
    void ChangeRepeatedValues();
    void Game1();
    void Game2();
    void Game3();

  private:
    int Draw() const;
    void Open(const std::string& link) const;

    RoutineId rotation_ = 0;
    bool inRotation_ = false; // ChangeRandomIcons runs from the rotation itself
};

} // namespace cv
