#pragma once

#include <cstdint>

#include "Base/zo/zoContainers.h"
#include "Base/zoString/zoStringCString.h"
#include "Geometry/defs/zoGeomDefsExport.h"
#include "Geometry/defs/zoGeomEntity.h"

namespace zoGeom {

class PointMesh;
class Remap;

// The index maps of an edit: old vertex and triangle numbers to new ones (-1 for deleted).
// It borrows the maps, which must outlive it.
class ZO_GEOMDEFS_API MeshRemap {
public:
  // triangle: null when the triangles were not renumbered.
  explicit MeshRemap(Remap const& vertex, Remap const* triangle = nullptr)
      : m_vertex(&vertex), m_triangle(triangle) {}

  Remap const& getVertexRemap() const { return *m_vertex; }
  // Null when the triangles were not renumbered.
  Remap const* getTriangleRemap() const { return m_triangle; }

private:
  Remap const* m_vertex;
  Remap const* m_triangle;
};

// The change notice of a point or compact mesh. An editor builds one, marks what changed, and
// passes it to the mesh's modified(). "Modified" marks data that changed; "valid" marks data
// that was carried along consistently with the change.
class ZO_GEOMDEFS_API MeshModification : public EntityModification {
public:
  enum Type {
    Positions = 0, // positions only
    Topology = 1,  // topology or indices
    Data = 2       // other per-vertex or per-triangle data
  };

  // remap: null when nothing was renumbered; borrowed, it must outlive the notice.
  MeshModification(PointMesh* mesh, int type, MeshRemap const* remap = nullptr);
  ~MeshModification() override;

  PointMesh* getMesh() const { return m_mesh; }
  int getType() const { return m_type; }
  MeshRemap const* getRemap() const { return m_remap; }

  void verticesModified() { mark(VerticesModified); }
  void trianglesModified() { mark(TrianglesModified); }
  void normalsModified() { mark(NormalsModified); }
  void normalsValid() { mark(NormalsValid); }
  void triangleNormalsModified() { mark(TriangleNormalsModified); }
  void triangleNormalsValid() { mark(TriangleNormalsValid); }
  void uvsModified() { mark(UVsModified); }
  void uvsValid() { mark(UVsValid); }
  void stsModified() { mark(STsModified); }
  void stsValid() { mark(STsValid); }
  void coloursValid() { mark(ColoursValid); }
  void polysModified() { mark(PolysModified); }
  void stripsAndFansModified() { mark(StripsAndFansModified); }
  void linesModified() { mark(LinesModified); }
  void lineStripsModified() { mark(LineStripsModified); }
  // Marks one named per-vertex attribute as changed; repeated names are kept once.
  void vertexAttribsModified(zoString::CString const& name);

  bool areVerticesModified() const { return has(VerticesModified); }
  bool areTrianglesModified() const { return has(TrianglesModified); }
  bool areNormalsModified() const { return has(NormalsModified); }
  bool areNormalsValid() const { return has(NormalsValid); }
  bool areTriangleNormalsModified() const { return has(TriangleNormalsModified); }
  bool areTriangleNormalsValid() const { return has(TriangleNormalsValid); }
  bool areUVsModified() const { return has(UVsModified); }
  bool areUVsValid() const { return has(UVsValid); }
  bool areSTsModified() const { return has(STsModified); }
  bool areSTsValid() const { return has(STsValid); }
  bool areColoursValid() const { return has(ColoursValid); }
  bool arePolysModified() const { return has(PolysModified); }
  bool areStripsAndFansModified() const { return has(StripsAndFansModified); }
  bool areLinesModified() const { return has(LinesModified); }
  bool areLineStripsModified() const { return has(LineStripsModified); }
  bool isVertexAttribModified(zoString::CString const& name) const;
  // The names marked by vertexAttribsModified, in marking order.
  zo::vector<zoString::CString> const& getModifiedVertexAttribs() const { return m_attribs; }

private:
  enum Marker : std::uint32_t {
    VerticesModified = 1u << 0,
    TrianglesModified = 1u << 1,
    NormalsModified = 1u << 2,
    NormalsValid = 1u << 3,
    TriangleNormalsModified = 1u << 4,
    TriangleNormalsValid = 1u << 5,
    UVsModified = 1u << 6,
    UVsValid = 1u << 7,
    STsModified = 1u << 8,
    STsValid = 1u << 9,
    ColoursValid = 1u << 10,
    PolysModified = 1u << 11,
    StripsAndFansModified = 1u << 12,
    LinesModified = 1u << 13,
    LineStripsModified = 1u << 14
  };
  void mark(Marker m) { m_markers |= m; }
  bool has(Marker m) const { return (m_markers & m) != 0; }

  PointMesh* m_mesh;
  int m_type;
  MeshRemap const* m_remap;
  std::uint32_t m_markers = 0;
  zo::vector<zoString::CString> m_attribs;
};

} // namespace zoGeom
