// The plain text mesh format for compact and half-edge meshes.
//
// Reading takes the file as a stream of blank-separated tokens read in large blocks, O(file
// size), each parsed whole in place (std::from_chars, a hand loop for integers). Everything is
// checked and gathered into local arrays first, so a malformed file leaves the caller's mesh as
// it was. Counts only size arrays once the file is known to be long enough to hold them: every
// vertex line takes at least 6 bytes and every face line at least 8.
// Writing formats into a block buffer flushed with fwrite; %.10g keeps every float exact.

#include "Geometry/alg/mesh/zoGeomMeshText.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "Base/zoLinear/zoLinearPoint.h"
#include "Base/zoString/zoStringIString.h"
#include "Geometry/alg/mesh/zoGeomMeshCarriedPrivate.h"
#include "Geometry/alg/mesh/zoGeomMeshTextPrivate.h"
#include "Geometry/alg/mesh/zoGeomMeshTwin.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "Geometry/defs/zoGeomMeshModification.h"
#include "Geometry/defs/zoGeomTopoMesh.h"

namespace zoGeom {

namespace {

using namespace meshtext;

// The fewest bytes a vertex line ("0 0 0" and a separator) and a face line ("3 0 0 0" and a
// separator) can take.
constexpr std::int64_t kMinVertexBytes = 6;
constexpr std::int64_t kMinFaceBytes = 8;

// Blank-separated tokens of a file, read in blocks; a token longer than the block grows it.
class TokenReader {
public:
  explicit TokenReader(std::FILE* f) : m_file(f), m_size(fileSize(f)) {
    m_capacity = kBlockSize;
    if (m_size > 0 && m_size < kBlockSize)
      m_capacity = m_size + 1; // one more byte, so the end of file shows without a regrow
    m_block.reset(new char[m_capacity]);
  }

  // The next token [b, e); false at the end of the file or on a read error.
  bool next(char const*& b, char const*& e) {
    for (;;) {
      while (m_pos < m_end && isSpace(m_block[m_pos]))
        ++m_pos;
      std::size_t q = m_pos;
      while (q < m_end && !isSpace(m_block[q]))
        ++q;
      if (q == m_end && !m_atEnd) {
        refill(); // the token, or the blanks, may go on in the next block
        continue;
      }
      if (q == m_pos)
        return false;
      b = m_block.get() + m_pos;
      e = m_block.get() + q;
      m_pos = q;
      return true;
    }
  }

  bool failed() const { return m_failed; }
  // Bytes not consumed yet, when the file's size is known; -1 otherwise.
  std::int64_t remaining() const {
    if (m_size == 0)
      return -1;
    return std::int64_t(m_size) - std::int64_t(m_consumed - (m_end - m_pos));
  }

private:
  void refill() {
    std::size_t const held = m_end - m_pos;
    if (held == m_capacity) {
      std::unique_ptr<char[]> larger(new char[2 * m_capacity]);
      std::memcpy(larger.get(), m_block.get() + m_pos, held);
      m_block = std::move(larger);
      m_capacity *= 2;
    } else {
      std::memmove(m_block.get(), m_block.get() + m_pos, held);
    }
    m_pos = 0;
    m_end = held;
    std::size_t const got = std::fread(m_block.get() + held, 1, m_capacity - held, m_file);
    m_end += got;
    m_consumed += got;
    if (got == 0) {
      m_atEnd = true;
      m_failed = std::ferror(m_file) != 0;
    }
  }

