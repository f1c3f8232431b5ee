/*
 * Gives each physics test its own engine and drives it by hand, so that a test decides exactly how
 * many steps pass between a change and a check. A test first calls Build, whose callback fills the
 * scene through the static helpers, then Steps to advance it, and reads what happened from the
 * EventLog components it attached. World and the scene pointer are usable only after Build.
 */
#pragma once
// A scene per test on the real Bullet world, one physics step per frame, and a recorder of physics events.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace cv::testkit {

// Records "enter <name>", "stay <name>", "exit <name>", "contact <name>", "uncontact <name>".
class EventLog : public Behaviour {
public:
    std::vector<std::string> events;
    void OnTriggerEnter(Collider& o) override { Add("enter", o); }
    void OnTriggerStay(Collider& o) override { Add("stay", o); }
    void OnTriggerExit(Collider& o) override { Add("exit", o); }
    void OnCollisionEnter(Collider& o) override { Add("contact", o); }
    void OnCollisionExit(Collider& o) override { Add("uncontact", o); }
    int Count(const std::string& e) const { return int(std::count(events.begin(), events.end(), e)); }
    // Enters minus exits with objects of this name: 1 while inside.
    int Inside(const std::string& name) const { return Count("enter " + name) - Count("exit " + name); }
    // Called after the event has been appended, so a callback that reads the log already finds it
    // there.
    std::function<void(const std::string&, Collider&)> onEvent;

private:
    void Add(const std::string& kind, Collider& o) {
        // The name is copied into the text, so an entry stays readable after the other object has
        // gone.
        events.push_back(kind + " " + o.gameObject()->Name());
        if (onEvent) onEvent(kind, o);
    }
};

struct PhysicsScene : ::testing::Test {
    static EngineOptions Options() {
        EngineOptions o;
        o.inMemoryStore = true;
        return o;
    }
    Engine engine{Options()};
    Scene* scene = nullptr;

    void Build(const std::function<void(Scene&)>& f) { scene = &engine.BuildScene(3, f); }
    // One frame of one physics step each.
    void Steps(int n) {
        for (int i = 0; i < n; ++i)
            engine.Frame(0.02);
    }
    PhysicsWorld& World() { return *scene->System<PhysicsWorld>(); }

    static GameObject* Ground(Scene& s, float size = 400) {
        GameObject* g = s.CreateObject("Ground");
        // A box 1 m thick centred at y = -0.5 puts the top face at y = 0, so heights in the tests
        // count from the ground.
        g->AddComponent<BoxCollider>(Vec3{0, -0.5f, 0}, Vec3{size, 1, size});
        return g;
    }
    static GameObject* Box(Scene& s, const std::string& name, Vec3 pos, Vec3 size, bool trigger = false,
                           const std::string& tag = "Untagged", GameObject* parent = nullptr) {
        GameObject* g = s.CreateObject(name, parent);
        g->SetTag(tag);
        // This is a world position even when a parent is given, and size holds full edge lengths,
        // not halves.
        g->transform().SetPosition(pos);
        g->AddComponent<BoxCollider>(Vec3{}, size)->SetTrigger(trigger);
        return g;
    }
    static Rigidbody* Body(GameObject* g, bool kinematic = false, float mass = 1) {
        auto* rb = g->AddComponent<Rigidbody>();
        rb->SetKinematic(kinematic);
        rb->SetMass(mass);
        return rb;
    }
};

} // namespace cv::testkit
