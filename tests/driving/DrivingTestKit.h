#pragma once
// A small fixture for the driving scripts: an engine with an in-memory store, one scene built by a lambda,
// a canvas for UI controls placed by their bottom-left corner, and frames at 60 per second.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputModel.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace cv::drivingtest {

struct DrivingFixture : ::testing::Test {
    Engine engine{Options()};
    Scene* scene = nullptr;
    GameObject* canvas = nullptr;

    static EngineOptions Options() {
        EngineOptions o;
        o.inMemoryStore = true;
        return o;
    }
    void Build(const std::function<void(Scene&)>& f) {
        Log::Take();
        scene = &engine.BuildScene(3, [&](Scene& s) {
            scene = &s;
            canvas = s.CreateObject("Canvas");
            canvas->AddComponent<Canvas>();
            f(s);
        });
    }
    GameObject* Box(const std::string& name, Vec2 at, Vec2 size, GameObject* parent = nullptr) {
        GameObject* go = scene->CreateObject(name, parent ? parent : canvas);
        go->AddComponent<RectTransform>()->Place({0, 0}, size, at);
        go->AddComponent<Image>();
        return go;
    }
    InputModel& In() { return Input::Model(); }
    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i)
            engine.Frame(1.0 / 60);
    }
    // Whether the log since the last take holds a line with exactly this text.
    static bool Logged(const std::string& text) {
        for (auto& l : Log::Take())
            if (l.text == text) return true;
        return false;
    }
    static int CountLogged(const std::string& text) {
        int n = 0;
        for (auto& l : Log::Take())
            n += l.text == text;
        return n;
    }
};

} // namespace cv::drivingtest
