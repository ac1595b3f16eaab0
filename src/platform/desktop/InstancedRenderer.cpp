/*
 * Turns the world's instanced batches into GPU draws in two stages. collect() lists each usable
 * batch with its GPU buffers and a world bounding sphere; drawShadows() and draw() then test that
 * list against their own planes. Both passes refill the shared staging_ and picks_, so one pass
 * must finish drawing before the next starts, and within a pass every pick comes before
 * uploadStream() and every drawPick() after it. GPU copies of meshes and transform lists stay
 * cached between frames until evictUnused() drops those that only the caches still hold.
 */
#include "desktop/InstancedRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "render/InstancedMeshes.h"
#include "render/Mesh.h"
#include "render/MeshWinding.h"

namespace desktop {

using engine::Vec3;
using engine::Vec4;

namespace {

// A sphere is out once it lies wholly behind one plane, whose normal points inwards. The test errs
// towards drawing: a sphere beyond a corner of the view can pass all the planes.
bool visible(const Frustum& planes, const Vec3& c, float r) {
    for (auto& p : planes)
        if (glm::dot(p.n, c) + p.d < -r) return false;
    return true;
}

}  // namespace

InstancedRenderer::InstancedRenderer(Textures& textures, const std::array<Program, 8>& programs)
    : textures_(textures), scene_(programs) {}

// Deletes GL objects, so the GL context must still be current here.
InstancedRenderer::~InstancedRenderer() {
    for (auto& [k, g] : cache_) glDeleteBuffers(1, &g.ibo);
    for (auto& [k, s] : shapes_) release(s);
    if (stream_) glDeleteBuffers(1, &stream_);
}

void InstancedRenderer::release(Shape& s) {
    glDeleteVertexArrays(1, &s.vao);
    const GLuint bufs[2] = {s.vbo, s.ebo};
    glDeleteBuffers(2, bufs);
}

// Uploads a mesh on first use and returns the cached entry after that. The entry shares ownership
// of the mesh, so the address used as key cannot be reused by another mesh while the entry exists.
const InstancedRenderer::Shape& InstancedRenderer::shape(const std::shared_ptr<const render::Mesh>& owner) {
    if (auto it = shapes_.find(owner.get()); it != shapes_.end()) return it->second;
    const render::Mesh& m = *owner;
    Shape s;
    s.mesh = owner;
    std::vector<float> v;
    v.reserve(m.positions.size() * 8);
    for (size_t i = 0; i < m.positions.size(); ++i) {
        const Vec3 p = m.positions[i];
        // Normals and uvs may be shorter than the positions: missing ones become straight up and
        // zero, which keeps the 8-float stride intact.
        const Vec3 n = i < m.normals.size() ? m.normals[i] : Vec3(0, 1, 0);
        const engine::Vec2 uv = i < m.uvs.size() ? m.uvs[i] : engine::Vec2(0);
        v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
    }
    // A closed mesh wound outwards lets the back faces go.
    s.closed = render::meshWinding(m) > 0;
    glGenVertexArrays(1, &s.vao);
    glBindVertexArray(s.vao);
    glGenBuffers(1, &s.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
    meshVertexLayout();
    glGenBuffers(1, &s.ebo);
    // The vertex array records this binding, so it has to be made while the vertex array is bound
    // and must not be undone before that is unbound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint32_t)),
                 m.indices.data(), GL_STATIC_DRAW);
    // The copies' transforms: a mat4 per instance in four attribute slots,
    // read from the buffer drawPick() points them at.
    for (GLuint c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(3 + c);
        glVertexAttribDivisor(3 + c, 1);
    }
    glBindVertexArray(0);
    s.count = static_cast<GLsizei>(m.indices.size());
    return shapes_[owner.get()] = std::move(s);
}

// Finds or builds the GPU side of a batch, keyed by the address of its transform list. A list that
// is found is not uploaded again, so changed transforms need a new list to show up.
const InstancedRenderer::GpuBatch& InstancedRenderer::gpu(const render::InstanceBatch& b) {
    if (auto it = cache_.find(b.transforms.get()); it != cache_.end()) {
        if (it->second.mesh == b.mesh && it->second.farMesh == b.farMesh) return it->second;
        glDeleteBuffers(1, &it->second.ibo);  // the same list with other meshes: start again
        cache_.erase(it);
    }
    GpuBatch g;
    g.transforms = b.transforms;
    g.mesh = b.mesh;
    g.farMesh = b.farMesh;
    glGenBuffers(1, &g.ibo);
    glBindBuffer(GL_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.transforms->size() * sizeof(glm::mat4)),
                 b.transforms->data(), GL_STATIC_DRAW);
    // The transforms must be uploaded by now, since shape() binds another GL_ARRAY_BUFFER when it
    // has to build a mesh.
    g.instances = static_cast<GLsizei>(b.transforms->size());
    g.near = &shape(b.mesh);
    // With no far mesh, or an empty one, `far` stays null and draw() culls the batch beyond its
    // far distance.
    if (b.farMesh && !b.farMesh->indices.empty()) g.far = &shape(b.farMesh);
    // One sphere round the near and far meshes, placed and scaled with each copy.
    Vec3 lo(1e30f), hi(-1e30f);
    for (const render::Mesh* m : {b.mesh.get(), b.farMesh.get()})
        if (m)
            for (const Vec3& p : m->positions) {
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
    const Vec3 centre = (lo + hi) * 0.5f;
    // Half the diagonal of the common box: a box of 2 x 2 x 1 has a diagonal of 3, so a radius of
    // 1.5.
    const float radius = glm::length(hi - lo) * 0.5f;
    g.spheres.reserve(b.transforms->size());
    for (const glm::mat4& t : *b.transforms) {
        // The column lengths are the copy's scale on each axis. The largest is taken so that
        // uneven scaling does not let the mesh stick out of its sphere.
        const float s = std::max({glm::length(Vec3(t[0])), glm::length(Vec3(t[1])), glm::length(Vec3(t[2]))});
        g.spheres.emplace_back(Vec3(t * Vec4(centre, 1.f)), radius * s);
    }
    return cache_[b.transforms.get()] = std::move(g);
}

// Must run before the passes of a frame. The items point into the components' batches and into
// cache_, so those batches must stay in place until the last pass is done.
void InstancedRenderer::collect(engine::World& world) {
    items_.clear();
    for (auto* im : world.FindObjectsOfType<render::InstancedMeshes>()) {
        if (!im->isActiveAndEnabled()) continue;
        const glm::mat4 model = im->transform().localToWorldMatrix();
        const Vec3 s = im->transform().lossyScale();
        const float maxScale = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
        for (const render::InstanceBatch& b : im->batches) {
            // Empty batches stop here, so gpu() can count on a near mesh with indices and at least
            // one transform.
            if (!b.mesh || b.mesh->indices.empty() || b.count() == 0) continue;
            const Vec3 c = (b.boundsMin + b.boundsMax) * 0.5f;
            items_.push_back({&b, &gpu(b), model, Vec3(model * Vec4(c, 1.f)),
                              glm::length(b.boundsMax - b.boundsMin) * 0.5f * maxScale, maxScale});
        }
    }
}

// Sorts a batch into outside, inside or cut by the planes. With a radius of 5, a signed distance
// of -6 to some plane rejects it, 3 means it is cut and its copies are tested singly, and 6 or
// more to every plane takes it whole without touching the staging.
bool InstancedRenderer::pick(const Item& it, const Frustum& planes, const Shape& shape,
                             std::vector<Pick>& out) {
    bool whole = true;
    for (auto& p : planes) {
        const float d = glm::dot(p.n, it.center) + p.d;
        if (d < -it.radius) return false;
        if (d < it.radius) whole = false;
    }
    if (whole) {
        out.push_back({&it, &shape, true, 0, static_cast<size_t>(it.gpu->instances)});
        return true;
    }
    // Kept as an index, not a pointer, because staging_ may reallocate as later batches add to it.
    const size_t first = staging_.size();
    const std::vector<glm::mat4>& transforms = *it.gpu->transforms;
    for (size_t i = 0; i < it.gpu->spheres.size(); ++i) {
        const glm::vec4& sp = it.gpu->spheres[i];
        // spheres[i] belongs to transforms[i]. The sphere is in object space, so its centre goes
        // through the model matrix and its radius is multiplied by the object's largest scale.
        if (visible(planes, Vec3(it.model * Vec4(Vec3(sp), 1.f)), sp.w * it.scale)) staging_.push_back(transforms[i]);
    }
    if (staging_.size() == first) return false;
    out.push_back({&it, &shape, false, first, staging_.size() - first});
    return true;
}

void InstancedRenderer::uploadStream() {
    if (staging_.empty()) return;
    if (!stream_) glGenBuffers(1, &stream_);
    glBindBuffer(GL_ARRAY_BUFFER, stream_);
    // Grows at least twofold: with room for 100 copies, a need of 120 makes it 200, so a slowly
    // growing view does not change the size at every pass.
    if (staging_.size() > streamCapacity_) streamCapacity_ = std::max(staging_.size(), streamCapacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(streamCapacity_ * sizeof(glm::mat4)), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(staging_.size() * sizeof(glm::mat4)), staging_.data());
}

void InstancedRenderer::drawPick(const Pick& p) {
    glBindVertexArray(p.shape->vao);
    // The attribute pointers below take their data from whichever buffer is bound at that moment,
    // so this binding has to come first.
    glBindBuffer(GL_ARRAY_BUFFER, p.all ? p.item->gpu->ibo : stream_);
    // Byte offset of the pick's first matrix: with `first` at 10 it is 640, and the four columns
    // start at 640, 656, 672 and 688.
    const size_t base = p.all ? 0 : p.first * sizeof(glm::mat4);
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                              reinterpret_cast<void*>(base + c * sizeof(glm::vec4)));
    glDrawElementsInstanced(GL_TRIANGLES, p.shape->count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(p.count));
    lastTriangles_ += static_cast<long>(p.shape->count / 3) * static_cast<long>(p.count);
}

