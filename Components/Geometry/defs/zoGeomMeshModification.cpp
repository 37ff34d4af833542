/*
 * Builds a mesh change notice and keeps its list of attribute names.
 */
#include "Geometry/defs/zoGeomMeshModification.h"

#include <algorithm>

#include "Geometry/defs/zoGeomPointMesh.h"

namespace zoGeom {

MeshModification::MeshModification(PointMesh* mesh, int type, MeshRemap const* remap)
    : EntityModification(mesh), m_mesh(mesh), m_type(type), m_remap(remap) {}

MeshModification::~MeshModification() = default;

void MeshModification::vertexAttribsModified(zoString::CString const& name) {
  // This linear search keeps names unique and in marking order; its cost grows with the names
  // already marked.
  if (!isVertexAttribModified(name))
    m_attribs.push_back(name);
}

bool MeshModification::isVertexAttribModified(zoString::CString const& name) const {
  return std::find(m_attribs.begin(), m_attribs.end(), name) != m_attribs.end();
}

} // namespace zoGeom
