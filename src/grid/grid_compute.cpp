#include "grid/grid_compute.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

#include "astro/orbital_elements.hpp"
#include "common/constants.hpp"
#include "solar/date_longitude.hpp"

namespace insol::grid {

std::vector<LatitudeCircle> latitudeCircles(const std::vector<double>& latitudes) {
  std::vector<LatitudeCircle> circles;
  circles.reserve(latitudes.size());
  for (const double PHI : latitudes)
    circles.push_back(latitudeCircle(PHI, degreesToRadians));
  return circles;
}

void computeSlab(const CoefficientTables& tables, const GridRequest& request,
                 const std::vector<LatitudeCircle>& latitudes, std::size_t index, EpochSlab& slab) {
  slab.index = index;
  slab.epochKyr = request.epochs.at(index);
  const double epochYears = 1000.0 * static_cast<double>(slab.epochKyr);
  slab.orbit = computeOrbitalElements(tables, epochYears);
  if (request.elements) return;

  const std::size_t columns = request.columns();
  const double solarConstantOverPi = request.solarConstant / pi;
  slab.trueLongitudes.resize(columns);
  slab.insolation.resize(latitudes.size() * columns);
  slab.dayLength.resize(latitudes.size() * columns);
  for (std::size_t column = 0; column < columns; ++column) {
    const double TLS =
        request.byDate() ? trueLongitudeFromDate(request.dates[column].month,
                                                 request.dates[column].day, slab.orbit.eccentricity,
                                                 slab.orbit.perihelionPlus180, degreesToRadians)
                         : request.longitudes[column];
    slab.trueLongitudes[column] = TLS;
    const SunPosition sun =
        sunPosition(slab.orbit.eccentricity, slab.orbit.perihelionPlus180, slab.orbit.sinObliquity,
                    TLS, degreesToRadians, solarConstantOverPi);
    slab.days.resize(latitudes.size());
    dailyInsolationRow(sun, latitudes, pi, angleTolerance, slab.days);
    for (std::size_t row = 0; row < latitudes.size(); ++row) {
      slab.insolation[row * columns + column] = slab.days[row].insolation;
      slab.dayLength[row * columns + column] = slab.days[row].dayLength;
    }
  }
}

namespace {

// Slabs in flight: a ring of slots, each holding the slab of one epoch from its computation to
// its consumption. Epochs are claimed with one atomic counter; each slot's state says which epoch
// it holds, so a computing thread waits only when the ring is full and the consumer only for the
// slab it needs next, without a lock shared by all.
class SlabRing {
 public:
  SlabRing(std::size_t slots, std::size_t total) : slabs_(slots), states_(slots), total_(total) {}

  // The next epoch to compute, once its slot is free; false when there is none or work stopped.
  bool claim(std::size_t& index) {
    index = next_.fetch_add(1, std::memory_order_relaxed);
    if (index >= total_) return false;
    for (std::size_t done = consumed_.load(std::memory_order_acquire);
         done + slabs_.size() <= index; done = consumed_.load(std::memory_order_acquire)) {
      if (stopped_.load(std::memory_order_acquire)) return false;
      consumed_.wait(done, std::memory_order_acquire);
    }
    return !stopped_.load(std::memory_order_acquire);
  }

  EpochSlab& slot(std::size_t index) { return slabs_[index % slabs_.size()]; }

  void publish(std::size_t index) {
    std::atomic<std::size_t>& state = states_[index % slabs_.size()];
    state.store(index + 1, std::memory_order_release);
    state.notify_one();
  }

  // Waits for the slab of `index`; false if the work was stopped.
  bool await(std::size_t index) {
    std::atomic<std::size_t>& state = states_[index % slabs_.size()];
    for (std::size_t held = state.load(std::memory_order_acquire); held != index + 1;
         held = state.load(std::memory_order_acquire)) {
      if (held == stoppedState) return false;
      state.wait(held, std::memory_order_acquire);
    }
    return true;
  }

  void release(std::size_t index) {
    consumed_.store(index + 1, std::memory_order_release);
    consumed_.notify_all();
  }

  void stop(std::exception_ptr failure) {
    {
      std::lock_guard lock(failureMutex_);
      if (!failure_) failure_ = failure;
    }
    stopped_.store(true, std::memory_order_release);
    consumed_.store(stoppedConsumed, std::memory_order_release);
    consumed_.notify_all();
    for (std::atomic<std::size_t>& state : states_) {
      state.store(stoppedState, std::memory_order_release);
      state.notify_all();
    }
  }

  std::exception_ptr failure() {
    std::lock_guard lock(failureMutex_);
    return failure_;
  }

 private:
  static constexpr std::size_t stoppedState = ~std::size_t{0};
  static constexpr std::size_t stoppedConsumed = ~std::size_t{0} / 2;

  std::vector<EpochSlab> slabs_;
  std::vector<std::atomic<std::size_t>> states_;  // epoch + 1 held by the slot, 0 for none
  std::size_t total_;
  std::atomic<std::size_t> next_{0};
  std::atomic<std::size_t> consumed_{0};
  std::atomic<bool> stopped_{false};
  std::mutex failureMutex_;
  std::exception_ptr failure_;
};

}  // namespace

void computeGrid(const CoefficientTables& tables, const GridRequest& request,
                 const std::function<void(EpochSlab&)>& prepare,
                 const std::function<void(const EpochSlab&)>& consume) {
  const std::vector<LatitudeCircle> latitudes = latitudeCircles(request.latitudes);
  const auto total = static_cast<std::size_t>(request.epochs.count);
  const unsigned threads = std::max(1u, request.threads);
  // Slabs in flight: a few per thread, and as many more as about 16 MB allow (at some 100 bytes a
  // point, numbers and their text), so that computing goes on while the writer stores a block.
  const std::size_t points = std::max<std::size_t>(1, request.latitudes.size() * request.columns());
  const std::size_t slots =
      std::max<std::size_t>(4 * static_cast<std::size_t>(threads),
                            std::min<std::size_t>(256, (std::size_t{16} << 20) / (points * 100)));
  SlabRing ring(slots, total);
  auto work = [&] {
    try {
      std::size_t index = 0;
      while (ring.claim(index)) {
        EpochSlab& slab = ring.slot(index);
        computeSlab(tables, request, latitudes, index, slab);
        prepare(slab);
        ring.publish(index);
      }
    } catch (...) {
      ring.stop(std::current_exception());
    }
  };
  std::vector<std::thread> workers;
  for (unsigned i = 0; i < threads; ++i)
    workers.emplace_back(work);
  try {
    for (std::size_t index = 0; index < total; ++index) {
      if (!ring.await(index)) break;
      consume(ring.slot(index));
      ring.release(index);
    }
  } catch (...) {
    ring.stop(std::current_exception());
  }
  ring.stop(nullptr);
  for (std::thread& worker : workers)
    worker.join();
  if (const std::exception_ptr failure = ring.failure()) std::rethrow_exception(failure);
}

}  // namespace insol::grid
