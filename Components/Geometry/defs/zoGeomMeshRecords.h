/*
 * Plain records for per-vertex values and index tuples, each a run of same-typed members, so an
 * array of them matches a flat float or int array. Members start at zero, and the setters and
 * operators do no checking: an index into a record must lie within its member count, and vertex
 * indices are stored as given. Member order is part of the layout, and the size checks at the end
 * stop the build if a record gains padding or an extra member.
 */
#pragma once

namespace zoGeom {

// One vertex position; indexable as float[3].
struct MeshVertex {
  float x = 0.0f, y = 0.0f, z = 0.0f;

  MeshVertex() = default;
  MeshVertex(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  // Rounds the three doubles at p to float.
  void set(double const* p) {
    // Narrowing keeps about seven significant digits, so large coordinates lose fine detail.
    x = static_cast<float>(p[0]);
    y = static_cast<float>(p[1]);
    z = static_cast<float>(p[2]);
  }
  void set(float x_, float y_, float z_) {
    x = x_;
    y = y_;
    z = z_;
  }
  float& operator[](int i) { return (&x)[i]; }
  float operator[](int i) const { return (&x)[i]; }
};

// One vertex normal; indexable as float[3].
struct MeshNormal {
  float x = 0.0f, y = 0.0f, z = 0.0f;

  MeshNormal() = default;
  MeshNormal(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  void set(double const* p) {
    x = static_cast<float>(p[0]);
    y = static_cast<float>(p[1]);
    z = static_cast<float>(p[2]);
  }
  void set(float x_, float y_, float z_) {
    x = x_;
    y = y_;
    z = z_;
  }
  float& operator[](int i) { return (&x)[i]; }
  float operator[](int i) const { return (&x)[i]; }
};

// One texture coordinate pair; indexable as float[2].
struct MeshUV {
  float u = 0.0f, v = 0.0f;

  MeshUV() = default;
  MeshUV(float u_, float v_) : u(u_), v(v_) {}

  void set(float u_, float v_) {
    u = u_;
    v = v_;
  }
  // Both arguments must share one type: a float with a double, or two ints, fits neither overload
  // better and does not compile.
  void set(double const& u_, double const& v_) {
    u = static_cast<float>(u_);
    v = static_cast<float>(v_);
  }
  float& operator[](int i) { return (&u)[i]; }
  float operator[](int i) const { return (&u)[i]; }
};

// One vertex colour, r, g, b, a; indexable as float[4].
struct MeshColour {
  // The default a is 0 like the rest, so code wanting another alpha must set it.
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;

  MeshColour() = default;
  MeshColour(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}

  float& operator[](int i) { return (&r)[i]; }
  float operator[](int i) const { return (&r)[i]; }
};

// Three vertex indices; indexable as int[3].
struct MeshTriangle {
  int v0 = 0, v1 = 0, v2 = 0;

  MeshTriangle() = default;
  MeshTriangle(int a, int b, int c) : v0(a), v1(b), v2(c) {}

  void set(int a, int b, int c) {
    v0 = a;
    v1 = b;
    v2 = c;
  }
  int& operator[](int i) { return (&v0)[i]; }
  int operator[](int i) const { return (&v0)[i]; }
};

// Two vertex indices; indexable as int[2].
struct MeshLine {
  int v0 = 0, v1 = 0;

  MeshLine() = default;
  MeshLine(int a, int b) : v0(a), v1(b) {}

  void set(int a, int b) {
    v0 = a;
    v1 = b;
  }
  int& operator[](int i) { return (&v0)[i]; }
  int operator[](int i) const { return (&v0)[i]; }
};

// Equal sizes mean no padding, so component k of record i sits at 3 * i + k: the y of vertex 2 is
// float 7.
static_assert(sizeof(MeshVertex) == 3 * sizeof(float), "positions are flat xyz triples");
static_assert(sizeof(MeshNormal) == 3 * sizeof(float), "normals are flat xyz triples");
static_assert(sizeof(MeshUV) == 2 * sizeof(float), "UVs are flat pairs");
static_assert(sizeof(MeshColour) == 4 * sizeof(float), "colours are flat quadruples");
static_assert(sizeof(MeshTriangle) == 3 * sizeof(int), "triangles are flat index triples");
static_assert(sizeof(MeshLine) == 2 * sizeof(int), "lines are flat index pairs");

} // namespace zoGeom
