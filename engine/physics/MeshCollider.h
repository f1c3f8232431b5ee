#pragma once
// A fixed triangle mesh (ground, roads, buildings) in the object's local space. It never joins a Rigidbody;
// as a trigger it acts as the box around its triangles.
#include <cstdint>
#include <vector>

#include "engine/physics/Collider.h"

class btTriangleIndexVertexArray;

namespace cv {

class MeshCollider : public Collider {
public:
    MeshCollider();
    ~MeshCollider() override;

    // Indexed triangles: three indices per triangle.
    void SetMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices);
    // Plain triangle list: every three corners make one triangle.
    void SetTriangles(const std::vector<Vec3>& corners);
    size_t TriangleCount() const { return indices_.size() / 3; }

protected:
    std::unique_ptr<btCollisionShape> MakeShape(Vec3 scale) override;
    void LocalBox(Vec3 scale, Vec3& center, Vec3& half) const override;
    Vec3 ShapeOffset() const override { return {}; }

private:
    std::vector<Vec3> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<float> scaled_; // what Bullet reads: scaled vertex coordinates
    std::vector<int> bulletIndices_;
    std::unique_ptr<btTriangleIndexVertexArray> mesh_;
};

} // namespace cv
