#pragma once
#include "engine/physics/Collider.h"

namespace cv {

// A capsule along one local axis (0 X, 1 Y, 2 Z): radius, and height end to end including the caps.
class CapsuleCollider : public Collider {
public:
    CapsuleCollider() : Collider(ColliderKind::Capsule) {}
    CapsuleCollider(Vec3 center, float radius, float height, int direction = 1)
        : Collider(ColliderKind::Capsule), radius_(radius), height_(height), direction_(direction) {
        SetCenter(center);
    }

    float Radius() const { return radius_; }
    float Height() const { return height_; }
    int Direction() const { return direction_; }
    void SetRadius(float r);
    void SetHeight(float h);
    void SetDirection(int axis);

protected:
    std::unique_ptr<btCollisionShape> MakeShape(Vec3 scale) override;
    void LocalBox(Vec3 scale, Vec3& center, Vec3& half) const override;

private:
    void Scaled(Vec3 scale, float& radius, float& halfHeight) const;

    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

} // namespace cv
