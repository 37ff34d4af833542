/*
 * Hands out one function-local static channel, constructed on the first call.
 */
#include "Geometry/defs/zoGeomDebug.h"

namespace zoGeom {

zoOS::DebugChannel& debugChannel() {
  static zoOS::DebugChannel channel("zoGeom");
  return channel;
}

} // namespace zoGeom
