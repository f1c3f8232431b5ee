#pragma once
// A perspective camera on a scene object: it looks along the object's forward (+Z) with its up (+Y).
// Screen points are reference pixels (engine/input/Screen.h); viewport points run 0..1 across the screen,
// origin bottom left; the aspect comes from the screen unless aspectOverride is set.
//
// Matrices for the renderer are column-major float[16] in OpenGL's conventions. Our world is left-handed
// (X right, Y up, Z forward); OpenGL's eye space is right-handed and looks down -Z. So the view matrix is the
// inverse of the camera's pose followed by a mirror of Z (eye z = -distance ahead), and the projection is the
// usual OpenGL perspective (near plane to NDC -1, far to +1). The mirror leaves x and y alone, so a triangle
// winds on screen as it does seen from the camera in our world: meshes wound clockwise seen from their front
// (the left-handed custom) need glFrontFace(GL_CW).
#include <array>
#include <vector>

#include "engine/camera/Ray.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace cv {

using Matrix4 = std::array<float, 16>;

class Camera : public Component {
  public:
    float fieldOfView = 60; // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    float depth = 0;          // higher draws later, on top; the highest is the active camera
    float aspectOverride = 0; // width / height; 0 follows the screen
    bool isMain = false;      // preferred as the active camera over unflagged ones, whatever their depth

    float Aspect() const;

    // A ray from the near plane through a viewport point (0.5, 0.5 is the view centre).
    Ray ViewportPointToRay(float x, float y) const;
    // The same for a point in reference pixels.
    Ray ScreenPointToRay(float px, float py) const;
    // x, y in viewport units (or reference pixels); z is the distance in front of the camera along its
    // forward.
    Vec3 WorldToViewportPoint(Vec3 p) const;
    Vec3 WorldToScreenPoint(Vec3 p) const;

    Matrix4 ViewMatrix() const;
    Matrix4 ProjectionMatrix() const;

    void OnEnable() override;
    void OnDisable() override;

    // The scene's active camera: among enabled cameras on active objects, those flagged isMain if any, and of
    // them the one with the highest depth (the first made on a tie). Null when there is none.
    static Camera* Main();
    // Every enabled camera on an active object, lowest depth first: the order the renderer draws them in.
    static std::vector<Camera*> AllEnabled();
};

} // namespace cv
