#include "tools/grid/write_queue.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "io/errors.hpp"
#include "support/sandbox.hpp"

namespace insol::grid {
namespace {

// The byte that belongs at `offset` of the file written below.
char byteAt(std::size_t offset) {
  return static_cast<char>('a' + (offset * 7 + offset / 4096) % 26);
}

// Every byte in its place once the queue is finished, from 15 threads that start together:
// writes of one byte to more than the queue holds, so that threads queue and wait for room, each
// thread's from its last to its first; a queue whose writer made its first write only (and one
// that finished without the writes still queued) showed the fault.
TEST(WriteQueue, EveryByteOfManyThreadsLandsInItsPlace) {
  const testing::Sandbox sandbox;
  const std::string path = (sandbox.work() / "queued.bin").string();
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(descriptor, 0);
  constexpr std::size_t threads = 15;
  std::vector<std::size_t> sizes = {1, 4096, WriteQueue::queueBytes + 3};
  sizes.insert(sizes.end(), 24, 65537);
  std::size_t stride = 0;
  for (const std::size_t size : sizes)
    stride += size;
  std::vector<char> bytes(stride * threads);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = byteAt(i);
  {
    WriteQueue queue(descriptor, "queued.bin");
    std::latch start(threads);
    std::vector<std::thread> writers;
    for (std::size_t t = 0; t < threads; ++t) {
      writers.emplace_back([&, t] {
        start.arrive_and_wait();
        // Each thread's writes from the last to the first, so that no two follow each other.
        std::size_t end = (t + 1) * stride;
        for (std::size_t k = sizes.size(); k-- > 0;) {
          end -= sizes[k];
          queue.write(bytes.data() + end, sizes[k], end);
        }
      });
    }
    for (std::thread& writer : writers)
      writer.join();
    queue.finish();
  }
  ASSERT_EQ(0, ::close(descriptor));
  EXPECT_TRUE(testing::Sandbox::readPath(path) == std::string(bytes.begin(), bytes.end()));
}

// A failed write is reported once the queue is finished, with the system's cause, and so is
// every write after it.
TEST(WriteQueue, AFailureIsReportedAndEveryWriteAfterIt) {
  const int descriptor = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(descriptor, 0);
  const std::string bytes(100, 'x');
  const std::string said = "cannot write full.nc: No space left on device";
  {
    WriteQueue queue(descriptor, "full.nc");
    queue.write(bytes.data(), bytes.size(), 0);
    try {
      queue.finish();
      ADD_FAILURE() << "the failed write was not reported";
    } catch (const OutputError& error) {
      EXPECT_EQ(said, error.what());
    }
    try {
      queue.write(bytes.data(), bytes.size(), 0);
      ADD_FAILURE() << "a write after the failure was taken";
    } catch (const OutputError& error) {
      EXPECT_EQ(said, error.what());
    }
  }
  ::close(descriptor);
}

}  // namespace
}  // namespace insol::grid
