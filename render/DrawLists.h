#pragma once
// What one frame of the 3D view draws: instances per unit mesh, solid ones and see-through ones apart.
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "render/Mesh.h"

namespace cv::render {

enum class MeshId { Cube = 0, Sphere, Cylinder, Wheel, Count };
constexpr size_t kMeshCount = size_t(MeshId::Count);

struct DrawLists {
    std::array<std::vector<Instance>, kMeshCount> opaque;
    std::array<std::vector<Instance>, kMeshCount> transparent;

    void Clear() {
        for (auto& v : opaque)
            v.clear();
        for (auto& v : transparent)
            v.clear();
        stamp_ = NextStamp();
    }
    void Add(MeshId mesh, const Instance& i, bool seeThrough) {
        (seeThrough ? transparent : opaque)[size_t(mesh)].push_back(i);
        stamp_ = NextStamp();
    }
    // Changes with every Clear and Add, and differs between lists filled apart: the renderer bakes a static
    // list once and knows by this when it has to bake again.
    uint64_t Stamp() const { return stamp_; }

  private:
    static uint64_t NextStamp() {
        static std::atomic<uint64_t> next{1};
        return next.fetch_add(1, std::memory_order_relaxed);
    }
    uint64_t stamp_ = 0;
};

} // namespace cv::render
