#pragma once
// Which solid colliders touch which trigger volumes, without Bullet's narrowphase: a hashed grid of cubic
// cells pairs nearby boxes (height included, so traffic stacked on bridges or ramps does not meet), then one
// oriented-box test (or sphere test) decides. Only triggers meet solids: two triggers or two solids are never
// paired. A solid of a moving body also tests the segment its centre travelled this step, so a fast body
// cannot skip a thin trigger. No allocation once the buffers have grown to the scene's size.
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
    struct Cell3 {
        int32_t x, y, z;
        bool operator==(const Cell3&) const = default;
    };
    struct Entry {
        Cell3 cell;
        uint32_t item;
        uint32_t slot; // bucket * 2, plus 1 for a solid: a bucket's triggers sort before its solids
    };
    Cell3 CellOf(Vec3 p) const { return {Cell(p.x), Cell(p.y), Cell(p.z)}; }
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
