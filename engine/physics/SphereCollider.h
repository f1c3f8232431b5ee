#pragma once
#include "engine/physics/Collider.h"

namespace cv {

// A ball: centre and radius in the object's local space (the largest scale axis scales the radius).
class SphereCollider : public Collider {
public:
    SphereCollider() : Collider(ColliderKind::Sphere) {}
    SphereCollider(Vec3 center, float radius) : Collider(ColliderKind::Sphere), radius_(radius) {
        SetCenter(center);
    }

    float Radius() const { return radius_; }
    void SetRadius(float r);

protected:
    std::unique_ptr<btCollisionShape> MakeShape(Vec3 scale) override;
    void LocalBox(Vec3 scale, Vec3& center, Vec3& half) const override;

private:
    float radius_ = 0.5f;
};

} // namespace cv
