#pragma once
// What one frame of the 3D view draws: instances per unit mesh, solid ones and see-through ones apart.
#include <array>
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
    }
    void Add(MeshId mesh, const Instance& i, bool seeThrough) {
        (seeThrough ? transparent : opaque)[size_t(mesh)].push_back(i);
    }
};

} // namespace cv::render
