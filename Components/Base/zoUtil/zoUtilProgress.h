#pragma once

#include <atomic>
#include <string>

#include "Base/zo/zoBaseExport.h"

namespace zoUtil {

// Progress and cancellation of a long operation. The host keeps the root object and reads
// value() and caption(); an operation reports fractions into it and hands sub-phases to the
// steps it calls. Every member may be called from any thread.
// A parent must outlive every use of a child bound to it by subPhase.
class ZO_BASE_API Progress {
public:
  Progress();
  ~Progress();
  Progress(Progress const&) = delete;
  Progress& operator=(Progress const&) = delete;

  // Reports a fraction of this object's range (of its current phase after a one-argument
  // subPhase). Clamped to [0, 1]; NaN and infinities are ignored.
  void set(double fraction);

  // Binds child to the next share of this object's range and advances past it; the child's
  // set(f) then reports start + f * share here. A child may be rebound for successive phases.
  // Shares are fractions of the whole range; what runs past its end is clipped, and a NaN or
  // negative share counts as 0. This object's value moves to the start of the new phase.
  // Passing this object itself acts as subPhase(share); passing an ancestor does nothing.
  void subPhase(double share, Progress& child);
  // Makes the next share of this object's range its own current phase, so that set(f)
  // reports into it. Both forms draw from one cursor over the whole range.
  void subPhase(double share);

  // The caption shows here and in every ancestor, so the host sees it on the root.
  // nullptr clears it.
  void setCaption(char const* text);

  // True when this object or any ancestor was cancelled.
  bool cancelled() const;

  // Host side: asks the operation to stop at its next check. There is no way back.
  void cancel();
  // This object's fraction of its whole range, in [0, 1].
  double value() const;
  std::string caption() const;

private:
  void report(double whole);

  std::atomic<Progress*> m_parent{nullptr};
  std::atomic<bool> m_cancelled{false};
  // The rest is guarded by one lock shared by all progress objects (updates are rare).
  double m_value = 0.0; // fraction of the whole range
  double m_lo = 0.0;    // this object's whole range inside the parent's whole range
  double m_hi = 1.0;
  double m_phaseLo = 0.0; // current phase inside the whole range
  double m_phaseHi = 1.0;
  double m_next = 0.0; // where the next sub-phase starts, in the whole range
  std::string m_caption;
};

} // namespace zoUtil
