#pragma once

// Where the renderer's sources get GL from: the desktop build loads OpenGL 3.3 core through epoxy, the web build
// calls WebGL 2 (OpenGL ES 3.0) directly. The renderer keeps to the calls both have.

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
