// Concatenation of placed meshes: per source, raw copies of the carried attributes at the
// source's vertex offset, positions and normals then transformed in place, triangles, strips and
// fans copied with shifted indices (reversed for flagged sources). Linear in the total size.
// Departures: reversed strips follow the re-winding rule (an even strip reversed end to end
// keeps its winding), and what the copy does not rewrite is removed instead of left stale.
#include "Geometry/alg/mesh/zoGeomMeshConcatenate.h"

#include <algorithm>
#include <memory>

#include "Base/zoLinear/zoLinearFunctions.h"
#include "Base/zoLinear/zoLinearMatrix.h"
#include "Geometry/alg/mesh/zoGeomMeshTransform.h"
#include "Geometry/alg/mesh/zoGeomTriStripReversePrivate.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshModification.h"

namespace zoGeom {

namespace {

using NameSet = zo::set<zoString::CString, zoString::less>;

struct Source {
  CompactMesh const* mesh = nullptr;
  zoLinear::AffineMatrixFlt matrix;
  bool reversed = false;
  bool present = false; // a null source mesh has no attributes to restrict the names
  int numVertices = 0;
  int numTriangles = 0;
};

// Walks the rows of a sequence, each row cut to the points that are there (negative lengths
// count as 0).
template <class F> void forEachRow(MeshSequence const& seq, F&& f) {
  int const rows = seq.getNumRows(), total = seq.getNumPoints();
  int const* lengths = seq.getLengths();
  int const* points = seq.getPoints();
  int start = 0;
  for (int r = 0; r < rows; ++r) {
    int len = std::max(0, std::min(lengths[r], total - start));
    f(points ? points + start : nullptr, len);
    start += len;
  }
}

struct SeqSize {
  int points = 0;
  int rows = 0;
};

SeqSize stripSize(MeshSequence const& seq, bool reversed) {
  SeqSize s;
  forEachRow(seq, [&](int const*, int len) {
    s.points += reversed ? detail::reversedStripPoints(len) : len;
    s.rows += reversed ? detail::reversedStripCount(len) : 1;
  });
  return s;
}

SeqSize fanSize(MeshSequence const& seq) {
  SeqSize s;
  forEachRow(seq, [&](int const*, int len) {
    s.points += len;
    ++s.rows;
  });
  return s;
}

// The carried names: those every source has with one dimension, from the given set or from the
// sources' own names.
NameSet carriedNames(zo::vector<Source> const& sources, NameSet const* given,
                     CompactMesh const*& first) {
  first = sources.front().mesh;
  for (Source const& s : sources)
    if (s.present) {
      first = s.mesh;
      break;
    }
  NameSet const names = given ? *given : first->getAttributeNames();
  NameSet kept;
  for (zoString::CString const& name : names) {
    MeshAttributes const* a0 = first->getAttributes(name);
    bool ok = a0 != nullptr;
    for (std::size_t k = 0; ok && k < sources.size(); ++k) {
      if (!sources[k].present)
        continue;
      MeshAttributes const* a = sources[k].mesh->getAttributes(name);
      ok = a && a->getDimension() == a0->getDimension();
    }
    if (ok)
      kept.insert(name);
  }
  return kept;
}

void copyAttribute(Source const& src, zoString::CString const& name, MeshAttributes& to,
                   int vertexOffset) {
  MeshAttributes const* from = src.mesh->getAttributes(name);
  int const dim = to.getDimension();
  float const* in = from ? from->getData() : nullptr;
  float* out = to.getData();
  if (!in || !out || from->getDimension() != dim || src.numVertices == 0)
    return;
  std::size_t const count = static_cast<std::size_t>(src.numVertices) * dim;
  float* at = out + static_cast<std::size_t>(vertexOffset) * dim;
  std::copy(in, in + count, at);

  bool const identity = zoLinear::equivalent(src.matrix, zoLinear::AffineMatrixFlt::Identity,
                                             zoLinear::epsilonTolFlt);
  bool const isNormals = name == PointMesh::NormalsName && dim == 3;
  if (identity) {
    if (src.reversed && isNormals)
      for (std::size_t i = 0; i < count; ++i)
        at[i] = -at[i];
  } else if (name == PointMesh::VerticesName && dim == 3) {
    meshTransform(at, src.numVertices, src.matrix);
  } else if (isNormals) {
    bool ok = false;
    zoLinear::AffineMatrix normal = zoLinear::AffineMatrix(src.matrix).normalMatrix(ok);
    if (ok) {
      // The normal matrix carries the determinant's sign, so a mirror flagged for reversal
      // comes out facing its reversed triangles.
      if (src.reversed)
        normal = zoLinear::AffineMatrix(-1.0) * normal;
      meshTransform(at, src.numVertices, zoLinear::AffineMatrixFlt(normal));
    }
  }
  to.invalidateRange();
}

} // namespace

void meshConcatenate(CompactMesh& mesh, zo::list<MeshPlacement> const& placements,
                     NameSet const* attributeNames, zo::vector<bool>* reverse) {
  if (placements.empty())
    return;

  // A source that is the destination is read from a copy taken before anything changes.
  std::unique_ptr<CompactMesh> destCopy;
  CompactMesh const empty;
  zo::vector<Source> sources;
  sources.reserve(placements.size());
  for (MeshPlacement const& p : placements) {
    Source s;
    s.mesh = p.mesh ? p.mesh : &empty;
    s.present = p.mesh != nullptr;
    if (p.mesh == &mesh) {
      if (!destCopy)
        destCopy = std::make_unique<CompactMesh>(mesh);
      s.mesh = destCopy.get();
    }
    s.matrix = p.matrix;
    std::size_t const k = sources.size();
    s.reversed = reverse && k < reverse->size() && (*reverse)[k];
    s.numVertices = s.mesh->getVerticesRaw() ? s.mesh->getNumVertices() : 0;
    s.numTriangles = s.mesh->getNumTriangles();
    sources.push_back(s);
  }

  MeshModification mod(&mesh, MeshModification::Topology);
  int V = 0, T = 0;
  bool stripsAndFans = true;
  SeqSize strips, fans;
  for (Source const& s : sources) {
    V += s.numVertices;
    T += s.numTriangles;
    if (!s.mesh->hasTriStrips() && !s.mesh->hasTriFans())
      stripsAndFans = false;
    SeqSize const st = stripSize(s.mesh->getTriStrips(), s.reversed);
    SeqSize const fa = fanSize(s.mesh->getTriFans());
    strips.points += st.points;
    strips.rows += st.rows;
    fans.points += fa.points;
    fans.rows += fa.rows;
  }

  CompactMesh const* first = nullptr;
  NameSet const names = carriedNames(sources, attributeNames, first);

  // What the copy does not rewrite would speak of the replaced content.
  zo::vector<zoString::CString> stale;
  for (zoString::CString const& name : mesh.getAttributeNames())
    if (!(name == PointMesh::VerticesName) && !names.count(name))
      stale.push_back(name);
  for (zoString::CString const& name : stale) {
    mesh.deleteAttributes(name);
    mod.vertexAttribsModified(name);
  }
  if (mesh.hasTriangleNormals()) {
    mesh.deleteTriangleNormals();
    mod.triangleNormalsModified();
  }
  if (mesh.hasLines()) {
    mesh.resizeLineArray(0);
    mod.linesModified();
  }
  if (mesh.hasLineStrips()) {
    mesh.resizeLineStripArrays(0, 0);
    mod.lineStripsModified();
  }
  if (mesh.hasPolys()) {
    mesh.resizePolyArrays(0, 0);
    mod.polysModified();
  }

  mesh.resizeVertexArray(V);
  mesh.resizeTriangleArray(T);
  for (zoString::CString const& name : names) {
    if (name == PointMesh::VerticesName)
      continue;
    MeshAttributes const* from = first->getAttributes(name);
    MeshAttributes* to = mesh.allocAttributes(name, from->getDimension());
    if (to) {
      to->setStorageRequired(from->needsStorage());
      to->setComputed(from->isComputed());
    }
  }
  if (stripsAndFans) {
    mesh.resizeTriStripArrays(strips.points, strips.rows);
    mesh.resizeTriFanArrays(fans.points, fans.rows);
  } else if (mesh.hasTriStrips() || mesh.hasTriFans()) {
    mesh.resizeTriStripArrays(0, 0);
    mesh.resizeTriFanArrays(0, 0);
    mod.stripsAndFansModified();
  }

  int vOff = 0, tOff = 0, sOff = 0, spOff = 0, fOff = 0, fpOff = 0;
  int* tris = mesh.getTrianglesRaw();
  int* stripPts = mesh.getTriStripPoints();
  int* stripLens = mesh.getTriStripLengths();
  int* fanPts = mesh.getTriFanPoints();
  int* fanLens = mesh.getTriFanLengths();
  for (Source const& s : sources) {
    // An index outside its source names no vertex: -1, never a vertex of another source.
    auto const shift = [&s, vOff](int v) {
      return static_cast<unsigned>(v) < static_cast<unsigned>(s.numVertices) ? v + vOff : -1;
    };
    int const* in = s.mesh->getTrianglesRaw();
    for (int t = 0; t < s.numTriangles; ++t) {
      int const* c = in + 3 * static_cast<std::size_t>(t);
      int* o = tris + 3 * static_cast<std::size_t>(tOff + t);
      if (s.reversed) {
        o[0] = shift(c[2]);
        o[1] = shift(c[1]);
        o[2] = shift(c[0]);
      } else {
        o[0] = shift(c[0]);
        o[1] = shift(c[1]);
        o[2] = shift(c[2]);
      }
    }
    if (stripsAndFans) {
      forEachRow(s.mesh->getTriStrips(), [&](int const* p, int len) {
        if (s.reversed) {
          sOff += detail::writeReversedStrip(p, len, shift, stripPts + spOff, stripLens + sOff);
          spOff += detail::reversedStripPoints(len);
        } else {
          for (int i = 0; i < len; ++i)
            stripPts[spOff + i] = shift(p[i]);
          stripLens[sOff++] = len;
          spOff += len;
        }
      });
      forEachRow(s.mesh->getTriFans(), [&](int const* p, int len) {
        for (int i = 0; i < len; ++i) {
          int const from = (!s.reversed || i == 0) ? i : len - i;
          fanPts[fpOff + i] = shift(p[from]);
        }
        fanLens[fOff++] = len;
        fpOff += len;
      });
    }
    for (zoString::CString const& name : names) {
      MeshAttributes* to = mesh.getAttributes(name);
      if (to)
        copyAttribute(s, name, *to, vOff);
    }
    vOff += s.numVertices;
    tOff += s.numTriangles;
  }
  if (stripsAndFans) {
    mesh.getTriStrips().clearRowStarts();
    mesh.getTriFans().clearRowStarts();
  }

  for (zoString::CString const& name : names)
    mod.vertexAttribsModified(name);
  if (stripsAndFans)
    mod.stripsAndFansModified();
  mesh.modified(mod);
}

void testDeterminants(zo::list<MeshPlacement> const& placements, zo::vector<bool>& reverse) {
  reverse.assign(placements.size(), false);
  std::size_t k = 0;
  for (MeshPlacement const& p : placements)
    reverse[k++] = zoLinear::AffineMatrix(p.matrix).det3x3() < 0.0;
}

} // namespace zoGeom
