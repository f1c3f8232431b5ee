#pragma once
// Which solid colliders touch which trigger volumes, without Bullet's narrowphase: a hashed grid over the
// ground plane pairs nearby boxes, then one oriented-box test (or sphere test) decides. A solid of a moving
// body also tests the segment its centre travelled this step, so a fast body cannot skip a thin trigger.
// No allocation once the buffers have grown to the scene's size.
#include <cstdint>
#include <vector>

#include "engine/physics/Obb.h"

namespace cv {

class Collider;

class TriggerBroadphase {
public:
    struct Hit {
        Collider* trigger;
        Collider* solid;
    };
    void Find(const std::vector<Collider*>& triggers, const std::vector<Collider*>& solids,
              std::vector<Hit>& hits);
    void SetCellSize(float metres) {
        cell_ = metres > 0.5f ? metres : 0.5f;
        invCell_ = 1.0f / cell_;
    }

    static bool Touches(const Collider& trigger, const Collider& solid);

private:
    struct Entry {
        int32_t cx, cz;
        uint32_t item;
        uint32_t bucket;
    };
    void Cells(const Aabb& b, int32_t& x0, int32_t& z0, int32_t& x1, int32_t& z1) const;
    int32_t Cell(float v) const;
    void Test(uint32_t t, uint32_t s, std::vector<Hit>& hits);

    float cell_ = 8.0f;
    float invCell_ = 1.0f / 8.0f;
    size_t triggerCount_ = 0;
    const std::vector<Collider*>* triggers_ = nullptr;
    const std::vector<Collider*>* solids_ = nullptr;
    std::vector<Aabb> bounds_;
    std::vector<uint8_t> valid_;
    std::vector<Entry> entries_, sorted_;
    std::vector<uint32_t> starts_;
    std::vector<uint32_t> big_;
};

} // namespace cv
