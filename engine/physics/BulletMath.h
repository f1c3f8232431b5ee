#pragma once
// Conversions between the engine's math types and Bullet's (both plain, same axes and units).
#include <btBulletDynamicsCommon.h>

#include "engine/core/Math.h"

namespace cv {

inline btVector3 ToBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline btQuaternion ToBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline btTransform ToBt(Vec3 p, Quat q) {
    return btTransform(ToBt(q), ToBt(p));
}
inline Vec3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline Quat FromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

} // namespace cv
