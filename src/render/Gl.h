#pragma once
// The OpenGL entry points the renderer uses: loaded through libepoxy on the desktop, linked
// directly in the browser, where WebGL 2 is OpenGL ES 3.0.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
