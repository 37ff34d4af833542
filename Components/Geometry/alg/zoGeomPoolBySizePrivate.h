#pragma once

#include "Base/zoUtil/zoUtilThreadPool.h"

namespace zoGeom {

// Loops over at most this many items stay on the caller's thread: a hand-off to the pool costs
// more than the work.
inline constexpr int kMaxSerialItems = 9999;

// The shared pool for more than kMaxSerialItems items, the single-threaded pool otherwise.
inline zoUtil::ThreadPool& poolBySize(int n) {
  return n > kMaxSerialItems ? zoUtil::ThreadPool::get()
                             : zoUtil::ThreadPool::getSingleThreadedPool();
}

} // namespace zoGeom