// Uses the near mesh at any distance and leaves out unlit batches as well as those that cast no
// shadow. Returns the number of batches drawn.
int InstancedRenderer::drawShadows(const glm::mat4& lightViewProj, const Frustum& planes, const Program& shadow) {
    staging_.clear();
    picks_.clear();
    for (const Item& it : items_)
        if (it.batch->castShadows && !it.batch->material.unlit) pick(it, planes, *it.gpu->near, picks_);
    uploadStream();
    lastTriangles_ = 0;
    glUseProgram(shadow.id);
    // Both sides of a surface write depth, so meshes that are open or wound inwards cast shadows
    // too.
    glDisable(GL_CULL_FACE);
    for (const Pick& p : picks_) {
        shadow.set("uMvp", lightViewProj * p.item->model);
        drawPick(p);
    }
    return static_cast<int>(picks_.size());
}

int InstancedRenderer::draw(const Frustum& planes, int variant, int& culled, const Vec3& eye,
                            const Frustum* shadowBox, float detailScale) {
    staging_.clear();
    picks_.clear();
    for (const Item& it : items_) {
        // Measured to the near side of the batch's sphere. At 120 away with a radius of 20 the gap
        // is 100: past a far distance of 80 at detail scale 1, but not at 1.5, where the limit is
        // 120.
        const bool far = it.batch->farDistance > 0.f &&
                         glm::length(it.center - eye) - it.radius > it.batch->farDistance * detailScale;
        if ((far && !it.gpu->far) || !pick(it, planes, far ? *it.gpu->far : *it.gpu->near, picks_)) ++culled;
    }
    // Near to far, so the depth test spares the hidden pixels of the far ones
    // (only what is drawn is sorted: most batches are out of view).
    std::sort(picks_.begin(), picks_.end(), [&](const Pick& a, const Pick& b) {
        // Compares the near sides, so a batch 50 away with a radius of 30 (20) goes before one 25
        // away with a radius of 2 (23). Reordering is harmless to the staging, as each pick
        // carries its own range.
        return glm::length(a.item->center - eye) - a.item->radius < glm::length(b.item->center - eye) - b.item->radius;
    });
    uploadStream();
    lastInstances_ = 0;
    lastTriangles_ = 0;
    int cull = 2;  // not yet set
    const Program* current = nullptr;
    for (const Pick& pk : picks_) {
        const Item& it = *pk.item;
        const render::Material& m = it.batch->material;
        const bool textured = !m.mainTexture.empty();
        const bool shaded = variant != 0 && shadowBox && visible(*shadowBox, it.center, it.radius);
        // Two programs per kind, plain then textured: unlit and textured gives 2 * 2 + 1 = 5,
        // filtered and plain gives 6. A batch outside the shadow box falls back to the lit pair, 0
        // or 1.
        const Program& p = scene_[static_cast<size_t>((m.unlit ? 2 : shaded ? variant : 0) * 2 + (textured ? 1 : 0))];
        if (&p != current) {
            // Uniform calls write to the program in use, so the switch must come before the set()
            // calls below.
            glUseProgram(p.id);
            current = &p;
        }
        p.set("uModel", it.model);
        p.set("uNormalMat", glm::mat3(it.model));  // copies are turned and scaled, not sheared
        p.set("uColor", glm::vec4(m.color.r, m.color.g, m.color.b, m.color.a));
        p.set("uTexScale", m.mainTextureScale);
        p.set("uTexOffset", m.mainTextureOffset);
        p.set("uEmission", std::clamp(m.GetFloat("_Emission"), 0.f, 1.f));
        const int want = pk.shape->closed ? 1 : 0;
        if (want != cull) {
            cull = want;
            if (want) {
                glEnable(GL_CULL_FACE);
                glCullFace(GL_BACK);
            } else {
                glDisable(GL_CULL_FACE);
            }
        }
        if (textured) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, textures_.get(m.mainTexture).id);
        }
        drawPick(pk);
        lastInstances_ += pk.count;
    }
    return static_cast<int>(picks_.size());
}

// Batches go first because each holds its meshes: only once they are erased can a mesh's count
// fall to the one reference in shapes_. That also keeps the `near` and `far` pointers of the
// remaining batches valid.
void InstancedRenderer::evictUnused() {
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (it->second.transforms.use_count() == 1) {
            glDeleteBuffers(1, &it->second.ibo);
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
    // Then the meshes no batch (nor anything else) holds any more.
    for (auto it = shapes_.begin(); it != shapes_.end();) {
        if (it->second.mesh.use_count() == 1) {
            release(it->second);
            it = shapes_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace desktop
