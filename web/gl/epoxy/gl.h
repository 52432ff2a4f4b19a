#pragma once
// The browser build's stand-in for the desktop's GL loader: WebGL 2 is OpenGL ES 3.0, whose
// entry points emscripten links directly, so the shared renderer compiles unchanged.
#include <GLES3/gl3.h>

inline bool epoxy_is_desktop_gl() { return false; }
