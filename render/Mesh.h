#pragma once
// A static triangle mesh drawn many times in one call: per instance a model matrix, a colour and a few
// material parameters (see Instance), read from a shared buffer of instances. The unit shapes are centred on
// the origin and 1 unit across.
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

// A unit shape's triangles on the CPU side: what a Mesh uploads, and what the static city bakes into world
// space.
struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<unsigned> indices;

    static MeshData Cube();
    static MeshData Sphere(int rings = 9, int segments = 14);
    static MeshData Cylinder(int segments = 12); // along Y, radius 0.5, height 1, with caps
    static MeshData Wheel(int segments = 16);    // along X (an axle), radius 0.5, width 1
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
    explicit Mesh(const MeshData& data);
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;
    Mesh(Mesh&& o) noexcept;
    Mesh& operator=(Mesh&& o) noexcept;
    ~Mesh();

    // Draws count instances read from instanceBuffer (an array of Instance) from index first on, in one call.
    void Draw(GLuint instanceBuffer, size_t first, size_t count) const;
    float BoundRadius() const { return radius_; }
    size_t IndexCount() const { return size_t(indexCount_); }

  private:
    void Release();
    GLuint vao_ = 0, vbo_ = 0, ebo_ = 0;
    GLsizei indexCount_ = 0;
    float radius_ = 0.5f;
};

} // namespace cv::render
