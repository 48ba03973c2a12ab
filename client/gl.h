/*
 * Names a set of OpenGL functions once, in a single list macro, and builds the rest from that
 * list. The header expands it into extern declarations, and the source file expands the same list
 * again to define the pointers and to look them up. A context must be current before load() runs,
 * and load() must succeed before a call goes through one of the pointers, since they start out
 * null. From within namespace client, callers then write gl::Clear(...) where plain OpenGL code
 * has glClear(...).
 */
#pragma once
// The OpenGL entry points the client uses, loaded through SDL once a context
// exists. Only what OpenGL 3.3 core and OpenGL ES 3.0 share is listed, so the
// renderer ports to phones unchanged.
#include <GL/glcorearb.h>

#include <string>

// Each entry pairs a pointer type from glcorearb.h with the function's name less its "gl" prefix,
// which load() puts back for the lookup. X(PFNGLCLEARPROC, Clear), for example, gives the
// declaration "extern PFNGLCLEARPROC Clear;", a definition that starts at nullptr, and a lookup of
// "glClear". A new function needs one line here and nothing else, but type and name must belong
// together: the lookup casts its result to whatever type stands here, and no compiler check
// catches a wrong pair. Every line but the last ends in a backslash, and nothing may follow it.
#define MA_GL_FUNCTIONS(X)                                          \
  X(PFNGLGETERRORPROC, GetError)                                    \
  X(PFNGLGETSTRINGPROC, GetString)                                  \
  X(PFNGLGETINTEGERVPROC, GetIntegerv)                              \
  X(PFNGLVIEWPORTPROC, Viewport)                                    \
  X(PFNGLCLEARCOLORPROC, ClearColor)                                \
  X(PFNGLCLEARPROC, Clear)                                          \
  X(PFNGLENABLEPROC, Enable)                                        \
  X(PFNGLDISABLEPROC, Disable)                                      \
  X(PFNGLBLENDFUNCPROC, BlendFunc)                                  \
  X(PFNGLDEPTHFUNCPROC, DepthFunc)                                  \
  X(PFNGLDEPTHMASKPROC, DepthMask)                                  \
  X(PFNGLREADPIXELSPROC, ReadPixels)                                \
  X(PFNGLPIXELSTOREIPROC, PixelStorei)                              \
  X(PFNGLREADBUFFERPROC, ReadBuffer)                                \
  X(PFNGLFINISHPROC, Finish)                                        \
  X(PFNGLGENTEXTURESPROC, GenTextures)                              \
  X(PFNGLDELETETEXTURESPROC, DeleteTextures)                        \
  X(PFNGLBINDTEXTUREPROC, BindTexture)                              \
  X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                \
  X(PFNGLTEXPARAMETERIPROC, TexParameteri)                          \
  X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                          \
  X(PFNGLGENBUFFERSPROC, GenBuffers)                                \
  X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                          \
  X(PFNGLBINDBUFFERPROC, BindBuffer)                                \
  X(PFNGLBUFFERDATAPROC, BufferData)                                \
  X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                      \
  X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                \
  X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                      \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)      \
  X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)              \
  X(PFNGLDRAWARRAYSPROC, DrawArrays)                                \
  X(PFNGLCREATESHADERPROC, CreateShader)                            \
  X(PFNGLDELETESHADERPROC, DeleteShader)                            \
  X(PFNGLSHADERSOURCEPROC, ShaderSource)                            \
  X(PFNGLCOMPILESHADERPROC, CompileShader)                          \
  X(PFNGLGETSHADERIVPROC, GetShaderiv)                              \
  X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                    \
  X(PFNGLCREATEPROGRAMPROC, CreateProgram)                          \
  X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                          \
  X(PFNGLATTACHSHADERPROC, AttachShader)                            \
  X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                \
  X(PFNGLLINKPROGRAMPROC, LinkProgram)                              \
  X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                            \
  X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                  \
  X(PFNGLUSEPROGRAMPROC, UseProgram)                                \
  X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                \
  X(PFNGLUNIFORM1IPROC, Uniform1i)                                  \
  X(PFNGLUNIFORM1FPROC, Uniform1f)                                  \
  X(PFNGLUNIFORM2FPROC, Uniform2f)                                  \
  X(PFNGLUNIFORM3FPROC, Uniform3f)                                  \
  X(PFNGLUNIFORM4FPROC, Uniform4f)                                  \
  X(PFNGLUNIFORMMATRIX3FVPROC, UniformMatrix3fv)                    \
  X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                    \
  X(PFNGLUNIFORM3FVPROC, Uniform3fv)                                \
  X(PFNGLUNIFORM4FVPROC, Uniform4fv)                                \
  X(PFNGLDRAWARRAYSINSTANCEDPROC, DrawArraysInstanced)              \
  X(PFNGLDRAWELEMENTSINSTANCEDPROC, DrawElementsInstanced)          \
  X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor)              \
  X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                      \
  X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                \
  X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                      \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)            \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)        \
  X(PFNGLDRAWBUFFERSPROC, DrawBuffers)                              \
  X(PFNGLPOLYGONOFFSETPROC, PolygonOffset)                          \
  X(PFNGLSCISSORPROC, Scissor)                                      \
  X(PFNGLCOLORMASKPROC, ColorMask)                                  \
  X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap)                        \
  X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                    \
  X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)              \
  X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                    \
  X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)              \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)      \
  X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                      \
  X(PFNGLFLUSHPROC, Flush)                                          \
  X(PFNGLCULLFACEPROC, CullFace)                                    \
  X(PFNGLFRONTFACEPROC, FrontFace)                                  \
  X(PFNGLGENQUERIESPROC, GenQueries)                                \
  X(PFNGLDELETEQUERIESPROC, DeleteQueries)                          \
  X(PFNGLBEGINQUERYPROC, BeginQuery)                                \
  X(PFNGLENDQUERYPROC, EndQuery)                                    \
  X(PFNGLGETQUERYOBJECTUIVPROC, GetQueryObjectuiv)

namespace client::gl {

// Only declares: a header included in several source files must not define the pointers, or the
// linker would see them more than once. The macro brings its own semicolon, as the list puts
// nothing between its entries, and it is undefined right after use so that the helper name does
// not reach the files that include this one.
#define MA_GL_DECLARE(type, name) extern type name;
MA_GL_FUNCTIONS(MA_GL_DECLARE)
#undef MA_GL_DECLARE

// Loads every entry point from the current context; false with `missing` set
// to the first one that is absent.
bool load(std::string& missing);
// True once a load() has got through the whole list; before that, or after only a failed load(),
// it is false. Nothing sets it back, so it tells that the pointers were filled once and not that a
// context is still current.
bool loaded();

}  // namespace client::gl
