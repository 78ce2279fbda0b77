#include "fifo_files.h"

// Named pipes live in their own namespace on Windows, never in a folder.
bool MakeFifo(const std::filesystem::path&) { return false; }
