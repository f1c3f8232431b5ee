#pragma once
// A static triangle mesh drawn many times in one call: per instance a model matrix, a colour and a few
// material parameters (see Instance). The unit shapes are centred on the origin and 1 unit across.
#include <vector>

#include "engine/core/Math.h"
#include "render/Gl.h"
#include "render/Mat4.h"

namespace cv::render {

struct Vertex {
    float px, py, pz;
    float nx, ny, nz;
};

// Surface kinds the scene shader knows; the numbers are shared with the shader source.
enum class Material : int {
    Plain = 0,
    Building = 1,
    Asphalt = 2,
    Grass = 3,
    Pavement = 4,
    Pad = 5,     // glowing translucent spot on the ground, brighter at its rim
    Glow = 6,    // unlit and pulsing: lights, flashes, blasts
    Glass = 7,   // dark, shiny windows of vehicles
    Metal = 8,   // shiny paint
    Beam = 9,    // a column of light that fades upward
    Marking = 10 // road paint
};

struct Instance {
    Mat4 model;
    float r = 1, g = 1, b = 1, a = 1;
    float material = 0; // Material
    float pulse = 0;    // glow pulsing strength
    float seed = 0;     // per-object variation
    float pad = 0;
};

class Mesh {
  public:
    Mesh() = default;
    Mesh(const std::vector<Vertex>& vertices, const std::vector<unsigned>& indices);
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;
    Mesh(Mesh&& o) noexcept;
    Mesh& operator=(Mesh&& o) noexcept;
    ~Mesh();

    // Uploads the instances and draws them all in one call.
    void Draw(const std::vector<Instance>& instances) const;
    void Draw(const Instance* instances, size_t count) const;
    float BoundRadius() const { return radius_; }

    static Mesh Cube();
    static Mesh Sphere(int rings = 9, int segments = 14);
    // Along Y, radius 0.5, height 1, with caps.
    static Mesh Cylinder(int segments = 12);
    // Along X (an axle), radius 0.5, width 1: wheels.
    static Mesh Wheel(int segments = 16);

  private:
    void Release();
    GLuint vao_ = 0, vbo_ = 0, ebo_ = 0, instanceVbo_ = 0;
    GLsizei indexCount_ = 0;
    mutable size_t instanceCapacity_ = 0;
    float radius_ = 0.5f;
};

} // namespace cv::render