  std::FILE* m_file;
  std::size_t m_size;
  std::unique_ptr<char[]> m_block;
  std::size_t m_capacity = 0;
  std::size_t m_pos = 0, m_end = 0;
  std::size_t m_consumed = 0; // bytes read from the file so far
  bool m_atEnd = false;
  bool m_failed = false;
};

// A whole token as one number.
bool tokenInt(TokenReader& in, int& value) {
  char const *b, *e;
  return in.next(b, e) && readInt(b, e, value) && b == e;
}

template <class T> bool tokenReal(TokenReader& in, T& value) {
  char const *b, *e;
  return in.next(b, e) && readReal(b, e, value, true) && b == e;
}

// The header; message names what is wrong, or stays null. Checks the counts against the bytes
// the file still holds.
bool readHeader(TokenReader& in, int& numVertices, int& numFaces, char const*& message) {
  if (!tokenInt(in, numVertices) || !tokenInt(in, numFaces)) {
    message = "unreadable header";
    return false;
  }
  if (numVertices < 0 || numFaces < 0) {
    message = "negative count";
    return false;
  }
  std::int64_t const rest = in.remaining();
  std::int64_t const need = kMinVertexBytes * numVertices + kMinFaceBytes * numFaces;
  // The last line may end the file without its newline.
  if (rest >= 0 && need > rest + 1) {
    message = "counts beyond the file's size";
    return false;
  }
  return true;
}

// Room for count entries when the file's size vouched for it, a block's worth otherwise.
std::size_t reserveFor(TokenReader const& in, int count) {
  std::size_t const n = std::size_t(count);
  return in.remaining() >= 0 ? n : std::min(n, kBlockSize);
}

void reportMalformed(zoOS::Filename const& file, char const* message) {
  debugChannel().print("meshRead: %s: %s, mesh left unchanged\n",
                       file.getString().asMultibyte().c_str(), message);
}

// Reads the file into positions and faces; null when it is well formed, else what is wrong.
// triangles: the compact form, whose faces must all have 3 corners; otherwise a face needs 3 or
// more and no two equal corners in a row (the last and the first included).
template <class T>
char const* readMesh(TokenReader& in, bool triangles, zo::vector<T>& positions,
                     zo::vector<int>& sizes, zo::vector<int>& corners) {
  int nv = 0, nf = 0;
  char const* message = nullptr;
  if (!readHeader(in, nv, nf, message))
    return message;
  positions.reserve(3 * reserveFor(in, nv));
  for (std::int64_t i = 0; i < 3 * std::int64_t(nv); ++i) {
    T x = T(0);
    if (!tokenReal(in, x))
      return "unreadable or missing coordinate";
    positions.push_back(x);
  }
  sizes.reserve(reserveFor(in, nf));
  corners.reserve(3 * reserveFor(in, nf));
  for (int f = 0; f < nf; ++f) {
    int k = 0;
    if (!tokenInt(in, k))
      return "unreadable or missing corner count";
    if (triangles && k != 3)
      return "face that is not a triangle";
    if (k < 3)
      return "face of fewer than 3 corners";
    std::size_t const start = corners.size();
    for (int c = 0; c < k; ++c) {
      int v = 0;
      if (!tokenInt(in, v))
        return "unreadable or missing index";
      if (v < 0 || v >= nv)
        return "index outside the vertices";
      if (!triangles && c > 0 && v == corners.back())
        return "face with a repeated corner";
      corners.push_back(v);
    }
    if (!triangles && corners[start] == corners.back())
      return "face with a repeated corner";
    sizes.push_back(k);
  }
  return in.failed() ? "read error" : nullptr;
}

// Reads a whole file into local arrays; false, with a debug line for a malformed one, when the
// mesh must stay as it is.
template <class T>
bool readFile(zoOS::Filename const& file, bool triangles, zo::vector<T>& positions,
              zo::vector<int>& sizes, zo::vector<int>& corners) {
  std::FILE* f = openFile(file, "r");
  if (!f)
    return false;
  char const* message = nullptr;
  {
    TokenReader in(f);
    message = readMesh(in, triangles, positions, sizes, corners);
  }
  std::fclose(f);
  if (message)
    reportMalformed(file, message);
  return message == nullptr;
}

void reportWriteFailure(zoOS::Filename const& file) {
  debugChannel().print("meshWrite: cannot write %s\n", file.getString().asMultibyte().c_str());
}

void putHeader(TextWriter& out, int numVertices, int numFaces) {
  out.put(static_cast<long long>(numVertices));
  out.put(' ');
  out.put(static_cast<long long>(numFaces));
  out.put('\n');
}

// "%.10g %.10g %.10g\n".
void putPoint(TextWriter& out, double x, double y, double z) {
  out.put(x, 10);
  out.put(' ');
  out.put(y, 10);
  out.put(' ');
  out.put(z, 10);
  out.put('\n');
}

} // namespace

void meshWrite(CompactMesh const& mesh, zoOS::Filename const& file) {
  std::FILE* f = openFile(file, "w");
  if (!f) {
    reportWriteFailure(file);
    return;
  }
  TextWriter out(f);
  int const nv = mesh.getNumVertices();
  int const nt = mesh.getNumTriangles();
  putHeader(out, nv, nt);
  MeshVertex const* v = mesh.getVertices();
  for (int i = 0; i < nv; ++i)
    putPoint(out, v[i].x, v[i].y, v[i].z);
  int const* t = mesh.getTrianglesRaw();
  for (int i = 0; i < nt; ++i) {
    out.put("3 ", 2);
    for (int c = 0; c < 3; ++c) {
      out.put(static_cast<long long>(t[3 * i + c]));
      out.put(c < 2 ? ' ' : '\n');
    }
  }
  if (!out.finish())
    reportWriteFailure(file);
}

void meshWrite(TopoMesh& mesh, zoOS::Filename const& file) {
  std::FILE* f = openFile(file, "w");
  if (!f) {
    reportWriteFailure(file);
    return;
  }
  TextWriter out(f);
  putHeader(out, mesh.numVertices(), mesh.numFaces());
  // Vertex numbers by creation id: ids grow along the list, so the last vertex has the largest.
  std::uint32_t maxId = 0;
  for (TopoMeshVertex v = mesh.firstVertex(); v; v = v.nextInList())
    maxId = std::max(maxId, v.id());
  zo::vector<int> number(mesh.numVertices() ? std::size_t(maxId) + 1 : 0, -1);
  int next = 0;
  for (TopoMeshVertex v = mesh.firstVertex(); v; v = v.nextInList()) {
    number[v.id()] = next++;
    zoLinear::Point const& p = v.point();
    putPoint(out, p.x, p.y, p.z);
  }
  for (TopoMeshFace fc = mesh.firstFace(); fc; fc = fc.nextInList()) {
    out.put(static_cast<long long>(fc.numVertices()));
    TopoMeshEdge const first = fc.firstEdge();
    TopoMeshEdge e = first;
    do {
      out.put(' ');
      out.put(static_cast<long long>(number[e.origin().id()]));
      e = e.next();
    } while (e && e != first);
    out.put('\n');
  }
  if (!out.finish())
    reportWriteFailure(file);
}

void meshRead(CompactMesh& mesh, zoOS::Filename const& file) {
  zo::vector<float> positions;
  zo::vector<int> sizes, corners;
  if (!readFile(file, true, positions, sizes, corners))
    return;
  int const nv = static_cast<int>(positions.size() / 3);
  CompactMesh fresh(nv, reinterpret_cast<MeshVertex const*>(positions.data()), nullptr, nullptr,
                    nullptr);
  fresh.copyTriangles(static_cast<int>(corners.size() / 3), corners.data());
  // The notice names what the mesh held: all of it is gone or replaced.
  detail::CarriedData const before(mesh);
  mesh.swap(fresh);
  MeshModification change(&mesh, MeshModification::Topology);
  change.verticesModified();
  change.trianglesModified();
  before.markDataModified(change);
  before.markIndexListsModified(change);
  mesh.modified(change);
}

void meshRead(TopoMesh& mesh, zoOS::Filename const& file) {
  zo::vector<double> positions;
  zo::vector<int> sizes, corners;
  if (!readFile(file, false, positions, sizes, corners))
    return;
  std::size_t const nv = positions.size() / 3;
  zo::vector<TopoMeshVertex> handles(nv);
  for (std::size_t i = 0; i < nv; ++i)
    handles[i] = mesh.allocVertex(
        zoLinear::Point(positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]));
  zo::vector<TopoMeshVertex> face;
  std::size_t at = 0;
  for (int k : sizes) {
    face.resize(std::size_t(k));
    for (int c = 0; c < k; ++c)
      face[std::size_t(c)] = handles[std::size_t(corners[at + std::size_t(c)])];
    at += std::size_t(k);
    mesh.allocFace(face);
  }
  meshTwin(mesh);
  TopoMeshModification change(mesh, TopoMeshModification::Topology);
  mesh.modified(change);
}

} // namespace zoGeom
