// Linux stand-in for the WGL probe: asks EGL, loaded at run time so that a
// machine without it still starts, for a 3.3 core-profile context.
#include "platform/gl_probe.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <dlfcn.h>

namespace kvn {

namespace {
struct Egl {
    PFNEGLGETDISPLAYPROC getDisplay = nullptr;
    PFNEGLINITIALIZEPROC initialize = nullptr;
    PFNEGLBINDAPIPROC bindApi = nullptr;
    PFNEGLCHOOSECONFIGPROC chooseConfig = nullptr;
    PFNEGLCREATECONTEXTPROC createContext = nullptr;
    PFNEGLDESTROYCONTEXTPROC destroyContext = nullptr;

    bool load()
    {
        // Kept loaded: unloading a GL driver stack mid-process is not safe.
        void* lib = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            return false;
        getDisplay = reinterpret_cast<PFNEGLGETDISPLAYPROC>(dlsym(lib, "eglGetDisplay"));
        initialize = reinterpret_cast<PFNEGLINITIALIZEPROC>(dlsym(lib, "eglInitialize"));
        bindApi = reinterpret_cast<PFNEGLBINDAPIPROC>(dlsym(lib, "eglBindAPI"));
        chooseConfig = reinterpret_cast<PFNEGLCHOOSECONFIGPROC>(dlsym(lib, "eglChooseConfig"));
        createContext = reinterpret_cast<PFNEGLCREATECONTEXTPROC>(dlsym(lib, "eglCreateContext"));
        destroyContext = reinterpret_cast<PFNEGLDESTROYCONTEXTPROC>(dlsym(lib, "eglDestroyContext"));
        return getDisplay && initialize && bindApi && chooseConfig && createContext && destroyContext;
    }
};

bool canCreateCoreContext(const Egl& egl, EGLDisplay display)
{
    if (!egl.bindApi(EGL_OPENGL_API))
        return false;
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8,
                                    EGL_BLUE_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!egl.chooseConfig(display, configAttribs, &config, 1, &count) || count < 1)
        return false;
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                     EGL_NONE};
    EGLContext context = egl.createContext(display, config, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT)
        return false;
    egl.destroyContext(display, context);
    return true;
}
}  // namespace

bool probeDesktopOpenGl()
{
    Egl egl;
    if (!egl.load())
        return false;
    EGLDisplay display = egl.getDisplay(EGL_DEFAULT_DISPLAY);
    if (display == EGL_NO_DISPLAY || !egl.initialize(display, nullptr, nullptr))
        return false;
    // The display stays initialised: terminating it unloads the driver, which
    // then leaks its one-time set-up, and the compositor loads it again soon.
    return canCreateCoreContext(egl, display);
}

}  // namespace kvn
