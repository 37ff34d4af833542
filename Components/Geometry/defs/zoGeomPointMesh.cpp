/*
 * Stores a mesh's per-vertex arrays in one owned list whose entry 0 is the positions, and finds
 * the others by name. The typed accessors read cached raw pointers into that list, so code here
 * that adds, removes or exchanges entries calls refreshNamedViews afterwards. Resizing goes
 * through the whole list and the selection together, which keeps them all at m_numVertices
 * elements. The alloc and delete functions for normals, UVs, STs and colours are thin wrappers
 * over allocAttributes and deleteAttributes.
 */
#include "Geometry/defs/zoGeomPointMesh.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Geometry/defs/zoGeomMeshModification.h"

namespace zoGeom {

zoString::CString const PointMesh::VerticesName("vertices");
zoString::CString const PointMesh::NormalsName("normals");
zoString::CString const PointMesh::UVsName("uvs");
zoString::CString const PointMesh::STsName("sts");
zoString::CString const PointMesh::ColoursName("colours");

PointMesh::PointMesh() : PointMesh(0) {}

// The positions must be pushed first: getVerticesRaw reads entry 0 without checking that it
// exists.
PointMesh::PointMesh(int numVertices) : m_numVertices(std::max(0, numVertices)) {
  m_attributes.push_back(std::make_unique<MeshAttributes>(VerticesName, 3, m_numVertices));
  m_selectedVertices.resize(m_numVertices);
}

// The view pointers are not copied, as they would point into other's attributes; they are looked
// up again by name in the new list.
PointMesh::PointMesh(PointMesh const& other)
    : Entity(other), m_numVertices(other.m_numVertices), m_normalsComputed(other.m_normalsComputed),
      m_selectedVertices(other.m_selectedVertices) {
  m_attributes.reserve(other.m_attributes.size());
  for (auto const& a : other.m_attributes)
    m_attributes.push_back(std::make_unique<MeshAttributes>(*a));
  refreshNamedViews();
}

// The copy is completed before anything is exchanged, so an allocation failure leaves this mesh as
// it was. The old data is freed with the local copy.
PointMesh& PointMesh::operator=(PointMesh const& other) {
  if (this != &other) {
    PointMesh copy(other);
    swapPointData(copy);
  }
  return *this;
}

PointMesh::~PointMesh() = default;

// Ownership moves with the list, so both meshes' views would point at the other's attributes until
// each side is refreshed.
void PointMesh::swapPointData(PointMesh& other) {
  m_attributes.swap(other.m_attributes);
  std::swap(m_numVertices, other.m_numVertices);
  std::swap(m_normalsComputed, other.m_normalsComputed);
  m_selectedVertices.swap(other.m_selectedVertices);
  refreshNamedViews();
  other.refreshNamedViews();
}

void PointMesh::refreshNamedViews() {
  m_normals = m_uvs = m_sts = m_colours = nullptr;
  for (auto const& a : m_attributes) {
    zoString::CString const& name = a->getName();
    if (name == NormalsName)
      m_normals = a.get();
    else if (name == UVsName)
      m_uvs = a.get();
    else if (name == STsName)
      m_sts = a.get();
    else if (name == ColoursName)
      m_colours = a.get();
  }
}

void PointMesh::resizeVertexArray(int n) {
  m_numVertices = std::max(0, n);
  // The attribute objects stay where they are, so the cached views remain valid without a refresh.
  for (auto& a : m_attributes)
    a->resize(m_numVertices);
  m_selectedVertices.resize(m_numVertices);
}

void PointMesh::copyVertices(int n, float const* xyz) {
  resizeVertexArray(n);
  float* dst = getVerticesRaw();
  if (!dst)
    return;
  // Widened before multiplying: 800 million vertices give 2.4 billion floats, more than a 32-bit
  // int holds.
  std::size_t const count = static_cast<std::size_t>(m_numVertices) * 3;
  if (xyz)
    std::memcpy(dst, xyz, count * sizeof(float));
  else
    std::fill(dst, dst + count, 0.0f);
}

int PointMesh::findAttribute(zoString::CString const& name) const {
  for (std::size_t i = 0; i < m_attributes.size(); ++i)
    if (m_attributes[i]->getName() == name)
      return static_cast<int>(i);
  return -1;
}

// The range check also takes the -1 of findAttribute, which is how a lookup by unknown name ends
// in null.
MeshAttributes* PointMesh::getAttributes(int index) {
  if (index < 0 || index >= getNumAttributes())
    return nullptr;
  return m_attributes[static_cast<std::size_t>(index)].get();
}

MeshAttributes const* PointMesh::getAttributes(int index) const {
  return const_cast<PointMesh*>(this)->getAttributes(index);
}

MeshAttributes* PointMesh::getAttributes(zoString::CString const& name) {
  return getAttributes(findAttribute(name));
}

MeshAttributes const* PointMesh::getAttributes(zoString::CString const& name) const {
  return const_cast<PointMesh*>(this)->getAttributes(name);
}

int PointMesh::fixedDimension(zoString::CString const& name) {
  if (name == VerticesName || name == NormalsName)
    return 3;
  if (name == UVsName || name == STsName)
    return 2;
  if (name == ColoursName)
    return 4;
  return 0;
}

MeshAttributes* PointMesh::allocNamed(zoString::CString const& name, int dim) {
  // Clamping comes before the check against the fixed dimension, so "colours" with 7 becomes 4 and
  // is accepted, while "uvs" with 0 becomes 1 and gives null.
  dim = std::min(4, std::max(1, dim));
  int const fixed = fixedDimension(name);
  if (fixed != 0 && fixed != dim)
    return nullptr;
  int const found = findAttribute(name);
  if (found == 0)
    return m_attributes[0].get();
  // A change of dimension assigns into the existing object, so its address and index in the list
  // survive, but its old values do not.
  if (found > 0) {
    MeshAttributes* a = m_attributes[static_cast<std::size_t>(found)].get();
    if (a->getDimension() == dim)
      return a;
    *a = MeshAttributes(name, dim, m_numVertices);
    return a;
  }
  m_attributes.push_back(std::make_unique<MeshAttributes>(name, dim, m_numVertices));
  refreshNamedViews();
  return m_attributes.back().get();
}

MeshAttributes* PointMesh::allocAttributes(zoString::CString const& name, int dim) {
  MeshAttributes* a = allocNamed(name, dim);
  // Hands normals created after a deletion the flag that deleteAttributes remembered.
  if (a && a == m_normals)
    a->setComputed(m_normalsComputed);
  return a;
}

void PointMesh::deleteAttributes(zoString::CString const& name) {
  int const found = findAttribute(name);
  // Covers both an unknown name (-1) and the positions (0).
  if (found <= 0)
    return;
  // The flag has to be read before the erase destroys the normals.
  if (m_attributes[static_cast<std::size_t>(found)].get() == m_normals)
    m_normalsComputed = m_normals->isComputed();
  m_attributes.erase(m_attributes.begin() + found);
  refreshNamedViews();
}

zo::set<zoString::CString, zoString::less> PointMesh::getAttributeNames() const {
  zo::set<zoString::CString, zoString::less> names;
  for (auto const& a : m_attributes)
    names.insert(a->getName());
  return names;
}

MeshNormal* PointMesh::allocNormalArray() {
  // The returned attribute is dropped because callers want its float data, which is null for a
  // mesh without vertices.
  allocAttributes(NormalsName, 3);
  return getNormals();
}

void PointMesh::deleteNormals() { deleteAttributes(NormalsName); }

void PointMesh::setNormalsComputed(bool computed) {
  m_normalsComputed = computed;
  if (m_normals)
    m_normals->setComputed(computed);
}

bool PointMesh::getNormalsComputed() const {
  return m_normals ? m_normals->isComputed() : m_normalsComputed;
}

MeshUV* PointMesh::allocUVArray() {
  allocAttributes(UVsName, 2);
  return getUVs();
}

void PointMesh::deleteUVs() { deleteAttributes(UVsName); }

MeshUV* PointMesh::allocSTArray() {
  allocAttributes(STsName, 2);
  return getSTs();
}

void PointMesh::deleteSTs() { deleteAttributes(STsName); }

MeshColour* PointMesh::allocColourArray() {
  allocAttributes(ColoursName, 4);
  return getColours();
}

void PointMesh::deleteColours() { deleteAttributes(ColoursName); }

void PointMesh::modified(MeshModification& mod) { broadcastModification(mod); }

} // namespace zoGeom
