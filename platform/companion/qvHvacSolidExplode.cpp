#include "companion/qvSolidInterface.h"
#include "companion/solidBodies.h"
#include "db/dbface.h"
#include "solid/occtbody.h"

#include <map>
#include <utility>

namespace {

// Triangle edges inside one face of a body are shared by two triangles; only the face's own
// outline stays visible on the exploded faces.
using Edge = std::pair<int, int>;
Edge edgeOf(int a, int b) {
    return a < b ? Edge(a, b) : Edge(b, a);
}

void appendFaces(const qvocc::Mesh& mesh, const AcDbEntity& from, AcDbVoidPtrArray& entitySet) {
    std::map<Edge, int> uses;
    const auto& f = mesh.faceList;
    for (size_t i = 0; i + 3 < f.size(); i += 4) {
        for (int k = 0; k < 3; ++k) {
            ++uses[edgeOf(f[i + 1 + k], f[i + 1 + (k + 1) % 3])];
        }
    }
    for (size_t i = 0; i + 3 < f.size(); i += 4) {
        int a = f[i + 1], b = f[i + 2], c = f[i + 3];
        bool ab = uses[edgeOf(a, b)] == 1, bc = uses[edgeOf(b, c)] == 1,
             ca = uses[edgeOf(c, a)] == 1;
        // A triangle repeats its third corner: edge 2 is that point, edge 3 closes to the first.
        auto* face =
            new AcDbFace(mesh.vertices[a], mesh.vertices[b], mesh.vertices[c], ab, bc, ca, ca);
        face->setLayer(from.layerId());
        face->setColorIndex(from.colorIndex());
        face->setLinetype(from.linetypeId());
        entitySet.append(face);
    }
}

} // namespace

Acad::ErrorStatus qv_hvacSolid::explode(AcDbVoidPtrArray& entitySet) const {
    assertReadEnabled();
    for (const auto& shape : m_bodies->shapes) {
        std::vector<qvocc::Mesh> faces;
        if (!qvocc::faceMeshes(shape, faces)) {
            return Acad::eGeneralModelingFailure;
        }
        for (const auto& face : faces) {
            appendFaces(face, *this, entitySet);
        }
    }
    return Acad::eOk;
}
