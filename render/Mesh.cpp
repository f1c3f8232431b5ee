/*
 * Uploads triangle data into GL buffers, draws it instanced, and generates the unit shapes on the
 * CPU. A shape function returns a MeshData, the Mesh constructor copies it to the GPU, and Draw
 * then points the per-instance attributes at a buffer the caller owns. The vertex array remembers
 * the attribute setup and the index buffer, so Draw binds little else. Construction, drawing and
 * release need the GL context to be current. Quad and Tri correct the winding from the normals, so
 * the shape builders need not keep track of it.
 */
#include "render/Mesh.h"

#include <algorithm>
#include <cstddef>

namespace cv::render {

Mesh::Mesh(const MeshData& data) {
    const std::vector<Vertex>& vertices = data.vertices;
    const std::vector<unsigned>& indices = data.indices;
    // Largest squared distance from the origin, not from the middle of the vertices. The unit cube
    // gives sqrt(0.75), about 0.866; empty data gives 0.
    float r2 = 0;
    for (const Vertex& v : vertices)
        r2 = std::max(r2, v.px * v.px + v.py * v.py + v.pz * v.pz);
    radius_ = std::sqrt(r2);
    indexCount_ = GLsizei(indices.size());
    glGenVertexArrays(1, &vao_);
    // Must be bound before the attributes and the index buffer are set, because the vertex array
    // records both.
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, px)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, nx)));
    glGenBuffers(1, &ebo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(unsigned)), indices.data(),
                 GL_STATIC_DRAW);
    // Model matrix columns at 2..5, colour at 6, material parameters at 7; pointed at the instances per draw.
    for (GLuint loc = 2; loc < 8; ++loc) {
        // Enabled here but given no buffer yet, so Draw has to set the pointers of locations 2 to
        // 7 before its draw call.
        glEnableVertexAttribArray(loc);
        // A divisor of 1 advances the attribute once per instance instead of once per vertex.
        glVertexAttribDivisor(loc, 1);
    }
    // Unbound so that later index buffer bindings elsewhere don't change this vertex array.
    glBindVertexArray(0);
}

Mesh::Mesh(Mesh&& o) noexcept {
    *this = std::move(o);
}

Mesh& Mesh::operator=(Mesh&& o) noexcept {
    // Without the self check, Release would delete the very objects about to be taken over. The
    // move constructor also comes through here; its names start at 0, so Release has nothing to
    // delete.
    if (this != &o) {
        Release();
        vao_ = o.vao_, vbo_ = o.vbo_, ebo_ = o.ebo_;
        indexCount_ = o.indexCount_;
        radius_ = o.radius_;
        // The GL names have one owner. Zeroing them keeps the source's destructor from deleting
        // them and makes its Draw return at once.
        o.vao_ = o.vbo_ = o.ebo_ = 0;
    }
    return *this;
}

Mesh::~Mesh() {
    Release();
}

void Mesh::Release() {
    if (ebo_) glDeleteBuffers(1, &ebo_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    vao_ = vbo_ = ebo_ = 0;
}

void Mesh::Draw(GLuint instanceBuffer, size_t first, size_t count) const {
    if (!vao_ || count == 0) return;
    glBindVertexArray(vao_);
    // glVertexAttribPointer captures the buffer bound at this moment, so this has to come before
    // the loop.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    // Pointing the attributes at the first instance stands in for a base instance, which 3.3 lacks.
    size_t base = first * sizeof(Instance);
    // An Instance is 24 floats, 96 bytes, read as six vec4s: the matrix at byte 0, colour at 64,
    // material parameters at 80. With first = 10 the base is 960. A change to Instance's layout
    // must be matched here.
    for (GLuint i = 0; i < 6; ++i)
        glVertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(base + size_t(i) * 4 * sizeof(float)));
    glDrawElementsInstanced(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, nullptr, GLsizei(count));
    glBindVertexArray(0);
}

