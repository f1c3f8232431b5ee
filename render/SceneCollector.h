#pragma once
// Turns the loaded scenes into draw lists, reading only. Each object is drawn as its Look says, sized and
// coloured by its Renderable: a cash van, a traffic car with a cabin and turning wheels, small people with
// swinging legs, glowing spots in their trigger boxes, faint red gang zones, flickering blasts and muzzle
// flashes; with no Look, the Renderable's plain shape. A van the eye sits inside (the in-cab view) is drawn
// as its dashboard alone, so its own body does not cover the view. The static city (a root whose Look is the
// city) can be left to CityDecor, which draws it from its layout with more detail.
#include <string>
#include <unordered_map>
#include <vector>

#include "render/DrawLists.h"
#include "render/PoseInterpolator.h"

namespace cv {
class Engine;
class GameObject;
class Renderable;
class Scene;
} // namespace cv

namespace cv::render {

class SceneCollector {
  public:
    // `skipWorld`: leave out the objects under a city root (drawn by CityDecor). `eye`: where the
    // view is seen from.
    void Collect(Engine& engine, const PoseInterpolator& poses, bool skipWorld, float time, float dt,
                 Vec3 eye, DrawLists& out);
    void Reset() { walkers_.clear(); }

  private:
    struct Walker {
        Vec3 last{};
        float phase = 0;
        float speed = 0;
        bool seen = false;
        bool known = false;
    };
    void Object(const GameObject& go, const Mat4& m, DrawLists& out);
    void Van(const GameObject& go, const Mat4& m, const Renderable* r, DrawLists& out);
    // The view from inside a vehicle's body: the dashboard below the windscreen.
    void Dashboard(const Mat4& m, Vec3 eye, Vec3 size, Vec3 off, DrawLists& out);
    void Car(const GameObject& go, const Mat4& m, const Renderable* r, DrawLists& out);
    void Person(const GameObject& go, const Mat4& m, const Renderable* r, bool gangster, DrawLists& out);
    void Spot(const GameObject& go, const Mat4& m, const Renderable* r, bool parking, DrawLists& out);
    void GangZone(const GameObject& go, const Mat4& m, DrawLists& out);
    void Blast(const GameObject& go, const Mat4& m, const Renderable* r, DrawLists& out);
    void Flash(const GameObject& go, const Mat4& m, const Renderable* r, DrawLists& out);
    void MoneyBag(const Mat4& m, const Renderable& r, DrawLists& out);
    void Shape(const Mat4& m, const Renderable& r, DrawLists& out);

    std::unordered_map<const GameObject*, Walker> walkers_;
    float time_ = 0, dt_ = 0;
    Vec3 eye_{};
    uint64_t frame_ = 0;
};

} // namespace cv::render
