#pragma once

// Checks shared by the tests of operations that renumber vertices (compaction, deletion,
// extraction): per-vertex data tagged with each vertex's old number, a check that every array
// followed its vertex, a recorder of change notices with their remaps, and readers of the index
// lists.

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Base/zoRTB/zoRTBSignal.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshModification.h"
#include "Geometry/defs/zoGeomRemap.h"

namespace zoGeomTest {

using Rows = std::vector<std::vector<int>>;

inline zoString::CString tagName() { return zoString::CString("tag"); }

// Gives every vertex k normals, UVs, STs, colours, a 1-float and a 4-float named attribute, all
// derived from k, and the attribute "tag" = k. Integers up to 2^24 are exact in float.
inline void addTaggedVertexData(zoGeom::PointMesh& mesh, bool normalsComputed) {
  int const n = mesh.getNumVertices();
  mesh.allocNormalArray();
  mesh.setNormalsComputed(normalsComputed);
  mesh.allocUVArray();
  mesh.allocSTArray();
  mesh.allocColourArray();
  float* temperature = mesh.allocAttributes("temperature", 1)->getData();
  float* weights = mesh.allocAttributes("weights", 4)->getData();
  float* tag = mesh.allocAttributes(tagName(), 1)->getData();
  for (int k = 0; k < n; ++k) {
    float const f = static_cast<float>(k);
    mesh.getNormals()[k].set(f, 0.5f, -f);
    mesh.getUVs()[k].set(f, 1.0f);
    mesh.getSTs()[k].set(2.0f, f);
    mesh.getColours()[k] = zoGeom::MeshColour(f, f, 0.25f, 1.0f);
    temperature[k] = 10.0f * f;
    for (int c = 0; c < 4; ++c)
      weights[4 * k + c] = f * static_cast<float>(c + 1);
    tag[k] = f;
  }
}

// Every per-vertex array of after holds, at new vertex i, the values old vertex tag(i) had in
// before; remap sends that vertex to i and it is the highest old vertex remap sends there.
// Floats are compared bit for bit, so NaN positions count as carried.
inline void expectVertexDataFollows(zoGeom::PointMesh const& before, zoGeom::PointMesh const& after,
                                    zoGeom::Remap const& remap) {
  int const numNew = after.getNumVertices();
  ASSERT_EQ(remap.getNumNew(), numNew);
  ASSERT_EQ(remap.size(), before.getNumVertices());
  std::vector<int> highest(static_cast<std::size_t>(numNew), -1);
  for (int j = 0; j < remap.size(); ++j)
    if (remap[j] >= 0)
      highest[static_cast<std::size_t>(remap[j])] = j;
  zoGeom::MeshAttributes const* tag = after.getAttributes(tagName());
  ASSERT_NE(tag, nullptr);
  ASSERT_EQ(before.getNumAttributes(), after.getNumAttributes());
  for (int i = 0; i < numNew; ++i) {
    int const old = static_cast<int>(tag->element(i)[0]);
    ASSERT_EQ(old, highest[static_cast<std::size_t>(i)]) << "new vertex " << i;
    for (int a = 0; zoGeom::MeshAttributes const* from = before.getAttributes(a); ++a) {
      zoGeom::MeshAttributes const* to = after.getAttributes(from->getName());
      ASSERT_NE(to, nullptr) << from->getName().c_str();
      ASSERT_EQ(to->getDimension(), from->getDimension());
      ASSERT_EQ(to->getNumElements(), numNew);
      EXPECT_EQ(0, std::memcmp(to->element(i), from->element(old),
                               sizeof(float) * std::size_t(from->getDimension())))
          << from->getName().c_str() << " of new vertex " << i << " (old " << old << ")";
    }
  }
}

// What a change notice said, copied out while it was alive.
struct Notice {
  int type = -1;
  bool hasRemap = false;
  std::vector<int> vertexMap;
  int vertexNew = -1;
  bool hasTriangleRemap = false;
  std::vector<int> triangleMap;
  int triangleNew = -1;
  bool normalsModified = false, normalsValid = false, uvsModified = false, uvsValid = false,
       stsModified = false, stsValid = false, coloursValid = false, triangleNormalsValid = false,
       triangleNormalsModified = false, trianglesModified = false, stripsAndFansModified = false,
       linesModified = false, lineStripsModified = false, polysModified = false;
  std::vector<std::string> attribs;
};

inline std::vector<int> entriesOf(zoGeom::Remap const& r) {
  return std::vector<int>(r.data(), r.data() + r.size());
}

class NoticeRecorder {
public:
  explicit NoticeRecorder(zoGeom::Entity const& entity) {
    entity.modificationSignal().addCallback(
        new zoRTB::FunctionArgMember<zoGeom::EntityModification&, NoticeRecorder>(
            this, &NoticeRecorder::note),
        m_client);
  }
  void note(zoGeom::EntityModification& mod) {
    Notice n;
    auto* m = dynamic_cast<zoGeom::MeshModification*>(&mod);
    if (m) {
      n.type = m->getType();
      if (zoGeom::MeshRemap const* r = m->getRemap()) {
        n.hasRemap = true;
        n.vertexMap = entriesOf(r->getVertexRemap());
        n.vertexNew = r->getVertexRemap().getNumNew();
        if (zoGeom::Remap const* t = r->getTriangleRemap()) {
          n.hasTriangleRemap = true;
          n.triangleMap = entriesOf(*t);
          n.triangleNew = t->getNumNew();
        }
      }
      n.normalsModified = m->areNormalsModified();
      n.normalsValid = m->areNormalsValid();
      n.uvsModified = m->areUVsModified();
      n.uvsValid = m->areUVsValid();
      n.stsModified = m->areSTsModified();
      n.stsValid = m->areSTsValid();
      n.coloursValid = m->areColoursValid();
      n.triangleNormalsValid = m->areTriangleNormalsValid();
      n.triangleNormalsModified = m->areTriangleNormalsModified();
      n.trianglesModified = m->areTrianglesModified();
      n.stripsAndFansModified = m->areStripsAndFansModified();
      n.linesModified = m->areLinesModified();
      n.lineStripsModified = m->areLineStripsModified();
      n.polysModified = m->arePolysModified();
      for (auto const& a : m->getModifiedVertexAttribs())
        n.attribs.push_back(a.c_str());
    }
    notices.push_back(n);
  }

