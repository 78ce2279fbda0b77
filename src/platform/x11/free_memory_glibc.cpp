/*
 * Asks glibc to return free heap memory to the system.
 */
#include <malloc.h>

#include "platform/free_memory.h"

namespace platform {

void ReturnFreeMemory() { malloc_trim(0); }

}  // namespace platform
