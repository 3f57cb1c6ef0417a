#pragma once
// The keys a runner holds down between a key-down command and its key-up: each one is a
// thread of the input layer that repeats the key until it is told to let go. The engine
// cannot see that layer, so the runner keeps them behind this interface and lets them go
// whenever it clears its state (a stop, an error stop, the end of the run) and when it
// is destroyed.
namespace kestrix {

class HeldKeys {
 public:
  virtual ~HeldKeys() = default;
  // Ends every holder, each delivering its key-up before its thread ends, and frees
  // them. Called on the runner's thread, or after it has ended.
  virtual void ReleaseAll() = 0;
};

}  // namespace kestrix
