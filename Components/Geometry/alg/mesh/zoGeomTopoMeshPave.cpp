// Boundary paving entry point: the interface only; applying it changes nothing.

#include "Geometry/alg/mesh/zoGeomTopoMeshPave.h"

#include "Base/zo/zoReference.h"

namespace zoGeom {

namespace {

// Holds the constructor's two arguments by reference behind an opaque base pointer, which the
// public object allocates once and deletes in its destructor.
class TopoMeshPaveImprintBoundaryImpl : public zo::ImplBase {
public:
  TopoMeshPaveImprintBoundaryImpl(zo::vector<TopoMeshVertex> const& l,
                                  zo::map<TopoMeshVertex, zoLinear::Normal> const& n)
      : loop(l), normals(n) {}
  // A reference, not a copy: later changes the caller makes to the vector show through here.
  zo::vector<TopoMeshVertex> const& loop;
  zo::map<TopoMeshVertex, zoLinear::Normal> const& normals;
};

} // namespace

TopoMeshPaveImprintBoundary::TopoMeshPaveImprintBoundary(
    zo::vector<TopoMeshVertex> const& loop,
    zo::map<TopoMeshVertex, zoLinear::Normal> const& normals)
    : m_impl(new TopoMeshPaveImprintBoundaryImpl(loop, normals)), m_owns(true) {}

TopoMeshPaveImprintBoundary::~TopoMeshPaveImprintBoundary() {
  // The delete goes through zo::ImplBase, so that base needs a virtual destructor.
  if (m_owns)
    delete m_impl;
}

// The result is constant and m_impl is not read, so true says nothing about the loop.
bool TopoMeshPaveImprintBoundary::operator()(TopoMesh&, int) { return true; }

} // namespace zoGeom
