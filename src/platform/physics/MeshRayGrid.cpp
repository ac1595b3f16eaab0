/*
 * Narrows a ray against a triangle mesh to the few triangles near it, using a flat grid over x and
 * z. build files each triangle's padded box under the cells it touches and records where Bullet's
 * own tree would meet it; candidates gathers the cells under a ray and returns the matches in that
 * order, and corners fetches a match's vertices. When candidates returns false the grid gives no
 * answer and the ray has to go to Bullet. The mesh arrays are held by pointer, so they must
 * outlive the grid's use and stay unchanged until the next build or clear. Queries write shared
 * marks, so two must not run at once on one grid.
 */
#include "physics/MeshRayGrid.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btOptimizedBvh.h>
#include <algorithm>
#include <cmath>
#include <limits>

namespace physics {

void MeshRayGrid::clear() {
    verts_ = nullptr;
    tris_ = nullptr;
    nx_ = nz_ = 0;
    cellStart_.clear();
    cellTris_.clear();
    box_.clear();
    rank_.clear();
    seen_.clear();
}

void MeshRayGrid::build(const std::vector<float>& verts, const std::vector<int>& tris,
                        btBvhTriangleMeshShape& shape) {
    // Clearing first means that an early return below leaves no half-built grid and no pointer to
    // the previous mesh.
    clear();
    const size_t n = tris.size() / 3;
    btOptimizedBvh* bvh = shape.getOptimizedBvh();
    if (n == 0 || !bvh || !bvh->isQuantized()) return;
    // Bullet's walk meets the leaves in the order of its node array (past
    // the nodes in use the array holds zeroed ones: the first leaf of a
    // triangle is its own).
    rank_.assign(n, -1);
    const QuantizedNodeArray& nodes = bvh->getQuantizedNodeArray();
    for (int i = 0; i < nodes.size(); ++i) {
        if (!nodes[i].isLeafNode()) continue;
        const int t = nodes[i].getTriangleIndex();
        // Only the first leaf found for a triangle sets its rank; the check for a negative rank
        // keeps the zeroed nodes at the end from replacing triangle 0's.
        if (t >= 0 && static_cast<size_t>(t) < n && rank_[static_cast<size_t>(t)] < 0) rank_[static_cast<size_t>(t)] = i;
    }
    if (std::find(rank_.begin(), rank_.end(), -1) != rank_.end()) {
        rank_.clear();
        return;  // not the tree this was written for: Bullet answers every ray
    }
    // Each triangle's box, widened past the slack of Bullet's test (it takes
    // a point a ten-thousandth of the triangle's size outside as inside).
    box_.resize(n * 6);
    // The y entries stay 0 because the grid has no layers in height; y is tested against each
    // triangle's box instead.
    float lo[3] = {std::numeric_limits<float>::max(), 0.f, std::numeric_limits<float>::max()};
    float hi[3] = {std::numeric_limits<float>::lowest(), 0.f, std::numeric_limits<float>::lowest()};
    for (size_t t = 0; t < n; ++t) {
        float bmin[3], bmax[3];
        for (int a = 0; a < 3; ++a) bmin[a] = std::numeric_limits<float>::max(), bmax[a] = std::numeric_limits<float>::lowest();
        for (int k = 0; k < 3; ++k) {
            const float* v = &verts[static_cast<size_t>(tris[t * 3 + static_cast<size_t>(k)]) * 3];
            for (int a = 0; a < 3; ++a) bmin[a] = std::min(bmin[a], v[a]), bmax[a] = std::max(bmax[a], v[a]);
        }
        const float size = std::max({bmax[0] - bmin[0], bmax[1] - bmin[1], bmax[2] - bmin[2]});
        // A triangle 10 units across is widened by 0.11 on each side; the constant part keeps flat
        // or tiny triangles from having a box without thickness.
        const float pad = 0.01f + 0.01f * size;
        for (int a = 0; a < 3; ++a) {
            box_[t * 6 + static_cast<size_t>(a)] = bmin[a] - pad;
            box_[t * 6 + 3 + static_cast<size_t>(a)] = bmax[a] + pad;
        }
        lo[0] = std::min(lo[0], bmin[0] - pad), hi[0] = std::max(hi[0], bmax[0] + pad);
        lo[2] = std::min(lo[2], bmin[2] - pad), hi[2] = std::max(hi[2], bmax[2] + pad);
    }
    x0_ = lo[0];
    z0_ = lo[2];
    // Rounded up so the last cell covers the far edge, and at least 1.
    nx_ = std::max(1, static_cast<int>(std::ceil((hi[0] - lo[0]) / kCell)));
    nz_ = std::max(1, static_cast<int>(std::ceil((hi[2] - lo[2]) / kCell)));
    auto cellRange = [&](size_t t, int& cx0, int& cx1, int& cz0, int& cz1) {
        // The clamp matters at the far edge: with a mesh exactly two cells wide, a box ending
        // there gives cell 2, which becomes 1.
        cx0 = std::clamp(static_cast<int>(std::floor((box_[t * 6 + 0] - x0_) / kCell)), 0, nx_ - 1);
        cx1 = std::clamp(static_cast<int>(std::floor((box_[t * 6 + 3] - x0_) / kCell)), 0, nx_ - 1);
        cz0 = std::clamp(static_cast<int>(std::floor((box_[t * 6 + 2] - z0_) / kCell)), 0, nz_ - 1);
        cz1 = std::clamp(static_cast<int>(std::floor((box_[t * 6 + 5] - z0_) / kCell)), 0, nz_ - 1);
    };
    // Counting, then filling: one array of triangle numbers, a start per cell.
    cellStart_.assign(static_cast<size_t>(nx_) * static_cast<size_t>(nz_) + 1, 0);
    for (size_t t = 0; t < n; ++t) {
        int cx0, cx1, cz0, cz1;
        cellRange(t, cx0, cx1, cz0, cz1);
        // Counts go one slot to the right, so the running sum below turns them into starts: cells
        // holding 2, 0 and 3 triangles store 0, 2, 0, 3, then 0, 2, 2, 5. Cell c owns the entries
        // from its start up to the next one.
        for (int z = cz0; z <= cz1; ++z)
            for (int x = cx0; x <= cx1; ++x) ++cellStart_[static_cast<size_t>(z) * static_cast<size_t>(nx_) + static_cast<size_t>(x) + 1];
    }
    for (size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
    cellTris_.resize(cellStart_.back());
    // A copy of the starts serves as write positions, moving on as each cell fills while
    // cellStart_ stays intact.
    std::vector<uint32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
    for (size_t t = 0; t < n; ++t) {
        int cx0, cx1, cz0, cz1;
        cellRange(t, cx0, cx1, cz0, cz1);
        for (int z = cz0; z <= cz1; ++z)
            for (int x = cx0; x <= cx1; ++x)
                cellTris_[fill[static_cast<size_t>(z) * static_cast<size_t>(nx_) + static_cast<size_t>(x)]++] = static_cast<int>(t);
    }
    seen_.assign(n, 0);
    query_ = 0;
    // Set last, once the tables are complete; these are the caller's vectors, not copies.
    verts_ = &verts;
    tris_ = &tris;
}

bool MeshRayGrid::candidates(const btVector3& from, const btVector3& to, std::vector<int>& out) {
    out.clear();
    if (empty()) return false;
    const float lo[3] = {std::min(float(from.x()), float(to.x())), std::min(float(from.y()), float(to.y())),
                         std::min(float(from.z()), float(to.z()))};
    const float hi[3] = {std::max(float(from.x()), float(to.x())), std::max(float(from.y()), float(to.y())),
                         std::max(float(from.z()), float(to.z()))};
    // Kept as floats until the range is checked, since converting a huge or NaN value to int is
    // undefined.
    const float fx0 = std::floor((lo[0] - x0_) / kCell), fx1 = std::floor((hi[0] - x0_) / kCell);
    const float fz0 = std::floor((lo[2] - z0_) / kCell), fz1 = std::floor((hi[2] - z0_) / kCell);
    // (written so that a ray with a NaN in it goes to Bullet too)
    if (!(fx1 - fx0 < float(kMaxSide) && fz1 - fz0 < float(kMaxSide))) return false;
    // True with an empty list is a definite miss, unlike the false above, which leaves the ray
    // undecided.
    if (fx1 < 0.f || fz1 < 0.f || fx0 >= float(nx_) || fz0 >= float(nz_)) return true;  // off the mesh
    const int cx0 = std::max(0, static_cast<int>(fx0)), cx1 = std::min(nx_ - 1, static_cast<int>(fx1));
    const int cz0 = std::max(0, static_cast<int>(fz0)), cz1 = std::min(nz_ - 1, static_cast<int>(fz1));
    // Each query has its own number, so the marks need no clearing between rays. When the counter
    // wraps to 0 they are wiped, or old marks could match new numbers and hide triangles.
    if (++query_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0);
        query_ = 1;
    }
    for (int z = cz0; z <= cz1; ++z)
        for (int x = cx0; x <= cx1; ++x) {
            const size_t c = static_cast<size_t>(z) * static_cast<size_t>(nx_) + static_cast<size_t>(x);
            for (uint32_t i = cellStart_[c]; i < cellStart_[c + 1]; ++i) {
                const int t = cellTris_[i];
                const size_t ti = static_cast<size_t>(t);
                // A triangle lies in every cell its box touches, so a ray over several cells can
                // meet it again; only the first meeting counts.
                if (seen_[ti] == query_) continue;
                seen_[ti] = query_;
                const float* b = &box_[ti * 6];
                // b holds the box minimum in 0 to 2 and the maximum in 3 to 5. This compares it
                // with the box around the whole ray, so a listed triangle may still be missed and
                // needs an exact test.
                if (b[0] > hi[0] || b[3] < lo[0] || b[1] > hi[1] || b[4] < lo[1] || b[2] > hi[2] || b[5] < lo[2]) continue;
                out.push_back(t);
            }
        }
    // Cells give triangles in grid order; sorting by rank restores the order of Bullet's walk.
    std::sort(out.begin(), out.end(), [this](int a, int b) { return rank_[static_cast<size_t>(a)] < rank_[static_cast<size_t>(b)]; });
    return true;
}

// Needs a built grid and a triangle number from candidates; neither is checked here.
void MeshRayGrid::corners(int triangle, btVector3 out[3]) const {
    const std::vector<float>& v = *verts_;
    const std::vector<int>& t = *tris_;
    for (int j = 2; j >= 0; --j) {
        const float* p = &v[static_cast<size_t>(t[static_cast<size_t>(triangle) * 3 + static_cast<size_t>(j)]) * 3];
        out[j] = btVector3(p[0], p[1], p[2]);
    }
}

}  // namespace physics
