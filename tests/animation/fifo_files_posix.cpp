/*
 * Makes FIFOs through POSIX mkfifo.
 */
#include "fifo_files.h"

#include <sys/stat.h>

// False too if the path already exists.
bool MakeFifo(const std::filesystem::path& path) { return ::mkfifo(path.c_str(), 0600) == 0; }
