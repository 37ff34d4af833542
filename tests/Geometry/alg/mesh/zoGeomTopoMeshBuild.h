#pragma once

// Half-edge fixtures for the modelling tests: meshes from points and polygons (paired with
// meshTwin), quad grids, cylinders and tori, and the polygons of an OBJ file.

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Geometry/alg/mesh/zoGeomMeshTwin.h"
#include "Geometry/defs/zoGeomTopoMesh.h"

namespace zoGeomTest {

struct Polygons {
  std::vector<zoLinear::Point> points;
  std::vector<std::vector<int>> faces;
};

// Vertex i at points[i], faces over the given corners, half-edges paired.
inline std::unique_ptr<zoGeom::TopoMesh> buildTopoMesh(Polygons const& p) {
  auto m = std::make_unique<zoGeom::TopoMesh>();
  std::vector<zoGeom::TopoMeshVertex> v;
  for (auto const& q : p.points)
    v.push_back(m->allocVertex(q));
  for (auto const& f : p.faces) {
    zo::vector<zoGeom::TopoMeshVertex> c;
    for (int i : f)
      c.push_back(v[i]);
    m->allocFace(c);
  }
  zoGeom::meshTwin(*m);
  return m;
}

// The v and f lines of an OBJ file, polygons kept whole (1-based indices, /vt/vn parts ignored).
inline bool readObjPolygons(std::string const& path, Polygons& p) {
  std::ifstream in(path);
  if (!in)
    return false;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string tag;
    s >> tag;
    if (tag == "v") {
      double x, y, z;
      s >> x >> y >> z;
      p.points.emplace_back(x, y, z);
    } else if (tag == "f") {
      std::vector<int> f;
      std::string c;
      while (s >> c)
        f.push_back(std::stoi(c) - 1);
      p.faces.push_back(f);
    }
  }
  return true;
}

// (nx + 1) x (ny + 1) vertices at (i, j, 0), vertex j (nx + 1) + i; quads counter-clockwise
// from +z.
inline Polygons quadGrid(int nx, int ny) {
  Polygons p;
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i)
      p.points.emplace_back(i, j, 0.0);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      int const a = j * (nx + 1) + i;
      p.faces.push_back({a, a + 1, a + nx + 2, a + nx + 1});
    }
  return p;
}

// Open cylinder of k quads around and rows rows; ring j holds vertices j k .. j k + k - 1.
inline Polygons quadCylinder(int k, int rows) {
  Polygons p;
  double const pi = 3.14159265358979323846;
  for (int j = 0; j <= rows; ++j)
    for (int i = 0; i < k; ++i)
      p.points.emplace_back(std::cos(2 * pi * i / k), std::sin(2 * pi * i / k), j);
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < k; ++i) {
      int const a = j * k + i, b = j * k + (i + 1) % k;
      p.faces.push_back({a, b, b + k, a + k});
    }
  return p;
}

// Torus of n x m quads, radii 3 and 1; quad (i, j) is face j n + i.
inline Polygons quadTorus(int n, int m) {
  Polygons p;
  double const pi = 3.14159265358979323846;
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < n; ++i) {
      double const u = 2 * pi * i / n, w = 2 * pi * j / m;
      p.points.emplace_back((3 + std::cos(w)) * std::cos(u), (3 + std::cos(w)) * std::sin(u),
                            std::sin(w));
    }
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < n; ++i) {
      int const a = j * n + i, b = j * n + (i + 1) % n, c = ((j + 1) % m) * n + (i + 1) % n,
                d = ((j + 1) % m) * n + i;
      p.faces.push_back({a, b, c, d});
    }
  return p;
}

// Octahedron of radius 1 around the origin, faces outward.
inline Polygons octahedron() {
  Polygons p;
  p.points = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  p.faces = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4},
             {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
  return p;
}

// The i-th live vertex / face in list order.
inline zoGeom::TopoMeshVertex nthVertex(zoGeom::TopoMesh const& m, int i) {
  zoGeom::TopoMeshVertex v = m.firstVertex();
  while (i-- > 0)
    v = v.nextInList();
  return v;
}
inline zoGeom::TopoMeshFace nthFace(zoGeom::TopoMesh const& m, int i) {
  zoGeom::TopoMeshFace f = m.firstFace();
  while (i-- > 0)
    f = f.nextInList();
  return f;
}

// Every half-edge has a twin.
inline bool isClosed(zoGeom::TopoMesh const& m) {
  for (zoGeom::TopoMeshEdge e = m.firstEdge(); e; e = e.nextInList())
    if (!e.twin())
      return false;
  return true;
}

} // namespace zoGeomTest
