#include "Base/zo/zo.h"

// Grows with the library: it must keep compiling and linking against the installed package.
int main() {
  zo::vector<int> v{1, 2, 3};
  return v.size() == 3 ? 0 : 1;
}
