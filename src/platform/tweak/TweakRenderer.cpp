/*
 * Paints ImGui's finished draw lists over the window with OpenGL. StartRenderer builds the shader
 * program, font texture and buffer and keeps their names in the shared s_renderer; it needs a
 * current GL context and an ImGui context. RenderBars flattens the draw lists into one buffer,
 * draws it and puts back the GL state it saved, and does nothing without a successful start.
 * StopRenderer frees the objects and resets the record.
 */
#include "platform/tweak/TweakInternal.h"

#include <cstring>
#include <vector>

// Must precede the header, which declares the GL functions themselves only when this is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <imgui.h>

#include "platform/gpu/GpuGl.h"

// The bars' triangles as one batch: every window's vertices and indices go up
// in one buffer write, and runs of commands that share a clip rectangle and a
// texture (the font atlas, for every bar) are one draw call. A software
// rasteriser pays for each draw and upload apart; the picture is the one the
// widget pass laid out, triangle for triangle, in the same order.
namespace Platform::Tweak
{
  namespace
  {
    // Where one run of commands draws: its scissor box in window pixels
    // (GL's rows count from the bottom) and its texture.
    struct Run
    {
      // Left, bottom, width and height, in the order glScissor takes them.
      GLint m_box[4] = {0, 0, 0, 0};
      GLuint m_texture = 0;
      // Counted in indices from the start of the frame's index array, not in bytes; the draw call
      // converts it.
      GLsizei m_first = 0;
      GLsizei m_count = 0;
    };

    // GL names are 0 and locations -1 while nothing is started, and RenderBars takes a zero
    // program as the sign to do nothing. The vectors keep their capacity between frames, so a
    // steady layout stops allocating.
    struct Renderer
    {
      GLuint m_program = 0;
      GLint m_projection = -1;
      GLint m_texture = -1;
      GLint m_position = -1, m_uv = -1, m_colour = -1;
      GLuint m_buffer = 0;
      GLuint m_vertexArray = 0;
      GLuint m_font = 0;
      // The frame's vertices then its indices, as they go up.
      std::vector<unsigned char> m_staging;
      std::vector<GLuint> m_indices;
      std::vector<Run> m_runs;
    };

    Renderer s_renderer;

    // Positions arrive in window pixels and the matrix maps them to clip space. The input and
    // uniform names must match the strings StartRenderer looks up.
    const char s_tweakVertexShader[] = R"(#version 330
uniform mat4 ProjMtx;
in vec2 Position;
in vec2 UV;
in vec4 Color;
out vec2 Frag_UV;
out vec4 Frag_Color;
void main()
{
    Frag_UV = UV;
    Frag_Color = Color;
    gl_Position = ProjMtx * vec4(Position.xy,0,1);
}
)";

