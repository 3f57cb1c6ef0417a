/*
 * Draws and reseeding take the same lock, so runners on different threads can share one generator.
 */
#include "engine/random_source.h"

#include <chrono>

#include "engine/runner.h"

namespace kestrix {

RandomSource::RandomSource()
    : generator_(
          static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())) {}

void RandomSource::Seed(uint64_t seed) {
  std::lock_guard lock(mutex_);
  generator_.seed(seed);
}

int64_t RandomSource::Below(int64_t n) {
  // Leaves before drawing, so the seeded sequence does not advance, and keeps zero out of the
  // modulo.
  if (n < 2) return 0;
  std::lock_guard lock(mutex_);
  return static_cast<int64_t>(generator_() % static_cast<uint64_t>(n));
}

RandomSource& RandomOf(TScanThread& runner) {
  // Constructed once, on the first call, even when several threads arrive together.
  static RandomSource program;
  RandomSource* chosen = runner.env().random;
  return chosen ? *chosen : program;
}

}  // namespace kestrix
