#pragma once
#include "engine/physics/Collider.h"

namespace cv {

// A box volume: centre and full size in the object's local space.
class BoxCollider : public Collider {
public:
    BoxCollider() : Collider(ColliderKind::Box) {}
    BoxCollider(Vec3 center, Vec3 size) : Collider(ColliderKind::Box), size_(size) { SetCenter(center); }

    Vec3 Size() const { return size_; }
    void SetSize(Vec3 s);

protected:
    std::unique_ptr<btCollisionShape> MakeShape(Vec3 scale) override;
    void LocalBox(Vec3 scale, Vec3& center, Vec3& half) const override;

private:
    Vec3 size_{1, 1, 1};
};

} // namespace cv
