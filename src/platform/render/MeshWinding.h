#pragma once
// How a mesh's triangles are wound, for renderers that skip the faces that
// cannot be seen.

namespace render {

struct Mesh;

// Which faces of a mesh can be skipped: +1 wound outwards (cull back faces),
// -1 wound inwards (cull front faces), 0 open or mixed (draw both). Seen
// from its centre, a mesh whose triangles all turn one way is wound that way;
// else one whose edges all pair up (its parts closed, vertices at the same
// place counting as one) is judged part by part by their signed volumes.
int meshWinding(const Mesh& m);

}  // namespace render