namespace {

// Adds four vertices of its own, so neighbouring faces share no normals and edges stay sharp. The
// corners must run round the outline, in either direction.
void Quad(std::vector<Vertex>& v, std::vector<unsigned>& idx, Vec3 n, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    unsigned base = unsigned(v.size());
    for (Vec3 p : {a, b, c, d})
        v.push_back({p.x, p.y, p.z, n.x, n.y, n.z});
    // Wound so that Cross(b - a, c - a) points along n.
    if (Dot(Cross(b - a, c - a), n) < 0)
        idx.insert(idx.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    else
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Compares the triangle's facing with the sum of its vertex normals and swaps two corners if they
// disagree, so callers may pass the corners in either order.
void Tri(std::vector<unsigned>& idx, const std::vector<Vertex>& v, unsigned a, unsigned b, unsigned c) {
    Vec3 pa{v[a].px, v[a].py, v[a].pz}, pb{v[b].px, v[b].py, v[b].pz}, pc{v[c].px, v[c].py, v[c].pz};
    Vec3 n{v[a].nx + v[b].nx + v[c].nx, v[a].ny + v[b].ny + v[c].ny, v[a].nz + v[b].nz + v[c].nz};
    if (Dot(Cross(pb - pa, pc - pa), n) < 0) std::swap(b, c);
    idx.insert(idx.end(), {a, b, c});
}

// A closed cylinder of radius 0.5 and length 1 along `axis` (0 = X, 1 = Y).
MeshData MakeCylinder(int segments, int axis) {
    std::vector<Vertex> v;
    std::vector<unsigned> idx;
    auto place = [axis](float along, float c, float s) -> Vec3 {
        return axis == 0 ? Vec3{along, c, s} : Vec3{c, along, s};
    };
    // One step more than segments: the last pair repeats the first position and closes the seam.
    // Step i leaves its two ends at indices 2i and 2i + 1, which the loop below relies on.
    for (int i = 0; i <= segments; ++i) {
        float t = float(i) / float(segments) * 2 * kPi;
        float c = std::cos(t), s = std::sin(t);
        Vec3 n = place(0, c, s);
        for (float along : {-0.5f, 0.5f}) {
            Vec3 p = place(along, c * 0.5f, s * 0.5f);
            v.push_back({p.x, p.y, p.z, n.x, n.y, n.z});
        }
    }
    for (int i = 0; i < segments; ++i) {
        unsigned a = unsigned(i * 2), b = a + 1, c = a + 2, d = a + 3;
        Tri(idx, v, a, c, b);
        Tri(idx, v, b, c, d);
    }
    // The caps get vertices of their own because their normals point along the axis, not outward
    // as on the side. along * 2 turns the end at 0.5 into a normal of length 1.
    for (float along : {-0.5f, 0.5f}) {
        Vec3 n = place(along * 2, 0, 0);
        unsigned centre = unsigned(v.size());
        Vec3 cp = place(along, 0, 0);
        v.push_back({cp.x, cp.y, cp.z, n.x, n.y, n.z});
        for (int i = 0; i <= segments; ++i) {
            float t = float(i) / float(segments) * 2 * kPi;
            Vec3 p = place(along, std::cos(t) * 0.5f, std::sin(t) * 0.5f);
            v.push_back({p.x, p.y, p.z, n.x, n.y, n.z});
        }
        for (int i = 0; i < segments; ++i)
            Tri(idx, v, centre, centre + 1 + unsigned(i), centre + 2 + unsigned(i));
    }
    return {v, idx};
}

} // namespace

// Six faces of four vertices each: 24 vertices and 36 indices.
MeshData MeshData::Cube() {
    std::vector<Vertex> v;
    std::vector<unsigned> idx;
    const float h = 0.5f;
    Quad(v, idx, {1, 0, 0}, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h});
    Quad(v, idx, {-1, 0, 0}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h});
    Quad(v, idx, {0, 1, 0}, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h});
    Quad(v, idx, {0, -1, 0}, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h});
    Quad(v, idx, {0, 0, 1}, {h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h});
    Quad(v, idx, {0, 0, -1}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h});
    return {v, idx};
}

// Rings run from the pole at +Y to the one at -Y, with segments + 1 vertices per ring for the
// seam. The defaults, 9 and 14, give 150 vertices and 224 triangles.
MeshData MeshData::Sphere(int rings, int segments) {
    std::vector<Vertex> v;
    std::vector<unsigned> idx;
    for (int r = 0; r <= rings; ++r) {
        float phi = float(r) / float(rings) * kPi;
        for (int s = 0; s <= segments; ++s) {
            float theta = float(s) / float(segments) * 2 * kPi;
            Vec3 n{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
            v.push_back({n.x * 0.5f, n.y * 0.5f, n.z * 0.5f, n.x, n.y, n.z});
        }
    }
    unsigned row = unsigned(segments + 1);
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            unsigned a = unsigned(r) * row + unsigned(s), b = a + 1, c = a + row, d = c + 1;
            // At the poles a whole ring shares one point, so one triangle of each square there
            // would have no area; these two tests leave it out.
            if (r > 0) Tri(idx, v, a, c, b);
            if (r < rings - 1) Tri(idx, v, b, c, d);
        }
    return {v, idx};
}

MeshData MeshData::Cylinder(int segments) {
    return MakeCylinder(segments, 1);
}

MeshData MeshData::Wheel(int segments) {
    return MakeCylinder(segments, 0);
}

} // namespace cv::render
