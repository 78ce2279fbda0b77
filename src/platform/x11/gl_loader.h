// The GL names through libepoxy, which resolves them over GLX on first use.
#pragma once

#include <epoxy/gl.h>