  std::vector<Notice> notices;

private:
  zoRTB::SignalClient m_client;
};

inline Rows rowsOf(zoGeom::MeshSequence const& seq) {
  Rows rows;
  int start = 0;
  for (int r = 0; r < seq.getNumRows(); ++r) {
    int const len = seq.getLengths()[r];
    rows.emplace_back(seq.getPoints() + start, seq.getPoints() + start + len);
    start += len;
  }
  EXPECT_EQ(start, seq.getNumPoints());
  return rows;
}

inline Rows trianglesOf(zoGeom::CompactMesh const& mesh) {
  Rows rows;
  for (int t = 0; t < mesh.getNumTriangles(); ++t) {
    zoGeom::MeshTriangle const& tri = mesh.getTriangles()[t];
    rows.push_back({tri.v0, tri.v1, tri.v2});
  }
  return rows;
}

inline Rows linesOf(zoGeom::CompactMesh const& mesh) {
  Rows rows;
  for (int l = 0; l < mesh.getNumLines(); ++l)
    rows.push_back({mesh.getLines()[l].v0, mesh.getLines()[l].v1});
  return rows;
}

inline void setRows(zoGeom::MeshSequence& seq, Rows const& rows) {
  int points = 0;
  for (auto const& r : rows)
    points += static_cast<int>(r.size());
  seq.resize(points, static_cast<int>(rows.size()));
  int at = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    seq.getLengths()[r] = static_cast<int>(rows[r].size());
    for (int p : rows[r])
      seq.getPoints()[at++] = p;
  }
  seq.clearRowStarts();
}

// The lines of a log with the seconds of timing lines cut off after their label.
inline std::vector<std::string> logLabels(std::string const& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::size_t const s = line.rfind(" s");
    std::size_t const colon = line.rfind(": ");
    if (s != std::string::npos && s + 2 == line.size() && colon != std::string::npos)
      line = line.substr(0, colon + 1);
    lines.push_back(line);
  }
  return lines;
}

} // namespace zoGeomTest
