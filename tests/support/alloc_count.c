#include "alloc_count.h"

#include <stddef.h>

static long allocations;

long allocationCount(void) { return allocations; }

// The linker sends every call of malloc, calloc and realloc here (--wrap), and __real_* to libc.
void* __real_malloc(size_t);
void* __real_calloc(size_t, size_t);
void* __real_realloc(void*, size_t);

void* __wrap_malloc(size_t n) {
    ++allocations;
    return __real_malloc(n);
}
void* __wrap_calloc(size_t n, size_t size) {
    ++allocations;
    return __real_calloc(n, size);
}
void* __wrap_realloc(void* p, size_t n) {
    ++allocations;
    return __real_realloc(p, n);
}
