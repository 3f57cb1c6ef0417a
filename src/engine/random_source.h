#pragma once
// The program's one source of random numbers: the displacement of click ranges and the
// random word both draw from it. It starts from the clock; tests seed it to get the same
// numbers on every run.
#include <cstdint>
#include <mutex>
#include <random>

namespace kestrix {

class TScanThread;

class RandomSource {
 public:
  RandomSource();
  void Seed(uint64_t seed);
  // A whole number from 0 to n - 1; 0 when n is below 2.
  int64_t Below(int64_t n);

 private:
  std::mutex mutex_;
  std::mt19937_64 generator_;
};

// The source of the runner's environment (RunnerEnvironment::random), or the program's
// own when the environment names none.
RandomSource& RandomOf(TScanThread& runner);

}  // namespace kestrix
