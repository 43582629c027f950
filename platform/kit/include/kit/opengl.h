// The OpenGL entry points and constants (libepoxy), for the files that call OpenGL themselves
// besides the kit's helpers.
#pragma once

#include <epoxy/gl.h>
