// OBJ text reading and writing for compact meshes, with a one-colour MTL material file.
//
// Reading is one pass over the file in large blocks, O(file size): each line is parsed in place
// (std::from_chars for floats, a hand loop for integers) and faces go to flat arrays, so no heap
// allocation happens per line or per face. Lines may be of any length; the block grows to hold
// the longest one. The caller's mesh is written only once the whole file has been read.
// Writing formats into a block buffer flushed with fwrite; floats are printed with nine
// significant digits (%.9g), the fewest that bring every float back unchanged.

#include "Geometry/alg/mesh/zoGeomMeshObj.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>

#include "Base/zoOS/zoOSFilename.h"
#include "Base/zoString/zoStringIString.h"
#include "Base/zoUtil/zoUtilColor.h"
#include "Geometry/alg/mesh/zoGeomMeshCarriedPrivate.h"
#include "Geometry/alg/mesh/zoGeomMeshTextPrivate.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshModification.h"
#include "Geometry/defs/zoGeomMeshSubset.h"

namespace zoGeom {

namespace {

using namespace meshtext;

// The positions and faces a file holds while it is being read.
struct ObjData {
  zo::vector<float> positions; // x, y, z per position
  zo::vector<int> faceSizes;   // corner count per face
  zo::vector<int> faceCorners; // 0-based position index per corner, face after face
  int maxCorner = -1;          // largest index in faceCorners
};

// "v x y z": values that are missing or unreadable stay 0, and reading stops at the first
// unreadable one; values beyond the third are ignored.
void readPosition(char const* p, char const* e, ObjData& data) {
  // Vertex indices are ints: further positions could never be referenced.
  if (data.positions.size() / 3 >= std::size_t(INT_MAX))
    return;
  float xyz[3] = {0.0f, 0.0f, 0.0f};
  for (int i = 0; i < 3 && p < e; ++i)
    if (!readFloat(p, e, xyz[i]))
      break;
  data.positions.insert(data.positions.end(), xyz, xyz + 3);
}

// Skips the texture or normal reference that starts at p, right after its slash: [sign] digits,
// or an empty field when a blank or the end follows the slash. False when unreadable.
bool skipReference(char const*& p, char const* e) {
  if (p == e || isSpace(*p))
    return true;
  int ignored = 0;
  return (isDigit(*p) || *p == '+' || *p == '-') && readInt(p, e, ignored);
}

// "f c c c ...", each corner v, v/t, v//n or v/t/n with no blanks around the slashes: a blank
// after a slash leaves that reference empty and ends the corner.
// A corner whose vertex reference cannot be read, or refers before the first position, drops
// the face. An unreadable texture or normal reference ends the face after its corner.
// Texture and normal references are not kept: the mesh stores neither.
void readFace(char const* p, char const* e, ObjData& data) {
  std::size_t const start = data.faceCorners.size();
  std::int64_t const numPositions = static_cast<std::int64_t>(data.positions.size() / 3);
  int maxCorner = -1;
  bool dropped = false;
  while (p < e) {
    int v = 0;
    if (!readInt(p, e, v)) {
      dropped = true;
      break;
    }
    // A negative reference counts back from the last position read so far (-1 is the last).
    std::int64_t k = v < 0 ? numPositions + v : std::int64_t(v) - 1;
    if (k < 0) {
      dropped = true;
      break;
    }
    int const index = static_cast<int>(k);
    data.faceCorners.push_back(index);
    if (index > maxCorner)
      maxCorner = index;
    if (p == e || *p != '/')
      continue;
    ++p;
    if (p < e && *p != '/' && !skipReference(p, e))
      break;
    if (p < e && *p == '/') {
      ++p;
      if (!skipReference(p, e))
        break;
    }
  }
  std::size_t const numCorners = data.faceCorners.size() - start;
  if (dropped || numCorners < 3 || numCorners > std::size_t(INT_MAX)) {
    data.faceCorners.resize(start);
    return;
  }
  data.faceSizes.push_back(static_cast<int>(numCorners));
  if (maxCorner > data.maxCorner)
    data.maxCorner = maxCorner;
}

// One line without its newline. Blank lines and lines opening with '#' or '$' are skipped;
// "vn", "vt" and every other keyword are ignored. The keyword may be followed by any blank.
void readLine(char const* b, char const* e, ObjData& data) {
  skipSpace(b, e);
  while (e > b && isSpace(e[-1]))
    --e;
  if (e - b < 2 || !isSpace(b[1]))
    return;
  if (b[0] == 'v')
    readPosition(b + 2, e, data);
  else if (b[0] == 'f')
    readFace(b + 2, e, data);
}

// Reads the whole stream line by line; false on a read error.
// sizeHint: the file's size when known (else 0), so that a small file takes a small block.
bool readStream(std::FILE* f, std::size_t sizeHint, ObjData& data) {
  data.positions.reserve(3 * 1024);
  std::size_t capacity = kBlockSize;
  if (sizeHint > 0 && sizeHint < kBlockSize)
    capacity = sizeHint + 1; // one more byte, so the end of file shows without a regrow
  std::unique_ptr<char[]> block(new char[capacity]);
  std::size_t held = 0; // bytes of block holding an unfinished line
  for (;;) {
    if (held == capacity) {
      // A line longer than the block.
      std::unique_ptr<char[]> larger(new char[2 * capacity]);
      std::memcpy(larger.get(), block.get(), held);
      block = std::move(larger);
      capacity *= 2;
    }
    std::size_t const got = std::fread(block.get() + held, 1, capacity - held, f);
    if (got == 0 && std::ferror(f))
      return false;
    bool const atEnd = got == 0;
    char const* p = block.get();
    char const* const end = p + held + got;
    for (;;) {
      char const* nl = static_cast<char const*>(std::memchr(p, '\n', std::size_t(end - p)));
      if (!nl)
        break;
      readLine(p, nl, data);
      p = nl + 1;
    }
    held = std::size_t(end - p);
    if (atEnd) {
      if (held)
        readLine(p, end, data); // the file ends mid-line
      return true;
    }
    std::memmove(block.get(), p, held);
  }
}

// Drops the faces that refer past the last position.
void dropFacesBeyond(int numPositions, ObjData& data) {
  if (data.maxCorner < numPositions)
    return;
  std::size_t in = 0, out = 0, keptFaces = 0;
  for (int size : data.faceSizes) {
    bool ok = true;
    for (int c = 0; c < size; ++c)
      ok = ok && data.faceCorners[in + std::size_t(c)] < numPositions;
    if (ok) {
      std::memmove(&data.faceCorners[out], &data.faceCorners[in], sizeof(int) * std::size_t(size));
      out += std::size_t(size);
      data.faceSizes[keptFaces++] = size;
    }
    in += std::size_t(size);
  }
  data.faceCorners.resize(out);
  data.faceSizes.resize(keptFaces);
}

// The MTL file's name: the OBJ file's directory joined directly to its trunk and ".mtl".
zoOS::Filename mtlName(zoOS::Filename const& file) {
  return zoOS::Filename(file.dirname() + file.baseTrunk() + zoString::IString(".mtl"));
}

void writeVertexLines(CompactMesh const& mesh, TextWriter& out) {
  int const n = mesh.getNumVertices();
  MeshVertex const* v = mesh.getVertices();
  for (int i = 0; i < n; ++i) {
    out.put("v ", 2);
    out.put(v[i].x);
    out.put(' ');
    out.put(v[i].y);
    out.put(' ');
    out.put(v[i].z);
    out.put('\n');
  }
  if (MeshNormal const* vn = mesh.getNormals()) {
    for (int i = 0; i < n; ++i) {
      out.put("vn ", 3);
      out.put(vn[i].x);
      out.put(' ');
      out.put(vn[i].y);
      out.put(' ');
      out.put(vn[i].z);
      out.put('\n');
    }
  }
  if (MeshUV const* vt = mesh.getUVs()) {
    for (int i = 0; i < n; ++i) {
      out.put("vt ", 3);
      out.put(vt[i].u);
      out.put(' ');
      out.put(vt[i].v);
      out.put('\n');
    }
  }
}

// Writes face lines in the form the mesh's normals and UVs call for.
class FaceWriter {
public:
  explicit FaceWriter(CompactMesh const& mesh)
      : m_triangles(mesh.getTriangles()), m_normals(mesh.getNormals() != nullptr),
        m_uvs(mesh.getUVs() != nullptr) {}

