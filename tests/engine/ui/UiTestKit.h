#pragma once
// A small UI fixture: an engine, one scene with a canvas, boxes placed by their bottom-left corner, and a
// probe script whose registered operations record how they were called.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Format.h"
#include "engine/input/Input.h"
#include "engine/input/InputModel.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace cv::uitest {

class UiProbe : public Behaviour {
  public:
    std::vector<std::string> calls;
    void Hit() { calls.push_back("Hit"); }
    void HitInt(int v) { calls.push_back("Int " + std::to_string(v)); }
    void HitFloat(float v) { calls.push_back("Float " + Str(v)); }
    void HitBool(bool v) { calls.push_back("Bool " + Str(v)); }
    void HitText(std::string s) { calls.push_back("Text " + s); }
    void HitObject(GameObject* g) { calls.push_back("Object " + (g ? g->Name() : std::string("null"))); }
};

struct UiFixture : ::testing::Test {
    Engine engine{Options()};
    Scene* scene = nullptr;
    GameObject* canvas = nullptr;
    UiProbe* probe = nullptr;

    static EngineOptions Options() {
        EngineOptions o;
        o.inMemoryStore = true;
        return o;
    }
    void Build(const std::function<void(Scene&)>& f) {
        scene = &engine.BuildScene(3, [&](Scene& s) {
            scene = &s;
            canvas = s.CreateObject("Canvas");
            canvas->AddComponent<Canvas>();
            probe = s.CreateObject("Probe")->AddComponent<UiProbe>();
            f(s);
        });
    }
    // A box with an image, its bottom-left corner at `at` inside its parent's rect.
    GameObject* Box(const std::string& name, Vec2 at, Vec2 size, GameObject* parent = nullptr) {
        GameObject* go = scene->CreateObject(name, parent ? parent : canvas);
        go->AddComponent<RectTransform>()->Place({0, 0}, size, at);
        go->AddComponent<Image>();
        return go;
    }
    Button* ButtonBox(const std::string& name, Vec2 at, Vec2 size, GameObject* parent = nullptr) {
        return Box(name, at, size, parent)->AddComponent<Button>();
    }
    InputModel& In() { return Input::Model(); }
    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i)
            engine.Frame(1.0 / 60);
    }
    // A press and a release, each taking effect in its own frame.
    void Tap(Vec2 p, int id = 0) {
        In().PointerDown(id, p.x, p.y);
        Frames();
        In().PointerUp(id);
        Frames();
    }
    EventSystem& Events() { return EventSystem::Current(); }
};

} // namespace cv::uitest
