#pragma once
// One object of T for each thread that asks for it, made on the thread's first use and
// destroyed when that thread ends. Caches kept per thread use this in place of a
// thread_local object with a destructor: the MinGW runtime frees a thread's thread_local
// storage before it runs the destructors of the objects in it, so such a destructor
// works on freed memory and now and then crashes the thread's end. Here the object lives
// on the heap and a thread key of its own destroys it.
// Meant for objects of static storage duration: the key is never given back.
#include <pthread.h>

#include <stdexcept>

namespace kestrix {

template <typename T>
class PerThread {
 public:
  PerThread() {
    if (pthread_key_create(&key_, &Destroy) != 0) throw std::runtime_error("no thread key left");
  }
  PerThread(const PerThread&) = delete;
  PerThread& operator=(const PerThread&) = delete;

  T& Get() {
    if (void* object = pthread_getspecific(key_)) return *static_cast<T*>(object);
    T* made = new T();
    pthread_setspecific(key_, made);
    return *made;
  }

 private:
  static void Destroy(void* object) { delete static_cast<T*>(object); }

  pthread_key_t key_{};
};

}  // namespace kestrix
