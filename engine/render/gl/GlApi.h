#pragma once
// The GL functions and names the renderer uses: through libepoxy on the desktop, straight from
// the browser's WebGL 2 (the same OpenGL ES 3.0 subset, with its extensions) in the browser build.
#ifdef __EMSCRIPTEN__
// gl3.h first: the extension header uses its types (a blank line keeps the include sorter off).
#include <GLES3/gl3.h>

#include <GLES2/gl2ext.h>

#include <cstring>
#else
#include <epoxy/gl.h>
#endif

namespace sl {

// Whether the current context offers the extension ("GL_EXT_texture_filter_anisotropic").
inline bool HasGlExtension(const char* name) {
#ifdef __EMSCRIPTEN__
    // The browser's extensions, each enabled when the context was made.
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const char* e =
            reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (e && std::strcmp(e, name) == 0)
            return true;
    }
    return false;
#else
    return epoxy_has_gl_extension(name);
#endif
}

}  // namespace sl
