// Counts the heap calls of the code linked into an executable: whoever links the trov_alloc_count
// target has its own calls of malloc, calloc and realloc wrapped at link time, so a test or benchmark
// can tell whether code under it allocated. Calls made inside shared libraries (operator new's in
// libstdc++, strdup's in libc) are not wrapped and not counted.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Wrapped malloc, calloc and realloc calls since the program started.
long allocationCount(void);

#ifdef __cplusplus
}
#endif
