#pragma once
// OpenGL 3.3 core entry points, linked through the vendor-neutral libOpenGL
// (the same for a window's context and a headless EGL one).
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
