// The write-back of the compact/half-edge bridge: merge() appends the edited TopoMesh to the
// compact mesh and deletes the old region.
//
// Cost: merge is linear in the TopoMesh's records plus the deletion's passes over the mesh; the
// hot loops work on dense arrays indexed by the TopoMesh's creation ids, which are small and
// given in list order.
//
// merge departs from a plain "append, select, delete" in three ways, all to lose nothing the
// caller did not edit: only the old region is deleted (a selection elsewhere survives,
// renumbered); appended vertices carry per-vertex data and index-list references; and a region
// with nothing a deleter could remove is still written back consistently, with its own notice.

#include "Geometry/alg/mesh/zoGeomMeshModifyRep.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "Base/zoOS/zoOSStopWatch.h"
#include "Geometry/alg/mesh/zoGeomMeshCarriedPrivate.h"
#include "Geometry/alg/mesh/zoGeomMeshConvertRepPrivate.h"
#include "Geometry/alg/mesh/zoGeomMeshDeleteSelected.h"
#include "Geometry/alg/mesh/zoGeomMeshRemapVertices.h"
#include "Geometry/alg/mesh/zoGeomTopoMeshFanPrivate.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomBitVector.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "Geometry/defs/zoGeomMeshAttributes.h"
#include "Geometry/defs/zoGeomMeshCoord.h"
#include "Geometry/defs/zoGeomMeshModification.h"
#include "Geometry/defs/zoGeomRemap.h"