    const char s_tweakPixelShader[] = R"(#version 330
uniform sampler2D Texture;
in vec2 Frag_UV;
in vec4 Frag_Color;
out vec4 Out_Color;
void main()
{
    Out_Color = Frag_Color * texture(Texture, Frag_UV.st);
}
)";

    // Compares the boxes after rounding to whole pixels, so clip rectangles that differ by a
    // fraction may still share a draw call.
    bool SamePlace(const Run &a, const Run &b)
    {
      return a.m_texture == b.m_texture && std::memcmp(a.m_box, b.m_box, sizeof(a.m_box)) == 0;
    }
  }

  // Returns false, with no program left behind, if a shader does not compile or the program does
  // not link; Init then carries on without drawing. The texture and buffers are made only after
  // that point, so a failure has nothing else to free.
  bool StartRenderer()
  {
    Renderer &r = s_renderer;
    // The length leaves out the terminating zero, which is not part of the shader source.
    GLuint vs = GpuInternal::CompileShader(GL_VERTEX_SHADER, s_tweakVertexShader, sizeof(s_tweakVertexShader) - 1);
    GLuint ps = GpuInternal::CompileShader(GL_FRAGMENT_SHADER, s_tweakPixelShader, sizeof(s_tweakPixelShader) - 1);
    if (vs && ps)
    {
      r.m_program = glCreateProgram();
      glAttachShader(r.m_program, vs);
      glAttachShader(r.m_program, ps);
      glLinkProgram(r.m_program);
      GLint linked = GL_FALSE;
      glGetProgramiv(r.m_program, GL_LINK_STATUS, &linked);
      if (!linked)
      {
        glDeleteProgram(r.m_program);
        r.m_program = 0;
      }
    }
    // The linked program keeps its compiled code, so the shader objects can go whether linking
    // worked or not.
    if (vs)
      glDeleteShader(vs);
    if (ps)
      glDeleteShader(ps);
    if (!r.m_program)
      return false;
    r.m_projection = glGetUniformLocation(r.m_program, "ProjMtx");
    r.m_texture = glGetUniformLocation(r.m_program, "Texture");
    r.m_position = glGetAttribLocation(r.m_program, "Position");
    r.m_uv = glGetAttribLocation(r.m_program, "UV");
    r.m_colour = glGetAttribLocation(r.m_program, "Color");

    // Init may run in the middle of other GL work, so the bindings changed below are noted and put
    // back. The index buffer binding belongs to the vertex array and needs no saving of its own.
    GLint lastTexture = 0, lastBuffer = 0, lastVertexArray = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &lastTexture);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &lastBuffer);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &lastVertexArray);

    // The font atlas, the one texture every bar draws with.
    ImGuiIO &io = ImGui::GetIO();
    unsigned char *pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    glGenTextures(1, &r.m_font);
    glBindTexture(GL_TEXTURE_2D, r.m_font);
    // There is a single mip level. GL's default minifying filter expects a full chain and would
    // leave the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // ImGui carries the texture name as an opaque pointer and hands it back with each draw
    // command, where RenderBars casts it to a number again.
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(r.m_font)));

    // One buffer holds a frame's vertices and, after them, its indices.
    glGenBuffers(1, &r.m_buffer);
    glGenVertexArrays(1, &r.m_vertexArray);
    // Bound before the buffers, because the vertex array records the index buffer and attribute
    // layout set while it is bound. RenderBars then needs only this one binding to get both.
    glBindVertexArray(r.m_vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, r.m_buffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r.m_buffer);
    glEnableVertexAttribArray(static_cast<GLuint>(r.m_position));
    glEnableVertexAttribArray(static_cast<GLuint>(r.m_uv));
    glEnableVertexAttribArray(static_cast<GLuint>(r.m_colour));
    // Offsets count from byte 0 because the vertices come first in the buffer. That lets the
    // layout be set once, although the buffer's content and size change with each frame.
    glVertexAttribPointer(static_cast<GLuint>(r.m_position), 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                          reinterpret_cast<const void *>(IM_OFFSETOF(ImDrawVert, pos)));
    glVertexAttribPointer(static_cast<GLuint>(r.m_uv), 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                          reinterpret_cast<const void *>(IM_OFFSETOF(ImDrawVert, uv)));
    // Colour bytes are normalised, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(static_cast<GLuint>(r.m_colour), 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                          reinterpret_cast<const void *>(IM_OFFSETOF(ImDrawVert, col)));

    glBindVertexArray(static_cast<GLuint>(lastVertexArray));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(lastBuffer));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(lastTexture));

    io.BackendRendererName = "quorvik_tweak";
    // Indices are rebased to 32 bits here, so a list may pass 65536 vertices.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    return true;
  }

  void StopRenderer()
  {
    Renderer &r = s_renderer;
    // When the GL context is gone its objects went with it, and GL calls would have no context to
    // act on; only the ImGui side and the record are then cleaned up.
    if (GpuInternal::ContextAlive())
    {
      if (r.m_vertexArray)
        glDeleteVertexArrays(1, &r.m_vertexArray);
      if (r.m_buffer)
        glDeleteBuffers(1, &r.m_buffer);
      if (r.m_font)
        glDeleteTextures(1, &r.m_font);
      if (r.m_program)
        glDeleteProgram(r.m_program);
    }
    if (ImGui::GetCurrentContext())
    {
      ImGuiIO &io = ImGui::GetIO();
      // The atlas belongs to ImGui and may outlive the texture, so the stale name is taken out of
      // it.
      io.Fonts->SetTexID(nullptr);
      io.BackendRendererName = nullptr;
      io.BackendFlags &= ~ImGuiBackendFlags_RendererHasVtxOffset;
    }
    s_renderer = Renderer();
  }

  // Works in four steps: copy vertices and rebase indices while grouping commands into runs, save
  // the GL state, upload and draw, restore. It returns before touching GL if there is nothing to
  // draw. The two sizes are only checked for being positive; the measures used come from the draw
  // data, where Overlay has stored them.
  void RenderBars(ImDrawData *data, int width, int height, FrameCost &cost)
  {
    Renderer &r = s_renderer;
    if (!r.m_program || !data || width <= 0 || height <= 0 || data->TotalIdxCount <= 0)
      return;

    // The frame's runs of commands, over indices rebased onto one vertex array.
    const ImVec2 offset = data->DisplayPos;
    const ImVec2 scale = data->FramebufferScale;
    const int fbWidth = static_cast<int>(data->DisplaySize.x * scale.x);
    const int fbHeight = static_cast<int>(data->DisplaySize.y * scale.y);
    if (fbWidth <= 0 || fbHeight <= 0)
      return;
    const std::size_t vertexBytes = static_cast<std::size_t>(data->TotalVtxCount) * sizeof(ImDrawVert);
    // Sized for the vertices of all lists together, which the copies below rely on to stay inside
    // the array.
    r.m_staging.resize(vertexBytes);
    r.m_indices.clear();
    r.m_indices.reserve(static_cast<std::size_t>(data->TotalIdxCount));
    std::vector<Run> &runs = r.m_runs;
    runs.clear();
    std::size_t vertexBase = 0;
    for (int n = 0; n < data->CmdListsCount; ++n)
    {
      const ImDrawList *list = data->CmdLists[n];
      std::memcpy(r.m_staging.data() + vertexBase * sizeof(ImDrawVert), list->VtxBuffer.Data,
                  static_cast<std::size_t>(list->VtxBuffer.Size) * sizeof(ImDrawVert));
      for (const ImDrawCmd &command : list->CmdBuffer)
      {
        // A command with a callback is skipped without calling it, and it adds no indices.
        if (command.UserCallback || command.ElemCount == 0)
          continue;
        // Clip rectangles are in ImGui's coordinates; subtracting the display origin and scaling
        // gives framebuffer pixels.
        const ImVec2 low((command.ClipRect.x - offset.x) * scale.x, (command.ClipRect.y - offset.y) * scale.y);
        const ImVec2 high((command.ClipRect.z - offset.x) * scale.x, (command.ClipRect.w - offset.y) * scale.y);
        if (high.x <= low.x || high.y <= low.y)
          continue;
        Run run;
        run.m_box[0] = static_cast<GLint>(low.x);
        // ImGui measures down from the top and GL up from the bottom, so the lower edge becomes
        // the origin. With a height of 900, a clip from 100 to 300 gives a box starting at 600,
        // 200 high.
        run.m_box[1] = static_cast<GLint>(static_cast<float>(fbHeight) - high.y);
        run.m_box[2] = static_cast<GLint>(high.x - low.x);
        run.m_box[3] = static_cast<GLint>(high.y - low.y);
        run.m_texture = static_cast<GLuint>(reinterpret_cast<intptr_t>(command.GetTexID()));
        run.m_first = static_cast<GLsizei>(r.m_indices.size());
        run.m_count = static_cast<GLsizei>(command.ElemCount);
        // Indices count within their own list, while the buffer holds the lists back to back. If
        // the first list has 400 vertices, index 5 of the second becomes 405, plus the command's
        // own offset.
        const GLuint base = static_cast<GLuint>(vertexBase + command.VtxOffset);
        const ImDrawIdx *indices = list->IdxBuffer.Data + command.IdxOffset;
        for (unsigned i = 0; i < command.ElemCount; ++i)
          r.m_indices.push_back(base + indices[i]);
        // Merging needs no copying because the new indices directly follow those of the previous
        // run: 6 from 0 and 12 from 6 become 18 from 0. Only neighbours merge, since joining runs
        // further apart would change what is painted over what.
        if (!runs.empty() && SamePlace(runs.back(), run))
          runs.back().m_count += run.m_count;
        else
          runs.push_back(run);
      }
      vertexBase += static_cast<std::size_t>(list->VtxBuffer.Size);
    }
    if (runs.empty())
      return;
    // Rounds up to the next multiple of four, so that the four-byte indices are aligned: 50
    // becomes 52, and 40 stays 40.
    const std::size_t indexStart = (vertexBytes + 3) & ~static_cast<std::size_t>(3);
    r.m_staging.resize(indexStart + r.m_indices.size() * sizeof(GLuint));
    std::memcpy(r.m_staging.data() + indexStart, r.m_indices.data(), r.m_indices.size() * sizeof(GLuint));

    // What the frame's drawing had set, given back afterwards.
    GLint lastActiveTexture = 0, lastProgram = 0, lastTexture = 0, lastSampler = 0, lastBuffer = 0,
          lastVertexArray = 0;
    GLint lastViewport[4] = {0, 0, 0, 0}, lastScissor[4] = {0, 0, 0, 0};
    GLint lastSrcRgb = 0, lastDstRgb = 0, lastSrcAlpha = 0, lastDstAlpha = 0, lastEquationRgb = 0,
          lastEquationAlpha = 0;
    GLint lastPolygonMode[2] = {GL_FILL, GL_FILL};
    glGetIntegerv(GL_ACTIVE_TEXTURE, &lastActiveTexture);
    // The caller's unit is noted first and unit 0 selected, so the texture and sampler read next
    // are those of the unit the bars draw with.
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_CURRENT_PROGRAM, &lastProgram);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &lastTexture);
    glGetIntegerv(GL_SAMPLER_BINDING, &lastSampler);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &lastBuffer);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &lastVertexArray);
    glGetIntegerv(GL_POLYGON_MODE, lastPolygonMode);
    glGetIntegerv(GL_VIEWPORT, lastViewport);
    glGetIntegerv(GL_SCISSOR_BOX, lastScissor);
    glGetIntegerv(GL_BLEND_SRC_RGB, &lastSrcRgb);
    glGetIntegerv(GL_BLEND_DST_RGB, &lastDstRgb);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &lastSrcAlpha);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &lastDstAlpha);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &lastEquationRgb);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &lastEquationAlpha);
    const GLboolean lastBlend = glIsEnabled(GL_BLEND);
    const GLboolean lastCull = glIsEnabled(GL_CULL_FACE);
    const GLboolean lastDepth = glIsEnabled(GL_DEPTH_TEST);
    const GLboolean lastStencil = glIsEnabled(GL_STENCIL_TEST);
    const GLboolean lastScissorTest = glIsEnabled(GL_SCISSOR_TEST);
    const GLboolean lastRestart = glIsEnabled(GL_PRIMITIVE_RESTART);

    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Colour blends by the source's alpha. Alpha has its own factors, so an opaque target stays
    // opaque: 0.5 over 1.0 gives 0.5 + 1.0 * 0.5 = 1.0.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_SCISSOR_TEST);
    // Otherwise an index equal to the caller's restart value would cut the triangles apart.
    glDisable(GL_PRIMITIVE_RESTART);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glViewport(0, 0, fbWidth, fbHeight);
    // Window pixels, y down from the top-left corner.
    const float left = offset.x, right = offset.x + data->DisplaySize.x;
    const float top = offset.y, bottom = offset.y + data->DisplaySize.y;
    // Written column by column, as GL reads it. For a window of 1600 by 900 with its origin at 0,
    // x runs from -1 to 1, and y from 1 at the top to -1 at the bottom.
    const float projection[4][4] = {
      {2.0f / (right - left), 0.0f, 0.0f, 0.0f},
      {0.0f, 2.0f / (top - bottom), 0.0f, 0.0f},
      {0.0f, 0.0f, -1.0f, 0.0f},
      {(right + left) / (left - right), (top + bottom) / (bottom - top), 0.0f, 1.0f},
    };
    glUseProgram(r.m_program);
    glUniform1i(r.m_texture, 0);
    glUniformMatrix4fv(r.m_projection, 1, GL_FALSE, &projection[0][0]);
    // A sampler object left on the unit would override the filters set on the font texture.
    glBindSampler(0, 0);
    glBindVertexArray(r.m_vertexArray);
    // The vertex array does not hold this binding, so it is set for the upload. The indices go up
    // in the same write, as the vertex array's index buffer is the same object.
    glBindBuffer(GL_ARRAY_BUFFER, r.m_buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(r.m_staging.size()), r.m_staging.data(), GL_STREAM_DRAW);
    ++cost.m_bufferUploads;

    GLuint bound = 0;
    // Separates "nothing bound yet" from a run whose texture is 0, so the first run always binds.
    bool anyBound = false;
    for (const Run &run : runs)
    {
      glScissor(run.m_box[0], run.m_box[1], run.m_box[2], run.m_box[3]);
      if (!anyBound || bound != run.m_texture)
      {
        glBindTexture(GL_TEXTURE_2D, run.m_texture);
        bound = run.m_texture;
        anyBound = true;
        ++cost.m_textureBinds;
      }
      // With an index buffer bound, the pointer argument is a byte offset: indices starting at
      // byte 8000 and a run starting at index 18 give 8000 + 18 * 4 = 8072.
      glDrawElements(GL_TRIANGLES, run.m_count, GL_UNSIGNED_INT,
                     reinterpret_cast<const void *>(indexStart + static_cast<std::size_t>(run.m_first) * sizeof(GLuint)));
      ++cost.m_drawCalls;
    }
    cost.m_vertices += static_cast<unsigned>(data->TotalVtxCount);
    cost.m_indices += static_cast<unsigned>(data->TotalIdxCount);

    glUseProgram(static_cast<GLuint>(lastProgram));
    // Texture and sampler go back while unit 0 is still active; switching to the caller's unit
    // first would put the texture on the wrong one.
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(lastTexture));
    glBindSampler(0, static_cast<GLuint>(lastSampler));
    glActiveTexture(static_cast<GLenum>(lastActiveTexture));
    glBindVertexArray(static_cast<GLuint>(lastVertexArray));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(lastBuffer));
    glBlendEquationSeparate(static_cast<GLenum>(lastEquationRgb), static_cast<GLenum>(lastEquationAlpha));
    glBlendFuncSeparate(static_cast<GLenum>(lastSrcRgb), static_cast<GLenum>(lastDstRgb),
                        static_cast<GLenum>(lastSrcAlpha), static_cast<GLenum>(lastDstAlpha));
    auto restore = [](GLenum cap, GLboolean on) {
      if (on)
        glEnable(cap);
      else
        glDisable(cap);
    };
    restore(GL_BLEND, lastBlend);
    restore(GL_CULL_FACE, lastCull);
    restore(GL_DEPTH_TEST, lastDepth);
    restore(GL_STENCIL_TEST, lastStencil);
    restore(GL_SCISSOR_TEST, lastScissorTest);
    restore(GL_PRIMITIVE_RESTART, lastRestart);
    // One saved value serves both faces, as core GL sets the mode for front and back together.
    glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(lastPolygonMode[0]));
    glViewport(lastViewport[0], lastViewport[1], lastViewport[2], lastViewport[3]);
    glScissor(lastScissor[0], lastScissor[1], lastScissor[2], lastScissor[3]);
  }
}