  void write(int t, TextWriter& out) const {
    MeshTriangle const& tri = m_triangles[t];
    out.put("f ", 2);
    for (int c = 0; c < 3; ++c) {
      // Widened: the index of a corrupt triangle may be INT_MAX.
      long long const k = static_cast<long long>(tri[c]) + 1;
      out.put(k);
      if (m_normals && m_uvs) {
        out.put('/');
        out.put(k);
        out.put('/');
        out.put(k);
      } else if (m_normals) {
        out.put("//", 2);
        out.put(k);
      } else if (m_uvs) {
        out.put('/');
        out.put(k);
      } else {
        out.put(' ');
      }
      out.put(c < 2 ? ' ' : '\n');
    }
  }

private:
  MeshTriangle const* m_triangles;
  bool m_normals;
  bool m_uvs;
};

// Whether every corner of triangle t names a vertex: a face line may name no other.
bool cornersInRange(CompactMesh const& mesh, int t) {
  MeshTriangle const& tri = mesh.getTriangles()[t];
  unsigned const n = static_cast<unsigned>(mesh.getNumVertices());
  return static_cast<unsigned>(tri[0]) < n && static_cast<unsigned>(tri[1]) < n &&
         static_cast<unsigned>(tri[2]) < n;
}

bool writeMtlFile(zo::list<zoUtil::Color> const& colours, zoOS::Filename const& file) {
  std::FILE* f = openFile(file, "wb");
  if (!f)
    return false;
  TextWriter out(f);
  int i = 0;
  for (zoUtil::Color const& c : colours) {
    out.put("newmtl mat");
    out.put(static_cast<long long>(i++));
    out.put("\nNs 100.0\nd 1.0\nillum 2\nKd ");
    out.put(c.r);
    out.put(' ');
    out.put(c.g);
    out.put(' ');
    out.put(c.b);
    out.put("\nKa 1.0 1.0 1.0\nKs 1.0 1.0 1.0\nKe 0.0 0.0 0.0\n\n");
  }
  return out.finish();
}

} // namespace

bool meshWriteObj(CompactMesh const& mesh, zoOS::Filename const& file) {
  int const numTriangles = mesh.getNumTriangles();
  for (int t = 0; t < numTriangles; ++t)
    if (!cornersInRange(mesh, t))
      return false;
  std::FILE* f = openFile(file, "wb");
  if (!f)
    return false;
  TextWriter out(f);
  writeVertexLines(mesh, out);
  FaceWriter const faces(mesh);
  int const n = mesh.getNumTriangles();
  for (int t = 0; t < n; ++t)
    faces.write(t, out);
  return out.finish();
}

bool meshWriteObj(CompactMesh const& mesh, zo::list<zo::Reference<MeshSubset>> const& subsets,
                  zo::list<zoUtil::Color> const& colours, zoOS::Filename const& file) {
  int const numTriangles = mesh.getNumTriangles();
  for (zo::Reference<MeshSubset> const& s : subsets) {
    if (!s)
      return false;
    int const* tris = s->getTriangles();
    for (int i = 0, n = s->getNumTriangles(); i < n; ++i)
      if (tris[i] < 0 || tris[i] >= numTriangles || !cornersInRange(mesh, tris[i]))
        return false;
  }
  zoOS::Filename const mtl = mtlName(file);
  std::FILE* f = openFile(file, "wb");
  if (!f)
    return false;
  bool objOk = false;
  {
    TextWriter out(f);
    out.put("mtllib ");
    zoString::CString const mtlBase = mtl.basename().asMultibyte();
    out.put(mtlBase.c_str(), mtlBase.size());
    out.put('\n');
    writeVertexLines(mesh, out);
    FaceWriter const faces(mesh);
    int i = 0;
    for (zo::Reference<MeshSubset> const& s : subsets) {
      out.put("usemtl mat");
      out.put(static_cast<long long>(i++));
      out.put('\n');
      int const* tris = s->getTriangles();
      for (int k = 0, n = s->getNumTriangles(); k < n; ++k)
        faces.write(tris[k], out);
    }
    objOk = out.finish();
  }
  bool const mtlOk = writeMtlFile(colours, mtl);
  return objOk && mtlOk;
}

bool meshReadObj(CompactMesh& mesh, zoOS::Filename const& file) {
  std::FILE* f = openFile(file, "rb");
  if (!f)
    return false;
  ObjData data;
  bool const ok = readStream(f, fileSize(f), data);
  std::fclose(f);
  if (!ok)
    return false;
  // Vertices and polygon corners are counted in an int.
  if (data.positions.size() / 3 > std::size_t(INT_MAX) ||
      data.faceCorners.size() > std::size_t(INT_MAX))
    return false;
  int const numPositions = static_cast<int>(data.positions.size() / 3);
  dropFacesBeyond(numPositions, data);

  bool allTriangles = true;
  for (int size : data.faceSizes)
    allTriangles = allTriangles && size == 3;

  // The file is the whole geometry: no face, line, strip or fan may index the old vertices, and
  // emptying the arrays first zero-fills every other per-vertex and per-triangle array.
  mesh.resizeVertexArray(0);
  mesh.resizeTriangleArray(0);
  mesh.copyVertices(numPositions, data.positions.data());
  mesh.resizeLineArray(0);
  mesh.resizeLineStripArrays(0, 0);
  mesh.resizeTriStripArrays(0, 0);
  mesh.resizeTriFanArrays(0, 0);
  int const numFaces = static_cast<int>(data.faceSizes.size());
  if (allTriangles) {
    mesh.resizePolyArrays(0, 0);
    mesh.copyTriangles(numFaces, data.faceCorners.data());
  } else {
    mesh.resizePolyArrays(static_cast<int>(data.faceCorners.size()), numFaces);
    MeshSequence& polys = mesh.getPolys();
    std::memcpy(polys.getLengths(), data.faceSizes.data(), sizeof(int) * data.faceSizes.size());
    std::memcpy(polys.getPoints(), data.faceCorners.data(), sizeof(int) * data.faceCorners.size());
    polys.clearRowStarts();
  }
  MeshModification change(&mesh, MeshModification::Topology);
  change.verticesModified();
  change.trianglesModified();
  change.polysModified();
  change.linesModified();
  change.lineStripsModified();
  change.stripsAndFansModified();
  detail::CarriedData(mesh).markDataModified(change);
  mesh.modified(change);
  return true;
}

} // namespace zoGeom
