#pragma once

#include <memory>

#include "Base/zo/zoContainers.h"
#include "Base/zoString/zoStringCString.h"
#include "Geometry/defs/zoGeomBitVector.h"
#include "Geometry/defs/zoGeomDefsExport.h"
#include "Geometry/defs/zoGeomEntity.h"
#include "Geometry/defs/zoGeomMeshAttributes.h"
#include "Geometry/defs/zoGeomMeshRecords.h"

namespace zoGeom {

class MeshModification;

// A set of vertices. Every per-vertex array (positions, normals, UVs, STs, colours and any
// named attribute) is a MeshAttributes of V elements; the typed accessors are views of them.
// Editing primitives (resize, copy, alloc, delete) send no notice: the editor calls modified().
// Sizes are the caller's: one the system cannot allocate throws std::bad_alloc, as with any
// container.
class ZO_GEOMDEFS_API PointMesh : public Entity {
public:
  static zoString::CString const VerticesName; // "vertices", dimension 3
  static zoString::CString const NormalsName;  // "normals", dimension 3
  static zoString::CString const UVsName;      // "uvs", dimension 2
  static zoString::CString const STsName;      // "sts", dimension 2
  static zoString::CString const ColoursName;  // "colours", dimension 4

  PointMesh();
  // numVertices vertices at the origin; a negative count is taken as 0.
  explicit PointMesh(int numVertices);
  // Deep: every attribute with its flags, the computed flag and the selection; not the signals.
  PointMesh(PointMesh const& other);
  PointMesh& operator=(PointMesh const& other);
  ~PointMesh() override;

  int getNumVertices() const { return m_numVertices; }

  // Positions as xyz triples; null when there are no vertices.
  MeshVertex* getVertices() { return reinterpret_cast<MeshVertex*>(getVerticesRaw()); }
  MeshVertex const* getVertices() const {
    return reinterpret_cast<MeshVertex const*>(getVerticesRaw());
  }
  float* getVerticesRaw() { return m_attributes[0]->getData(); }
  float const* getVerticesRaw() const { return m_attributes[0]->getData(); }

  // Resizes every per-vertex array and the vertex selection, keeping the leading entries;
  // new entries are 0 and new selection bits clear. A negative n is taken as 0.
  void resizeVertexArray(int n);
  // Resizes to n vertices and copies n xyz triples from xyz (null: the positions become 0).
  void copyVertices(int n, float const* xyz);

  // Normals; null when absent.
  MeshNormal* getNormals() { return reinterpret_cast<MeshNormal*>(getNormalsRaw()); }
  MeshNormal const* getNormals() const {
    return reinterpret_cast<MeshNormal const*>(getNormalsRaw());
  }
  float* getNormalsRaw() { return m_normals ? m_normals->getData() : nullptr; }
  float const* getNormalsRaw() const { return m_normals ? m_normals->getData() : nullptr; }
  // Creates the normals, zero-filled, or keeps the existing ones. Null when there are no vertices.
  MeshNormal* allocNormalArray();
  void deleteNormals();
  // Whether the normals were computed from the geometry rather than given. Kept in the
  // normals' own computed flag while they exist, and remembered while they do not.
  void setNormalsComputed(bool computed);
  bool getNormalsComputed() const;

  // UVs; null when absent. alloc creates them zero-filled or keeps the existing ones.
  MeshUV* getUVs() { return reinterpret_cast<MeshUV*>(rawData(m_uvs)); }
  MeshUV const* getUVs() const { return reinterpret_cast<MeshUV const*>(rawData(m_uvs)); }
  MeshUV* allocUVArray();
  void deleteUVs();

  // STs (two floats per vertex); null when absent.
  MeshUV* getSTs() { return reinterpret_cast<MeshUV*>(rawData(m_sts)); }
  MeshUV const* getSTs() const { return reinterpret_cast<MeshUV const*>(rawData(m_sts)); }
  MeshUV* allocSTArray();
  void deleteSTs();

  // Colours (r, g, b, a); null when absent.
  MeshColour* getColours() { return reinterpret_cast<MeshColour*>(rawData(m_colours)); }
  MeshColour const* getColours() const {
    return reinterpret_cast<MeshColour const*>(rawData(m_colours));
  }
  MeshColour* allocColourArray();
  void deleteColours();

  // Attribute index; index 0 is the positions. Null past the last.
  MeshAttributes* getAttributes(int index);
  MeshAttributes const* getAttributes(int index) const;
  // Null when the mesh has no attribute of that name.
  MeshAttributes* getAttributes(zoString::CString const& name);
  MeshAttributes const* getAttributes(zoString::CString const& name) const;
  // Creates a zero-filled attribute of dim floats per vertex (dim clamped to 1-4). An existing
  // attribute of that name is kept when its dimension matches and replaced otherwise.
  // The typed arrays keep their record size: null for VerticesName or NormalsName with a
  // dimension other than 3, UVsName or STsName other than 2, ColoursName other than 4.
  MeshAttributes* allocAttributes(zoString::CString const& name, int dim);
  // Removes the attribute; the positions cannot be removed.
  void deleteAttributes(zoString::CString const& name);
  // Every attribute name, positions and normals included.
  zo::set<zoString::CString, zoString::less> getAttributeNames() const;
  int getNumAttributes() const { return static_cast<int>(m_attributes.size()); }

  // One bit per vertex, edited in place; resizeVertexArray keeps it sized to the vertex count.
  BitVector& getSelectedVertices() { return m_selectedVertices; }
  BitVector const& getSelectedVertices() const { return m_selectedVertices; }

  // Broadcasts mod on the modification signal, synchronously.
  virtual void modified(MeshModification& mod);

protected:
  // Exchanges all vertex data with other; the signals stay where they are.
  void swapPointData(PointMesh& other);

private:
  static float* rawData(MeshAttributes* a) { return a ? a->getData() : nullptr; }
  static float const* rawData(MeshAttributes const* a) { return a ? a->getData() : nullptr; }
  int findAttribute(zoString::CString const& name) const;
  // The dimension the typed accessors need for name, or 0 for a free attribute name.
  static int fixedDimension(zoString::CString const& name);
  MeshAttributes* allocNamed(zoString::CString const& name, int dim);
  void refreshNamedViews();

  // Entry 0 is always the positions; entries are owned and keep their addresses.
  zo::vector<std::unique_ptr<MeshAttributes>> m_attributes;
  MeshAttributes* m_normals = nullptr;
  MeshAttributes* m_uvs = nullptr;
  MeshAttributes* m_sts = nullptr;
  MeshAttributes* m_colours = nullptr;
  int m_numVertices = 0;
  bool m_normalsComputed = false;
  BitVector m_selectedVertices;
};

} // namespace zoGeom
