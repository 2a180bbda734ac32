// Faults that only some machines give, put into a program run with LD_PRELOAD naming this
// library; each is off unless its variable is set:
//   FAULT_MMAP_LIMIT=BYTES   a mapping larger than BYTES is refused (ENOMEM), as under a
//                            limit of address space that the sanitizer's own reservations
//                            would not survive
//   FAULT_RENAME_ONTO=NAME   a rename onto a file of that own name fails with EBUSY, as onto
//                            a file bind-mounted over another
#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

template <class F>
F next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

void* mmap(void* addr, size_t length, int prot, int flags, int fd, off_t offset) {
  // Read at each call: a sanitizer's runtime maps memory before the environment is there.
  const char* limit = std::getenv("FAULT_MMAP_LIMIT");
  if (limit && length > std::strtoull(limit, nullptr, 10)) {
    errno = ENOMEM;
    return MAP_FAILED;
  }
  static auto real = next<void* (*)(void*, size_t, int, int, int, off_t)>("mmap");
  return real(addr, length, prot, flags, fd, offset);
}

int rename(const char* from, const char* to) {
  const char* onto = std::getenv("FAULT_RENAME_ONTO");
  const char* own = std::strrchr(to, '/');
  if (onto && std::strcmp(own ? own + 1 : to, onto) == 0) {
    errno = EBUSY;
    return -1;
  }
  static auto real = next<int (*)(const char*, const char*)>("rename");
  return real(from, to);
}
}
