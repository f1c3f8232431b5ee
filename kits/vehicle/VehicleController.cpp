#include "kits/vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "kits/vehicle/ChassisVehicle.h"
#include "kits/vehicle/WheelRaycaster.h"

namespace cv {

namespace {
constexpr float kGravity = 9.81f;
// A pose write that moves the van less than this is a correction, not a relocation.
constexpr float kNudgeDistance = 0.5f;

float Finite(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

// Full force up to 85% of the top speed, then less and less, none at the top speed.
float Governor(float speed, float top) {
    if (top <= 0) return 0;
    return Clamp01((top - speed) / (0.15f * top));
}

bool IsFront(int wheel) {
    return wheel < 2;
}
} // namespace

VehicleController::VehicleController() = default;

VehicleController::~VehicleController() {
    Detach();
}

void VehicleController::SetSteer(float v) {
    inputs_.steer = Finite(v);
}
void VehicleController::SetThrottle(float v) {
    inputs_.throttle = Clamp(Finite(v), -1, 1);
}
void VehicleController::SetBrake(float v) {
    inputs_.brake = Clamp01(Finite(v));
}
void VehicleController::SetHandbrake(float v) {
    inputs_.handbrake = Clamp01(Finite(v));
}

float VehicleController::Speed() const {
    if (!body_ || !gameObject()) return 0;
    return Dot(body_->Velocity(), transform().Forward());
}

float VehicleController::WheelSteerAngle() const {
    return steerDeg_;
}

bool VehicleController::RearWheelsLocked() const {
    return IsActiveAndEnabled() && inputs_.handbrake >= 0.5f;
}

float VehicleController::WheelSpin(int wheel) const {
    return wheel >= 0 && wheel < 4 ? spin_[size_t(wheel)] : 0.0f;
}

bool VehicleController::WheelOnGround(int wheel) const {
    if (!vehicle_ || wheel < 0 || wheel >= vehicle_->getNumWheels()) return false;
    return vehicle_->getWheelInfo(wheel).m_raycastInfo.m_isInContact;
}

void VehicleController::ChassisBox(Vec3& centre, Vec3& size) const {
    centre = setup.chassisCenter;
    size = setup.chassisHalfExtents * 2.0f;
    if (!gameObject()) return;
    for (BoxCollider* b : gameObject()->GetComponents<BoxCollider>())
        if (!b->IsTrigger()) {
            centre = b->Center();
            size = b->Size();
            return;
        }
}

void VehicleController::Awake() {
    GameObject* go = gameObject();
    body_ = go->GetComponent<Rigidbody>();
    if (!body_) body_ = go->AddComponent<Rigidbody>();
    bool hasChassis = false;
    for (Collider* c : go->GetComponents<Collider>())
        hasChassis = hasChassis || !c->IsTrigger();
    if (!hasChassis) go->AddComponent<BoxCollider>(setup.chassisCenter, setup.chassisHalfExtents * 2.0f);
    body_->SetMass(setup.mass);
    body_->SetCenterOfMass(setup.centerOfMass);
    body_->SetNeverSleeps(true);
    body_->SetAngularDrag(0.1f);
    // A script's small correction of the pose (a tilt, a kick) leaves the van rolling; a move to somewhere
    // else starts it from a standstill there.
    body_->onTeleported = [this](float moved) {
        if (moved > kNudgeDistance) ResetVehicle();
    };
}

void VehicleController::Build(PhysicsWorld& world) {
    Detach();
    vehicle_.reset();
    raycaster_ = std::make_unique<WheelRaycaster>(world.Dynamics(), body_->Body());
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = setup.suspensionStiffness;
    tuning.m_suspensionCompression = setup.suspensionCompression;
    tuning.m_suspensionDamping = setup.suspensionRelaxation;
    tuning.m_maxSuspensionTravelCm = setup.maxSuspensionTravel * 100.0f;
    tuning.m_frictionSlip = setup.frictionSlip;
    // Room for bumps and braking load on one wheel without the suspension giving way.
    tuning.m_maxSuspensionForce = setup.mass * kGravity * 2.0f;
    vehicle_ = std::make_unique<ChassisVehicle>(tuning, body_->Body(), raycaster_.get());
    vehicle_->setCoordinateSystem(0, 1, 2);
    for (int i = 0; i < 4; ++i) {
        Vec3 mount = setup.wheelPositions[size_t(i)] - setup.centerOfMass;
        btWheelInfo& w =
            vehicle_->addWheel(ToBt(mount), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                               setup.suspensionRestLength, setup.wheelRadius, tuning, IsFront(i));
        w.m_rollInfluence = setup.rollInfluence;
    }
    ClearWheelState();
    world_ = &world;
}

// Bullet leaves the per-step results of a new wheel unset until its first update; they are read before that.
void VehicleController::ClearWheelState() {
    for (int i = 0; i < vehicle_->getNumWheels(); ++i) {
        btWheelInfo& w = vehicle_->getWheelInfo(i);
        w.m_wheelsSuspensionForce = 0;
        w.m_skidInfo = 1;
        w.m_clippedInvContactDotSuspension = 1;
        w.m_suspensionRelativeVelocity = 0;
        w.m_raycastInfo.m_isInContact = false;
        w.m_raycastInfo.m_groundObject = nullptr;
        w.m_raycastInfo.m_suspensionLength = w.getSuspensionRestLength();
        w.m_raycastInfo.m_contactNormalWS = btVector3(0, 1, 0);
        w.m_raycastInfo.m_contactPointWS = btVector3(0, 0, 0);
        w.m_raycastInfo.m_hardPointWS = btVector3(0, 0, 0);
        w.m_raycastInfo.m_wheelDirectionWS = btVector3(0, -1, 0);
        w.m_raycastInfo.m_wheelAxleWS = btVector3(-1, 0, 0);
    }
}

void VehicleController::Attach() {
    if (attached_ || !vehicle_ || !world_) return;
    world_->AddAction(vehicle_.get(), [this] {
        // The scene's world went first: the vehicle has nothing left to act on.
        attached_ = false;
        world_ = nullptr;
        vehicle_.reset();
        raycaster_.reset();
    });
    attached_ = true;
}

void VehicleController::Detach() {
    if (attached_ && world_ && vehicle_) world_->RemoveAction(vehicle_.get());
    attached_ = false;
}

void VehicleController::OnEnable() {
    if (!body_) return;
    PhysicsWorld& world = PhysicsWorld::For(*gameObject());
    if (!vehicle_ || world_ != &world) Build(world);
    Attach();
}

void VehicleController::ReleaseWheels() {
    steerDeg_ = 0;
    if (!vehicle_) return;
    for (int i = 0; i < vehicle_->getNumWheels(); ++i) {
        vehicle_->applyEngineForce(0, i);
        vehicle_->setBrake(0, i);
        vehicle_->setSteeringValue(0, i);
        vehicle_->getWheelInfo(i).m_frictionSlip = setup.frictionSlip;
    }
}

void VehicleController::OnDisable() {
    // Disabled on an active object: the wheels stay (the van rests on them) but nothing drives or brakes.
    ReleaseWheels();
    GameObject* go = gameObject();
    if (!go->ActiveInHierarchy() || go->IsDestroyed()) Detach();
}

void VehicleController::OnDestroy() {
    Detach();
    if (body_) body_->onTeleported = nullptr;
}

float VehicleController::SteerLimit(float speed) const {
    float share =
        1.0f - (1.0f - setup.highSpeedSteerFactor) * Clamp01(speed / std::max(setup.maxSpeed, 0.1f));
    return setup.maxSteerAngle * share;
}

void VehicleController::FixedUpdate() {
    if (!vehicle_ || !body_) return;
    const float dt = Time::DeltaTime();
    const float v = Speed();
    const float speed = std::fabs(v);

    float target = Clamp(inputs_.steer, -1, 1) * SteerLimit(speed);
    float step = setup.steerSpeed * dt;
    steerDeg_ += Clamp(target - steerDeg_, -step, step);
    for (int i = 0; i < 2; ++i)
        vehicle_->setSteeringValue(steerDeg_ * kDeg2Rad, i);

    // Pressing against the direction of travel brakes first, then drives the other way.
    float engine = 0;
    float brake = inputs_.brake * setup.maxBrakeForce;
    const float t = inputs_.throttle;
    if (t > 0) {
        if (v < -0.5f)
            brake = std::max(brake, t * setup.maxBrakeForce);
        else
            engine = t * setup.maxEngineForce * Governor(v, setup.maxSpeed);
    } else if (t < 0) {
        if (v > 0.5f)
            brake = std::max(brake, -t * setup.maxBrakeForce);
        else
            engine = t * setup.maxEngineForce * Governor(-v, setup.maxReverseSpeed);
    } else if (inputs_.brake <= 0) {
        // Coasting rolls to a stop; standing still, the van holds.
        brake = speed < 0.5f ? 0.3f * setup.maxBrakeForce : setup.coastBrakeForce;
    }
    const float hb = inputs_.handbrake;
    // A wheel with an engine force ignores its brake, so braking cuts the drive.
    if (brake > 0 && inputs_.brake > 0) engine = 0;
    float rearBrake = brake;
    if (hb > 0) {
        engine = 0;
        // Far more than the tyres can hold: the rear wheels lock and slide.
        rearBrake = std::max(brake, hb * setup.mass * kGravity * 4.0f);
    }
    if (engine != 0) rearBrake = 0;
    for (int i = 2; i < 4; ++i) {
        btWheelInfo& w = vehicle_->getWheelInfo(i);
        w.m_frictionSlip = setup.frictionSlip * (1.0f - (1.0f - setup.handbrakeGrip) * hb);
        vehicle_->applyEngineForce(engine * 0.5f, i);
        // Bullet takes the brake as an impulse per step and wheel, and does not hold a straight-line skid
        // to the tyre's grip: no more than the wheel's load times its grip.
        float grip = w.m_wheelsSuspensionForce * w.m_frictionSlip * dt;
        vehicle_->setBrake(std::min(rearBrake * 0.5f * dt, grip), i);
    }
    for (int i = 0; i < 2; ++i) {
        vehicle_->applyEngineForce(0, i);
        vehicle_->setBrake(0, i);
    }

    Vec3 vel = body_->Velocity();
    body_->AddForce(vel * (-setup.dragCoefficient * vel.Length()));

    for (int i = 0; i < 4; ++i) {
        if (!IsFront(i) && hb >= 0.5f) continue;
        float turn = v * dt / std::max(setup.wheelRadius, 0.01f) * kRad2Deg;
        spin_[size_t(i)] = std::fmod(spin_[size_t(i)] + turn, 360.0f);
    }
}

void VehicleController::LateUpdate() {
    if (!vehicle_) return;
    Quat chassis = transform().Rotation();
    // Bullet's own wheel-pose update forgets the ground contact, so the hub is placed here: down from its
    // mount by the suspension's length.
    const btTransform& body = body_->Body()->getWorldTransform();
    for (size_t i = 0; i < wheels.size() && i < 4; ++i) {
        GameObject* w = wheels[i];
        if (!w) continue;
        const btWheelInfo& info = vehicle_->getWheelInfo(int(i));
        btVector3 hub = body * info.m_chassisConnectionPointCS +
                        body.getBasis() * info.m_wheelDirectionCS * info.m_raycastInfo.m_suspensionLength;
        Vec3 p = FromBt(hub);
        float steer = IsFront(int(i)) ? steerDeg_ : 0.0f;
        Quat q = chassis * Quat::AngleAxis(steer, Vec3::Up()) * Quat::AngleAxis(spin_[i], Vec3::Right());
        w->transform().SetPositionAndRotation(p, q);
    }
}

void VehicleController::ResetVehicle() {
    if (body_) body_->ResetMotion();
    steerDeg_ = 0;
    spin_ = {};
    if (!vehicle_) return;
    ClearWheelState();
    vehicle_->resetSuspension();
    for (int i = 0; i < vehicle_->getNumWheels(); ++i) {
        btWheelInfo& w = vehicle_->getWheelInfo(i);
        w.m_rotation = 0;
        w.m_deltaRotation = 0;
        vehicle_->setSteeringValue(0, i);
    }
}

CV_REGISTER_CLASS(VehicleController) {
    r.Priority(-900);
    r.Property<float>(
        "steer", [](VehicleController& v) { return v.Steer(); },
        [](VehicleController& v, float x) { v.SetSteer(x); });
    r.Property<float>(
        "throttle", [](VehicleController& v) { return v.Throttle(); },
        [](VehicleController& v, float x) { v.SetThrottle(x); });
    r.Property<float>(
        "brake", [](VehicleController& v) { return v.Brake(); },
        [](VehicleController& v, float x) { v.SetBrake(x); });
    r.Property<float>(
        "handbrake", [](VehicleController& v) { return v.Handbrake(); },
        [](VehicleController& v, float x) { v.SetHandbrake(x); });
    r.Getter("speed", [](VehicleController& v) { return v.Speed(); });
    r.Getter("wheelAngle", [](VehicleController& v) { return v.WheelSteerAngle(); });
    r.Field("wheels", &VehicleController::wheels);
    r.Op("ResetVehicle", &VehicleController::ResetVehicle);
}

} // namespace cv
