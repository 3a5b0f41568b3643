// States kept for the computing threads of one call, such as their caches or their buffers.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace insol {

// States kept for the computing threads of one call, each leased by one part at a time and
// made when none is free: as many as threads run at once.
template <typename State>
class StatePool {
 public:
  using Make = std::function<std::unique_ptr<State>()>;
  explicit StatePool(Make make) : make_(std::move(make)) {}

  // A state for one part; given back when the lease ends (dropped when its part failed).
  class Lease {
   public:
    Lease(StatePool& pool, std::unique_ptr<State> state) : pool_(pool), state_(std::move(state)) {}
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease() {
      if (std::uncaught_exceptions() > 0) return;
      const std::lock_guard<std::mutex> lock(pool_.mutex_);
      pool_.free_.push_back(std::move(state_));
    }
    State& operator*() const { return *state_; }
    State* operator->() const { return state_.get(); }

   private:
    StatePool& pool_;
    std::unique_ptr<State> state_;
  };

  Lease lease() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (!free_.empty()) {
        std::unique_ptr<State> state = std::move(free_.back());
        free_.pop_back();
        return Lease(*this, std::move(state));
      }
    }
    return Lease(*this, make_());
  }

 private:
  Make make_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<State>> free_;
};

}  // namespace insol
