// One triangle subset per face of a face map.
//
// The entries of the face map are grouped by face in one pass (a hash map from face to group, in
// the order the iteration first meets each face), which lists the same keys in the same order as
// scanning every later entry for the face, in time linear in the map's size. Each group's
// triangles come from the key-to-triangles sets (invertRemap of the triangle-to-key remap).

#include "Geometry/alg/mesh/zoGeomMeshFaceMapMeshPartition.h"

#include <algorithm>

#include "Base/zoOS/zoOSStopWatch.h"
#include "Geometry/alg/spatial/zoGeomInvertRemap.h"
#include "Geometry/defs/zoGeomArrayOfSets.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "Geometry/defs/zoGeomMeshSubset.h"
#include "Geometry/defs/zoGeomRemap.h"

namespace zoGeom {

namespace {

class FaceMapMeshPartitionImpl : public zo::ImplBase {
public:
  FaceMapMeshPartitionImpl(CompactMesh const& mesh, zo::unordered_map<int, TopoMeshFace>& faceMap,
                           Remap const& triangleToKey)
      : m_mesh(mesh), m_faceMap(faceMap) {
    invertRemap(triangleToKey, m_keyTriangles);
  }

  zo::list<zo::Reference<MeshSubset>>
  partition(zo::unordered_map<TopoMeshFace, zo::Reference<MeshSubset>>& subsetOfFace,
            int sizeHint) {
    zoOS::StopWatch watch;
    subsetOfFace.clear();
    zo::list<zo::Reference<MeshSubset>> result;

    // (group, key) pairs in iteration order; each group's face.
    zo::unordered_map<TopoMeshFace, int> groupOf;
    zo::vector<TopoMeshFace> faces;
    zo::vector<int> pairs;
    pairs.reserve(2 * static_cast<std::size_t>(std::max(sizeHint, 0)));
    for (auto& entry : m_faceMap) {
      if (!entry.second)
        continue;
      auto const ins = groupOf.emplace(entry.second, static_cast<int>(faces.size()));
      if (ins.second)
        faces.push_back(entry.second);
      pairs.push_back(ins.first->second);
      pairs.push_back(entry.first);
      entry.second = TopoMeshFace();
    }
    ArrayOfSets groups;
    groups.assignFromPairs(static_cast<int>(faces.size()), static_cast<int>(pairs.size() / 2),
                           pairs.data());

    int const T = m_mesh.getNumTriangles();
    int const* triangles = m_mesh.getTrianglesRaw();
    unsigned const V = static_cast<unsigned>(m_mesh.getNumVertices());
    zo::vector<int> tris, vertices;
    tris.reserve(2 * static_cast<std::size_t>(std::max(sizeHint, 0)));
    for (int g = 0; g < static_cast<int>(faces.size()); ++g) {
      tris.clear();
      vertices.clear();
      int const* keys = nullptr;
      int const nk = groups.getSet(g, keys);
      for (int j = 0; j < nk; ++j) {
        int const* kt = nullptr;
        int const n = m_keyTriangles.getSet(keys[j], kt);
        for (int i = 0; i < n; ++i) {
          if (kt[i] >= T)
            continue;
          tris.push_back(kt[i]);
          for (int k = 0; k < 3; ++k) {
            int const v = triangles[3 * static_cast<std::size_t>(kt[i]) + k];
            if (static_cast<unsigned>(v) < V)
              vertices.push_back(v);
          }
        }
      }
      std::sort(vertices.begin(), vertices.end());
      vertices.erase(std::unique(vertices.begin(), vertices.end()), vertices.end());
      zo::Reference<MeshSubset> s(new MeshSubset(static_cast<int>(vertices.size()), vertices.data(),
                                                 static_cast<int>(tris.size()), tris.data()));
      result.push_back(s);
      subsetOfFace[faces[static_cast<std::size_t>(g)]] = s;
    }
    debugChannel().print("FaceMapMeshPartition: computed %d subsets in %f s\n",
                         static_cast<int>(result.size()), watch.stop());
    return result;
  }

private:
  CompactMesh const& m_mesh;
  zo::unordered_map<int, TopoMeshFace>& m_faceMap;
  ArrayOfSets m_keyTriangles;
};

} // namespace

FaceMapMeshPartition::FaceMapMeshPartition(CompactMesh const& mesh,
                                           zo::unordered_map<int, TopoMeshFace>& faceMap,
                                           Remap const& triangleToKey)
    : m_impl(new FaceMapMeshPartitionImpl(mesh, faceMap, triangleToKey)), m_owns(true) {}

FaceMapMeshPartition::~FaceMapMeshPartition() {
  if (m_owns)
    delete m_impl;
}

zo::list<zo::Reference<MeshSubset>> FaceMapMeshPartition::partition(
    zo::unordered_map<TopoMeshFace, zo::Reference<MeshSubset>>& subsetOfFace, int sizeHint) {
  return static_cast<FaceMapMeshPartitionImpl*>(m_impl)->partition(subsetOfFace, sizeHint);
}

} // namespace zoGeom
