/*
 * Resets an index permutation to the identity.
 */
#include "Base/zoUtil/zoUtilSort.h"

namespace zoUtil {

void Ordering::resize(int n) {
  m_index.resize(std::size_t(n > 0 ? n : 0));
  // Starts at 0 because kept entries may be permuted.
  for (std::size_t i = 0; i < m_index.size(); ++i)
    m_index[i] = int(i);
}

} // namespace zoUtil
