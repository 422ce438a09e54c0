// Allocations that fail on threads the real binary starts, loaded into it with LD_PRELOAD
// (a library of its own: it replaces malloc, which AddressSanitizer's runtime must own in the
// other fault tests). Set by an environment variable, read once at load:
//
//   GAPWARDEN_FAULT_ALLOCATION_THREAD=N  every allocation of the Nth thread the binary starts,
//                                        and of each one it starts after it, fails (N >= 1;
//                                        the main thread's never do)
//
// malloc and its relatives fail as the system's do when memory runs out: they return null,
// and operator new throws std::bad_alloc.
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* memory);
}

namespace {

long failFrom = -1;  // the number of the first failing thread; -1: none
std::atomic<long> threadsStarted{0};
// Initial-exec: a thread's first look at it must not allocate.
__attribute__((tls_model("initial-exec"))) thread_local bool failing = false;

__attribute__((constructor)) void readSettings() {
  const char* text = std::getenv("GAPWARDEN_FAULT_ALLOCATION_THREAD");
  if (text != nullptr && *text != '\0') failFrom = std::atol(text);
}

struct Start {
  void* (*routine)(void*);
  void* argument;
  bool fails;
};

void* startThread(void* given) {
  const Start start = *static_cast<Start*>(given);
  __libc_free(given);
  failing = start.fails;
  return start.routine(start.argument);
}

bool fails() {
  if (!failing) return false;
  errno = ENOMEM;
  return true;
}

}  // namespace

extern "C" {

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                   void* argument) {
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const auto real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  if (failFrom < 1) return real(thread, attributes, routine, argument);
  auto* start = static_cast<Start*>(__libc_malloc(sizeof(Start)));
  if (start == nullptr) return EAGAIN;
  *start = {routine, argument, ++threadsStarted >= failFrom};
  const int result = real(thread, attributes, startThread, start);
  if (result != 0) __libc_free(start);
  return result;
}

void* malloc(std::size_t size) { return fails() ? nullptr : __libc_malloc(size); }

void* calloc(std::size_t count, std::size_t size) {
  return fails() ? nullptr : __libc_calloc(count, size);
}

void* realloc(void* memory, std::size_t size) {
  return fails() ? nullptr : __libc_realloc(memory, size);
}

void* memalign(std::size_t alignment, std::size_t size) {
  return fails() ? nullptr : __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
  return memalign(alignment, size);
}

int posix_memalign(void** memory, std::size_t alignment, std::size_t size) {
  if (fails()) return ENOMEM;
  *memory = __libc_memalign(alignment, size);
  return *memory == nullptr ? ENOMEM : 0;
}

}  // extern "C"
