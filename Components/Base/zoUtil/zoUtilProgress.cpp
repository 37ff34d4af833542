// Progress tree: each object maps its whole range [0, 1] into a slice of its parent's, so a
// report walks up to the root. One lock serves every object: reports are rare (a few per
// thousand items) and a whole walk up the tree then stays consistent.

#include "Base/zoUtil/zoUtilProgress.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace zoUtil {

namespace {

std::mutex& progressMutex() {
  static std::mutex m;
  return m;
}

// NaN and negative count as 0.
double clampShare(double share) { return share > 0.0 ? std::min(share, 1.0) : 0.0; }

} // namespace

Progress::Progress() = default;
Progress::~Progress() = default;

void Progress::report(double whole) {
  // Caller holds the lock.
  for (Progress* p = this;;) {
    p->m_value = whole;
    Progress* parent = p->m_parent.load(std::memory_order_acquire);
    if (!parent)
      return;
    whole = p->m_lo + whole * (p->m_hi - p->m_lo);
    p = parent;
  }
}

void Progress::set(double fraction) {
  if (!std::isfinite(fraction))
    return;
  fraction = std::min(1.0, std::max(0.0, fraction));
  std::lock_guard<std::mutex> lock(progressMutex());
  report(m_phaseLo + fraction * (m_phaseHi - m_phaseLo));
}

void Progress::subPhase(double share, Progress& child) {
  if (&child == this) {
    subPhase(share);
    return;
  }
  std::lock_guard<std::mutex> lock(progressMutex());
  // Binding an ancestor as a child would make the tree a cycle.
  for (Progress* p = m_parent.load(std::memory_order_acquire); p;
       p = p->m_parent.load(std::memory_order_acquire)) {
    if (p == &child)
      return;
  }
  double lo = m_next, hi = std::min(1.0, lo + clampShare(share));
  m_next = hi;
  child.m_lo = lo;
  child.m_hi = hi;
  child.m_phaseLo = 0.0;
  child.m_phaseHi = 1.0;
  child.m_next = 0.0;
  child.m_value = 0.0;
  child.m_parent.store(this, std::memory_order_release);
  report(lo);
}

void Progress::subPhase(double share) {
  std::lock_guard<std::mutex> lock(progressMutex());
  m_phaseLo = m_next;
  m_phaseHi = std::min(1.0, m_next + clampShare(share));
  m_next = m_phaseHi;
  report(m_phaseLo);
}

void Progress::setCaption(char const* text) {
  std::lock_guard<std::mutex> lock(progressMutex());
  for (Progress* p = this; p; p = p->m_parent.load(std::memory_order_acquire))
    p->m_caption = text ? text : "";
}

bool Progress::cancelled() const {
  for (Progress const* p = this; p; p = p->m_parent.load(std::memory_order_acquire)) {
    if (p->m_cancelled.load(std::memory_order_acquire))
      return true;
  }
  return false;
}

void Progress::cancel() { m_cancelled.store(true, std::memory_order_release); }

double Progress::value() const {
  std::lock_guard<std::mutex> lock(progressMutex());
  return m_value;
}

std::string Progress::caption() const {
  std::lock_guard<std::mutex> lock(progressMutex());
  return m_caption;
}

} // namespace zoUtil
