/*
 * Holds the lookup tables of the gameplay scene: the builders fill them through the Add and Set
 * calls, and mission code queries them afterwards. Stages and gangs are indexed by level number
 * and control faces are kept in build order. A level, stage or object that the tables lack gives
 * null or an empty list.
 */
#include "game/mission/GameplayLayout.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace cv {

GameplayLayout* GameplayLayout::Find(Engine& engine) {
    for (Scene* s : engine.LoadedScenes())
        if (auto* l = s->System<GameplayLayout>()) return l;
    return nullptr;
}

bool GameplayLayout::Shown(GameScreen s) const {
    GameObject* go = Screen(s);
    return go && go->ActiveInHierarchy();
}

GameObject* GameplayLayout::Shown(GameControl c) const {
    const auto& faces = Faces(c);
    // Being active in the hierarchy is what counts, so a face under a hidden panel is passed over
    // even when its own flag is on.
    for (auto it = faces.rbegin(); it != faces.rend(); ++it)
        if ((*it)->ActiveInHierarchy()) return *it;
    return nullptr;
}

bool GameplayLayout::IsFace(GameControl c, const GameObject* go) const {
    const auto& faces = Faces(c);
    return go && std::find(faces.begin(), faces.end(), go) != faces.end();
}

GameObject* GameplayLayout::FaceIn(GameControl c, const GameObject* panel) const {
    if (!panel) return nullptr;
    for (GameObject* go : Faces(c))
        if (go->transform().IsChildOf(&panel->transform())) return go;
    return nullptr;
}

const std::vector<StageView>& GameplayLayout::Stages(int level) const {
    // One shared empty list lets an out-of-range level still return a valid reference.
    static const std::vector<StageView> none;
    return level >= 0 && level < int(stages_.size()) ? stages_[std::size_t(level)] : none;
}

const StageView* GameplayLayout::Stage(int level, int stage) const {
    const auto& list = Stages(level);
    // The pointer leads into the level's vector, so it must not be kept across a later AddStage.
    return stage >= 0 && stage < int(list.size()) ? &list[std::size_t(stage)] : nullptr;
}

const StageView* GameplayLayout::StageOf(const GameObject* stage) const {
    if (!stage) return nullptr;
    for (const auto& level : stages_)
        for (const StageView& v : level)
            if (v.stage == stage) return &v;
    return nullptr;
}

const GangView* GameplayLayout::Gang(int level) const {
    return level >= 0 && level < int(gangs_.size()) ? &gangs_[std::size_t(level)] : nullptr;
}

void GameplayLayout::AddGang(int level, const GangView& v) {
    if (level < 0) return;
    // Levels may arrive in any order: adding level 3 to an empty table makes four entries, and
    // levels 0 to 2 hold views of null pointers.
    if (int(gangs_.size()) <= level) gangs_.resize(std::size_t(level) + 1);
    gangs_[std::size_t(level)] = v;
}

void GameplayLayout::AddStage(int level, const StageView& v) {
    if (level < 0) return;
    if (int(stages_.size()) <= level) stages_.resize(std::size_t(level) + 1);
    // Stages get their numbers from the order of these calls.
    stages_[std::size_t(level)].push_back(v);
}

} // namespace cv
