/*
 * Hands the C run-time heap's unused memory back to Windows.
 */
#include "platform/free_memory.h"

#include <malloc.h>

namespace platform {

void ReturnFreeMemory() { _heapmin(); }

}  // namespace platform