namespace zoGeom {

TopoMesh* MeshModifyRep::ModifyImpl::extract() {
  if (extracted)
    return &topoMesh;
  zoOS::StopWatch watch;
  ConvertImpl::extract();

  mergeMap.clear();
  mergeMap.reserve(vertexToTopo.size());
  for (auto const& e : vertexToTopo)
    mergeMap.append(e.value, e.key);
  finishSorted(mergeMap);

  // An interior vertex has all its triangles in the region; without triangles it counts too.
  interiorVertices = BitVector(sourceMesh->getNumVertices());
  forEachSet(vertexSubset, [&](int v) {
    int const* row = nullptr;
    int const n = adjacency->getRow(v, row);
    bool interior = true;
    for (int k = 0; k < n && interior; ++k)
      interior = triangleSubset.test(row[k]);
    if (interior)
      interiorVertices.set(v);
  });
  debugChannel().print("MeshModifyRep::extract: %f s\n", watch.stop());
  return &topoMesh;
}

void MeshModifyRep::ModifyImpl::removeVertex(TopoMeshVertex v) {
  int const i = mergeMap.find(v);
  if (i < 0)
    return;
  interiorVertices.clear(i);
  mergeMap.set(v, -1);
  vertexToTopo.set(i, TopoMeshVertex());
}

// ---------------------------------------------------------------------------------------------
// merge helpers

namespace {

// Points every index of the non-triangle lists (lines, line strips, strips, fans, polygons) at
// redirect[index] where that is not -1.
void redirectIndexLists(CompactMesh& mesh, zo::vector<int> const& redirect) {
  int const n = static_cast<int>(redirect.size());
  auto apply = [&](int* idx, int count) {
    for (int k = 0; k < count; ++k)
      if (idx[k] >= 0 && idx[k] < n && redirect[static_cast<std::size_t>(idx[k])] >= 0)
        idx[k] = redirect[static_cast<std::size_t>(idx[k])];
  };
  apply(mesh.getLinesRaw(), 2 * mesh.getNumLines());
  apply(mesh.getLineStripPoints(), mesh.getNumLineStripPoints());
  apply(mesh.getTriStripPoints(), mesh.getNumTriStripPoints());
  apply(mesh.getTriFanPoints(), mesh.getNumTriFanPoints());
  apply(mesh.getPolyIndices(), mesh.getNumPolyIndices());
}

// The values of compact vertices [v0, v1) of every per-vertex array but the positions, which
// are already written.
// source[j - v0] >= 0: vertex j is a copy of that old vertex and takes its values exactly.
// Otherwise j was created by the edit (its TopoMesh vertex is created[j - v0]) and takes values
// interpolated from its neighbours that have values: linearly when it lies on the segment
// between two of them (an edge split), else weighted by inverse distance. Vertices are filled
// breadth first from those with valued neighbours, so a chain of new vertices is filled from its
// ends; one with no valued vertex in reach keeps zeros. Interpolated normals are renormalised.
void fillAppendedVertexData(CompactMesh& mesh, int v0, int v1, zo::vector<int> const& source,
                            zo::vector<TopoMeshVertex> const& created,
                            zo::vector<int> const& indexOfId) {
  zo::vector<MeshAttributes*> attrs;
  for (int a = 1; MeshAttributes* attr = mesh.getAttributes(a); ++a)
    if (attr->hasStorage())
      attrs.push_back(attr);
  if (attrs.empty() || v1 <= v0)
    return;
  float const* normals = mesh.getNormalsRaw();
  MeshVertex const* verts = mesh.getVertices();

  zo::vector<unsigned char> hasValue(static_cast<std::size_t>(v1), 1);
  for (int j = v0; j < v1; ++j) {
    int const k = source[static_cast<std::size_t>(j - v0)];
    if (k < 0) {
      hasValue[static_cast<std::size_t>(j)] = 0;
      continue;
    }
    for (MeshAttributes* attr : attrs)
      std::memcpy(attr->element(j), attr->element(k),
                  sizeof(float) * static_cast<std::size_t>(attr->getDimension()));
  }

  TopoMeshEdgeVertexIterator it;
  zo::vector<int> ring;
  auto gatherRing = [&](TopoMeshVertex v) {
    ring.clear();
    it.reset(v);
    auto add = [&](TopoMeshVertex w) {
      int const c = indexOfId[w.id()];
      if (c >= 0 && std::find(ring.begin(), ring.end(), c) == ring.end())
        ring.push_back(c);
    };
    for (TopoMeshEdge e = it.next(); e; e = it.next()) {
      add(e.destination());
      add(e.prev().origin());
    }
  };
  auto createdAt = [&](int c) {
    return c >= v0 && c < v1 ? created[static_cast<std::size_t>(c - v0)] : TopoMeshVertex();
  };

  zo::vector<int> queue;
  for (int j = v0; j < v1; ++j) {
    TopoMeshVertex const v = createdAt(j);
    if (!v)
      continue;
    gatherRing(v);
    for (int c : ring)
      if (hasValue[static_cast<std::size_t>(c)]) {
        queue.push_back(j);
        break;
      }
  }

  auto pointOf = [&](int c) {
    return zoLinear::Point(zoLinear::PointFlt(verts[c].x, verts[c].y, verts[c].z));
  };
  zo::vector<int> from;
  zo::vector<double> weight;
  for (std::size_t head = 0; head < queue.size(); ++head) {
    int const j = queue[head];
    if (hasValue[static_cast<std::size_t>(j)])
      continue;
    gatherRing(createdAt(j));
    from.clear();
    for (int c : ring) {
      if (hasValue[static_cast<std::size_t>(c)])
        from.push_back(c);
      else if (createdAt(c))
        queue.push_back(c);
    }
    if (from.empty())
      continue;
    zoLinear::Point const p = pointOf(j);
    weight.assign(from.size(), 0.0);
    // On a segment between two valued neighbours: the relative distance off the segment that
    // still counts as on it, well above float rounding of the positions.
    double const onSegmentTol2 = 1e-10;
    bool linear = false;
    for (std::size_t a = 0; a < from.size() && !linear; ++a)
      for (std::size_t b = a + 1; b < from.size() && !linear; ++b) {
        zoLinear::Point const qa = pointOf(from[a]), qb = pointOf(from[b]);
        zoLinear::Vector const d = qb - qa;
        double const len2 = zoLinear::dot(d, d);
        if (!(len2 > 0.0))
          continue;
        double const t = zoLinear::dot(p - qa, d) / len2;
        if (!(t >= 0.0 && t <= 1.0))
          continue;
        zoLinear::Vector const off = (p - qa) - d * t;
        if (zoLinear::dot(off, off) <= onSegmentTol2 * len2) {
          weight[a] = 1.0 - t;
          weight[b] = t;
          linear = true;
        }
      }
    if (!linear) {
      double sum = 0.0;
      for (std::size_t a = 0; a < from.size(); ++a) {
        zoLinear::Vector const d = p - pointOf(from[a]);
        double const dist = std::sqrt(zoLinear::dot(d, d));
        if (dist == 0.0) { // coincident: take that neighbour's values
          std::fill(weight.begin(), weight.end(), 0.0);
          weight[a] = 1.0;
          sum = 1.0;
          break;
        }
        weight[a] = 1.0 / dist;
        sum += weight[a];
      }
      for (double& w : weight)
        w /= sum;
    }
    for (MeshAttributes* attr : attrs) {
      int const dim = attr->getDimension();
      double value[4] = {0.0, 0.0, 0.0, 0.0};
      for (std::size_t a = 0; a < from.size(); ++a) {
        float const* src = attr->element(from[a]);
        for (int k = 0; k < dim; ++k)
          value[k] += weight[a] * src[k];
      }
      if (attr->getData() == normals) {
        double const len =
            std::sqrt(value[0] * value[0] + value[1] * value[1] + value[2] * value[2]);
        if (len > 0.0)
          for (int k = 0; k < 3; ++k)
            value[k] /= len;
      }
      float* dst = attr->element(j);
      for (int k = 0; k < dim; ++k)
        dst[k] = static_cast<float>(value[k]);
    }
    hasValue[static_cast<std::size_t>(j)] = 1;
  }
}

// Unit normal of the triangle (b - a) x (c - a); (0, 0, 1) when it has no area.
void triangleNormal(MeshVertex const& a, MeshVertex const& b, MeshVertex const& c, float* out) {
  zoLinear::Vector const u(double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z);
  zoLinear::Vector const w(double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z);
  zoLinear::Vector const n = zoLinear::cross(u, w);
  double const len = std::sqrt(zoLinear::dot(n, n));
  if (!(len > 0.0)) {
    out[0] = 0.0f;
    out[1] = 0.0f;
    out[2] = 1.0f;
    return;
  }
  out[0] = static_cast<float>(n.x / len);
  out[1] = static_cast<float>(n.y / len);
  out[2] = static_cast<float>(n.z / len);
}

// Deletes the region's triangles and the region vertices no other triangle uses, without
// MeshDeleteSelected: for a region without triangles (which the deleter would not touch) and for
// a region of every triangle (where it would take every vertex, region or not). Sends the notice
// the deleter would, or a plain one when nothing was deleted. Returns the vertex remap and fills
// triangleRemap.
zo::Reference<Remap> deleteRegionDirectly(CompactMesh& mesh, BitVector const& regionTris,
                                          BitVector const& regionVerts, bool changed,
                                          bool topologyChanged, Remap& triangleRemap) {
  int const numVerts = mesh.getNumVertices();
  int const numTris = mesh.getNumTriangles();
  BitVector deleted(regionVerts);
  deleted.resize(numVerts);
  MeshTriangle const* tris = mesh.getTriangles();
  for (int t = 0; t < numTris; ++t) {
    if (regionTris.test(t))
      continue;
    for (int c = 0; c < 3; ++c)
      if (tris[t][c] >= 0 && tris[t][c] < numVerts)
        deleted.clear(tris[t][c]);
  }
  // Cleared but sized to the counts, so a later set() selects.
  mesh.getSelectedTriangles().clearAll();
  mesh.getSelectedTriangles().resize(numTris);
  mesh.getSelectedVertices().clearAll();
  mesh.getSelectedVertices().resize(numVerts);
  zo::Reference<Remap> remap = new Remap(numVerts, numVerts);
  if (deleted.count() == 0 && regionTris.count() == 0) {
    remap->setSequential();
    triangleRemap.resize(numTris, numTris);
    triangleRemap.setSequential();
    if (changed) {
      MeshModification mod(&mesh, topologyChanged ? MeshModification::Topology
                                                  : MeshModification::Positions);
      mod.verticesModified();
      mesh.modified(mod);
    }
    return remap;
  }
  detail::CarriedData const carried(mesh);
  remap->setDeleteMap(deleted);
  BitVector drop(regionTris);
  drop.resize(numTris);
  meshRemapVertexData(mesh, *remap);
  meshRemapVertexIndices(mesh, *remap, &drop, &triangleRemap);
  mesh.getSelectedTriangles().resize(mesh.getNumTriangles());
  mesh.getSelectedVertices().resize(mesh.getNumVertices());
  MeshRemap const meshRemap(*remap, &triangleRemap);
  MeshModification mod(&mesh, MeshModification::Topology, &meshRemap);
  carried.markDataValid(mod);
  carried.markIndexListsModified(mod);
  mesh.modified(mod);
  return remap;
}

} // namespace

void MeshModifyRep::ModifyImpl::merge(Array<int>* remapOut,
                                      ArrayMap<TopoMeshVertex, int>* vertexIndex) {
  CompactMesh& mesh = *targetMesh;
  if (!extracted || merged) {
    // Nothing to write: the mesh stays, the remap is the identity and the map empty.
    if (remapOut) {
      remapOut->resize(mesh.getNumVertices());
      for (int i = 0; i < remapOut->size(); ++i)
        (*remapOut)[i] = i;
    }
    if (vertexIndex)
      *vertexIndex = ArrayMap<TopoMeshVertex, int>();
    return;
  }
  merged = true;
  zoOS::StopWatch watch;
  int const v0 = mesh.getNumVertices();
  int const t0 = mesh.getNumTriangles();

  // A vertex the edit deleted without telling the rep is taken as reported: it is neither
  // written nor mapped, and its compact vertex stays unless only the region used it.
  for (auto& e : mergeMap) {
    if (e.value < 0 || !e.key.isDeleted())
      continue;
    assert(!"MeshModifyRep::merge: a deleted vertex was not reported with removeVertex");
    interiorVertices.clear(e.value);
    vertexToTopo.set(e.value, TopoMeshVertex());
    e.value = -1;
  }

  // The caller's selection outside the region survives the deletion.
  BitVector keepTris(mesh.getSelectedTriangles());
  keepTris.resize(t0);
  forEachSet(triangleSubset, [&](int t) { keepTris.clear(t); });
  BitVector keepVerts(mesh.getSelectedVertices());
  keepVerts.resize(v0);
  forEachSet(vertexSubset, [&](int v) { keepVerts.clear(v); });

  // Old compact index of every region vertex still mapped, before the interior ones detach.
  ArrayMap<TopoMeshVertex, int> saved(mergeMap);
  saved.compact();

  // Interior vertices get a new slot at the end; the old one is left to the deletion.
  forEachSet(interiorVertices, [&](int i) {
    TopoMeshVertex const v = vertexToTopo.find(i);
    if (!v)
      return;
    vertexToTopo.set(i, TopoMeshVertex());
    mergeMap.set(v, -1);
  });

  // Number the TopoMesh's vertices: the mapped ones keep their index, the others follow v0 in
  // list order. List order is handle order, so the rebuilt map is sorted as it is filled.
  zo::vector<TopoMeshVertex> live;
  live.reserve(static_cast<std::size_t>(topoMesh.numVertices()));
  std::uint32_t maxId = 0;
  for (TopoMeshVertex v = topoMesh.firstVertex(); v; v = v.nextInList()) {
    live.push_back(v);
    maxId = v.id();
  }
  zo::vector<int> indexOfId(live.empty() ? 0 : static_cast<std::size_t>(maxId) + 1, -1);
  for (auto const& e : mergeMap)
    if (e.value >= 0)
      indexOfId[e.key.id()] = e.value;
  int v1 = v0;
  for (TopoMeshVertex v : live)
    if (indexOfId[v.id()] < 0)
      indexOfId[v.id()] = v1++;
  mergeMap.clear();
  mergeMap.reserve(static_cast<int>(live.size()));
  for (TopoMeshVertex v : live)
    mergeMap.append(v, indexOfId[v.id()]);
  mergeMap.setSorted(true);

  // Faces become fans from their first corner; a face of fewer than three corners adds nothing.
  int t1 = t0;
  for (TopoMeshFace f = topoMesh.firstFace(); f; f = f.nextInList())
    if (f.numVertices() >= 3)
      t1 += f.numVertices() - 2;

  mesh.resizeVertexArray(v1);
  MeshVertex* verts = mesh.getVertices();
  for (TopoMeshVertex v : live) {
    zoLinear::Point const& p = v.point();
    verts[indexOfId[v.id()]].set(static_cast<float>(p.x), static_cast<float>(p.y),
                                 static_cast<float>(p.z));
  }

  // Appended vertices: copies of old interior vertices, and vertices the edit created.
  if (v1 > v0) {
    zo::vector<int> source(static_cast<std::size_t>(v1 - v0), -1);
    zo::vector<int> redirect;
    bool const hasLists = mesh.hasLines() || mesh.hasLineStrips() || mesh.hasTriStrips() ||
                          mesh.hasTriFans() || mesh.hasPolys();
    if (hasLists)
      redirect.assign(static_cast<std::size_t>(v0), -1);
    for (auto const& e : saved) {
      int const j = indexOfId[e.key.id()];
      if (j >= v0) {
        source[static_cast<std::size_t>(j - v0)] = e.value;
        if (hasLists)
          redirect[static_cast<std::size_t>(e.value)] = j;
      }
    }
    zo::vector<TopoMeshVertex> created(static_cast<std::size_t>(v1 - v0));
    for (TopoMeshVertex v : live) {
      int const j = indexOfId[v.id()];
      if (j >= v0 && source[static_cast<std::size_t>(j - v0)] < 0)
        created[static_cast<std::size_t>(j - v0)] = v;
    }
    fillAppendedVertexData(mesh, v0, v1, source, created, indexOfId);
    if (hasLists)
      redirectIndexLists(mesh, redirect);
  }

  mesh.resizeTriangleArray(t1);
  MeshTriangle* tris = mesh.getTriangles();
  float* triNormals = mesh.getTriangleNormals();
  int t = t0;
  for (TopoMeshFace f = topoMesh.firstFace(); f; f = f.nextInList()) {
    int const written = detail::writeFan(f, indexOfId, tris + t);
    for (int k = 0; triNormals && k < written; ++k) {
      MeshTriangle const& tri = tris[t + k];
      triangleNormal(verts[tri[0]], verts[tri[1]], verts[tri[2]], triNormals + 3 * (t + k));
    }
    t += written;
  }

  // Delete the old region: its triangles, and its vertices that no other triangle uses. A
  // triangle outside it with a corner outside [0, v0) goes too: appending vertices would
  // otherwise turn a corner at v0 or past it into one of the new vertices.
  BitVector regionTris(triangleSubset);
  regionTris.resize(t1);
  for (int k = 0; k < t0; ++k)
    for (int c = 0; c < 3; ++c)
      if (tris[k][c] < 0 || tris[k][c] >= v0)
        regionTris.set(k);
  BitVector regionVerts(vertexSubset);
  regionVerts.resize(v1);
  Remap triangleRemap;
  zo::Reference<Remap> vertexRemap;
  int const numRegionTris = regionTris.count();
  if (numRegionTris > 0 && numRegionTris < t1) {
    if (keepTris.count() > 0) {
      // The deleter drops just the region: every triangle with a bad corner is in it now, and no
      // other triangle names a deleted vertex, since those are used by region triangles only.
      triangleRemap.setDeleteMap(regionTris);
    }
    mesh.getSelectedTriangles() = regionTris;
    mesh.getSelectedVertices() = regionVerts;
    MeshDeleteSelected deleter(mesh);
    deleter();
    vertexRemap = deleter.getRemap();
  } else {
    bool const changed = v1 != v0 || t1 != t0 || !live.empty();
    vertexRemap = deleteRegionDirectly(mesh, regionTris, regionVerts, changed, v1 != v0 || t1 != t0,
                                       triangleRemap);
  }
  Remap const& remap = *vertexRemap;

  if (keepTris.count() > 0) {
    BitVector& sel = mesh.getSelectedTriangles();
    sel.resize(mesh.getNumTriangles());
    forEachSet(keepTris, [&](int k) {
      if (triangleRemap[k] >= 0)
        sel.set(triangleRemap[k]);
    });
  }
  if (keepVerts.count() > 0) {
    BitVector& sel = mesh.getSelectedVertices();
    sel.resize(mesh.getNumVertices());
    forEachSet(keepVerts, [&](int k) {
      if (remap[k] >= 0)
        sel.set(remap[k]);
    });
  }

  if (remapOut) {
    *remapOut = remap;
    // An old interior vertex goes where its copy went.
    for (auto const& e : saved)
      if ((*remapOut)[e.value] < 0)
        (*remapOut)[e.value] = remap[indexOfId[e.key.id()]];
  }
  if (vertexIndex) {
    *vertexIndex = mergeMap;
    for (auto& e : *vertexIndex)
      e.value = remap[e.value];
  }
  debugChannel().print("MeshModifyRep::merge(): %f s\n", watch.stop());
}

// ---------------------------------------------------------------------------------------------
// MeshModifyRep

MeshModifyRep::MeshModifyRep(CompactMesh& mesh, MeshAdjTris const& adjTris)
    : MeshConvertRep(
          new ModifyImpl(mesh, mesh.getSelectedTriangles(), mesh.getSelectedVertices(), adjTris)) {}

MeshModifyRep::MeshModifyRep(CompactMesh& mesh, BitVector const& triangles,
                             BitVector const& vertices, MeshAdjTris const& adjTris)
    : MeshConvertRep(new ModifyImpl(mesh, triangles, vertices, adjTris)) {}

MeshModifyRep::~MeshModifyRep() = default;

MeshModifyRep::ModifyImpl* MeshModifyRep::modifyImpl() const {
  return static_cast<ModifyImpl*>(impl);
}

TopoMesh* MeshModifyRep::extract() { return modifyImpl()->extract(); }

void MeshModifyRep::removeVertex(TopoMeshVertex v) { modifyImpl()->removeVertex(v); }

void MeshModifyRep::merge() { modifyImpl()->merge(nullptr, nullptr); }

void MeshModifyRep::merge(Array<int>& remap, ArrayMap<TopoMeshVertex, int>* vertexIndex) {
  modifyImpl()->merge(&remap, vertexIndex);
}

} // namespace zoGeom
