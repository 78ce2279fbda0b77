// Memory the program has freed, handed back to the system.
#pragma once

namespace platform {

// The allocator keeps freed memory for reuse, and memory freed below memory still in use
// stays with the process for good. Gives back every whole page that is free: worth it
// after much was freed at once (a start-up's scratch, a cache dropped), as it takes a
// walk over the free memory.
void ReturnFreeMemory();

}  // namespace platform
