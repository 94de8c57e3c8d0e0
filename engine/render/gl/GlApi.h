#pragma once
// The GL functions and names the renderer uses: through libepoxy on the desktop, straight from
// the browser's WebGL 2 (the same OpenGL ES 3.0 subset) in the browser build.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
