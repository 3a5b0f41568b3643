/*
 * Counts writers in and out under the gate's mutex, so a Pass held across a write keeps its place.
 */
#include "tools/grid/write_gate.hpp"

namespace insol::grid {

WriteGate::Pass::Pass(WriteGate& gate) : gate_(gate) {
  std::unique_lock lock(gate_.mutex_);
  gate_.room_.wait(lock, [&] { return gate_.inside_ < writers; });
  ++gate_.inside_;
}

WriteGate::Pass::~Pass() {
  {
    const std::lock_guard lock(gate_.mutex_);
    --gate_.inside_;
  }
  gate_.room_.notify_one();
}

}  // namespace insol::grid
