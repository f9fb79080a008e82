#pragma once
// GLSL programs of the window renderer (OpenGL 3.3 core).
#include <epoxy/gl.h>

#include <string>

namespace hf::gl {

// A linked program; 0 and one log line when compiling fails.
GLuint buildProgram(const char* name, const std::string& vertex, const std::string& fragment);

// Sources, each compiled with a few #defines in front.
extern const char* const kSceneVertex;
extern const char* const kSceneFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kBillboardVertex;
extern const char* const kBillboardFragment;
extern const char* const kUpscaleVertex;
extern const char* const kUpscaleFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;
// The interface's plain colours: the vertex colour alone, no texture read (most of a panel's pixels).
extern const char* const kUiPlainFragment;

}  // namespace hf::gl
