// Counts the heap calls of a whole executable: whoever links the trov_alloc_count target has
// malloc, calloc and realloc wrapped at link time, so a test or benchmark can tell whether code
// under it allocated.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// malloc, calloc and realloc calls since the program started.
long allocationCount(void);

#ifdef __cplusplus
}
#endif
