/*
 * Keeps an indexed triangle list and builds a static Bullet mesh from it, with the scale applied
 * to the vertices beforehand. SetTriangles numbers its corners and passes them to SetMesh, which
 * checks the indices and registers the collider again. The shape reads scaled_ and bulletIndices_
 * through mesh_ without copying them, so they must not change while it lives.
 */
#include "engine/physics/MeshCollider.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace cv {

MeshCollider::MeshCollider() : Collider(ColliderKind::Mesh) {}

// Leave before the mesh data goes: the shape reads it.
MeshCollider::~MeshCollider() {
    LeaveWorld();
}

void MeshCollider::SetMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices) {
    // Cuts off an incomplete last triangle: 8 indices become 6.
    indices.resize(indices.size() / 3 * 3);
    for (uint32_t i : indices)
        if (i >= vertices.size()) {
            Log::Error("MeshCollider: triangle index " + std::to_string(i) + " is beyond the " +
                       std::to_string(vertices.size()) + " vertices; mesh dropped");
            vertices.clear();
            indices.clear();
            break;
        }
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    // The old shape may still be registered at this point. It reads the scaled copies, which
    // change only in MakeShape, after Unregister has freed it.
    Rebuild();
}

void MeshCollider::SetTriangles(const std::vector<Vec3>& corners) {
    size_t n = corners.size() / 3 * 3;
    std::vector<uint32_t> idx(n);
    for (size_t i = 0; i < n; ++i)
        idx[i] = static_cast<uint32_t>(i);
    SetMesh(std::vector<Vec3>(corners.begin(), corners.begin() + static_cast<std::ptrdiff_t>(n)),
            std::move(idx));
}

void MeshCollider::LocalBox(Vec3 scale, Vec3& center, Vec3& half) const {
    if (vertices_.empty()) {
        center = {};
        half = {1e-3f, 1e-3f, 1e-3f};
        return;
    }
    Vec3 lo = vertices_[0], hi = vertices_[0];
    for (const Vec3& v : vertices_) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    center = (lo + hi) * 0.5f;
    half = (hi - lo).Scaled(scale) * 0.5f;
    // Flat ground has no height; the minimum gives its box some thickness on that axis.
    half = {std::max(half.x, 1e-3f), std::max(half.y, 1e-3f), std::max(half.z, 1e-3f)};
}

std::unique_ptr<btCollisionShape> MeshCollider::MakeShape(Vec3 scale) {
    if (indices_.empty()) return nullptr;
    scaled_.resize(vertices_.size() * 3);
    for (size_t i = 0; i < vertices_.size(); ++i) {
        Vec3 v = vertices_[i].Scaled(scale);
        scaled_[i * 3] = v.x;
        scaled_[i * 3 + 1] = v.y;
        scaled_[i * 3 + 2] = v.z;
    }
    bulletIndices_.assign(indices_.begin(), indices_.end());
    // Bullet gets strides of three ints per triangle and three floats per vertex, matching the
    // tightly packed arrays filled above.
    mesh_ = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(indices_.size() / 3), bulletIndices_.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(vertices_.size()), scaled_.data(), static_cast<int>(3 * sizeof(float)));
    return std::make_unique<btBvhTriangleMeshShape>(mesh_.get(), true);
}

CV_REGISTER_CLASS(MeshCollider) {
    r.Priority(-1000);
}

} // namespace cv
