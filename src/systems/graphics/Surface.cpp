/*
 * Keeps the state of the immediate-mode drawing calls in one shared object and forwards the calls
 * to the graphics system. Graphics is looked up again on each call, so these functions can be used
 * before a renderer exists; the setters that keep state still record it. Rectangles combine the
 * stored texture, source rectangle and depth with the colour and rotation held by the renderer, so
 * those have to be set before the draw. The source rectangle is used up by one rectangle, while
 * texture, colour and forced depth stay until changed.
 */
#include "systems/graphics/Surface.h"

#include "engine/debug/TraceLog.h"
#include "renderer/RenderContext.h"
#include "systems/graphics/VantorGraphics.h"

namespace Framework
{
  namespace
  {
    // Both the system and its renderer, or null: nothing can be drawn without either.
    VantorGraphics *Graphics() { return GRAPHICS && GRAPHICS->GetRenderer() ? GRAPHICS : nullptr; }

    // Texture ids come from scripts; one that names no loaded texture is
    // reported once and nothing is drawn.
    bool KnownTexture(VantorGraphics &graphics, unsigned id)
    {
      // Looked up on every draw, so an id that failed earlier starts to draw as soon as its
      // texture is loaded.
      if (graphics.GetRenderer()->GetTexture(DirectVantor::Handle(DirectVantor::OT_TEXTURE, id)))
        return true;
      // The second member of insert's result is true only when the id was not yet in the set,
      // which limits the trace to the first failure.
      if (Surface::State().m_reportedTextures.insert(id).second)
        Trace(TRACE_ERROR, "surface: texture id %u is not a loaded texture; nothing drawn", id);
      return false;
    }

    // The one road of every rectangle draw. The source rectangle serves only
    // this draw, drawn or not.
    void DrawRectangle(bool white, float x, float y, float w, float h, const float *rotation)
    {
      SurfaceState &state = Surface::State();
      VantorGraphics *graphics = Graphics();
      // A size of zero covers nothing, and the renderer would divide by it.
      if (graphics && w != 0.0f && h != 0.0f)
      {
        DirectVantor::Handle texture = white ? graphics->LoadTexture("White.png")
                                             : DirectVantor::Handle(DirectVantor::OT_TEXTURE, state.m_texture);
        // White rectangles skip the check, so a bad id left behind by SetTexture neither blocks
        // nor reports them.
        if (white || KnownTexture(*graphics, state.m_texture))
        {
          // Scale, position, flip and source rectangle are set again for each draw, because the
          // graphics system may still hold those of an earlier sprite. The colour is left as
          // SetColorEx last set it.
          graphics->SetObjectScale(w, h);
          graphics->SetPosition(x, y, Surface::CurrentDepth());
          graphics->SetSpriteFlip(false, false);
          graphics->SetUV(state.m_u0, state.m_v0, state.m_u1, state.m_v1);
          // A null pointer means the rotation from SetRotation applies; a pointer to 0 means
          // upright. After a draw with its own angle the rotation becomes 0, not its former value:
          // SetRotation(0.5), a rotated rectangle, then DrawRect draws the last one upright.
          if (rotation)
            graphics->SetRotation(*rotation);
          graphics->DrawSprite(texture);
          if (rotation)
            graphics->SetRotation(0.0f);
        }
      }
      state.m_u0 = state.m_v0 = 0.0f;
      state.m_u1 = state.m_v1 = 1.0f;
    }
  }

  namespace Surface
  {
    SurfaceState &State()
    {
      // Constructed on first use, so callers do not depend on the order in which globals are
      // initialised.
      static SurfaceState s_state;
      return s_state;
    }

    float CurrentDepth()
    {
      const SurfaceState &state = State();
      return state.m_forceZ ? state.m_forcedZ : 0.0f;
    }

    void SetColorEx(float r, float g, float b, float a)
    {
      SurfaceState &state = State();
      state.m_r = r;
      state.m_g = g;
      state.m_b = b;
      state.m_a = a;
      if (VantorGraphics *graphics = Graphics())
        graphics->SetColor(r, g, b, a);
    }

    void SetRotation(float angle)
    {
      if (VantorGraphics *graphics = Graphics())
        graphics->SetRotation(angle);
    }

    void SetTexture(unsigned texture) { State().m_texture = texture; }

    void SetCamState(int state)
    {
      // DrawLine chooses between its world and screen paths by this flag, so a camera state
      // changed by any other route must update it too.
      State().m_world = state == 0;
      if (VantorGraphics *graphics = Graphics())
        graphics->SetCamState(state);
    }

    int GetTextureID(const char *name)
    {
      VantorGraphics *graphics = Graphics();
      // A result of 0 also stands for having no renderer, and a null name is looked up as an empty
      // one.
      return graphics ? static_cast<int>(graphics->GetTextureID(name ? name : "")) : 0;
    }

    Vec2 GetTextSize(const char *, const char *) { return Vec2(32.0f, 32.0f); }

    void DrawRect(float x, float y, float w, float h) { DrawRectangle(true, x, y, w, h, nullptr); }

    void DrawTexturedRect(float x, float y, float w, float h) { DrawRectangle(false, x, y, w, h, nullptr); }

    void DrawTexturedRectRotated(float x, float y, float w, float h, float rotation)
    {
      DrawRectangle(false, x, y, w, h, &rotation);
    }

    void DrawString(const char *text, float size, int font)
    {
      if (VantorGraphics *graphics = Graphics())
        graphics->DrawString(text ? text : "", font, size);
    }

    void DrawString(const char *text, float sizeX, float sizeY, int font)
    {
      if (VantorGraphics *graphics = Graphics())
        graphics->DrawString(text ? text : "", font, sizeX, sizeY);
    }

    void SetPos(float x, float y)
    {
      // Takes its depth from ForceZ, whereas SetPosEx uses its own z and ignores the forced one.
      if (VantorGraphics *graphics = Graphics())
        graphics->SetPosition(x, y, CurrentDepth());
    }

    void SetPosEx(float x, float y, float z)
    {
      if (VantorGraphics *graphics = Graphics())
        graphics->SetPosition(x, y, z);
    }

    void ForceZ(bool on, float z)
    {
      // The depth is stored even when switching off, but CurrentDepth then returns 0 whatever it
      // holds.
      State().m_forceZ = on;
      State().m_forcedZ = z;
    }

    Vec2 MeasureString(const char *text, float size, int font)
    {
      VantorGraphics *graphics = Graphics();
      return graphics ? graphics->MeasureString(text ? text : "", font, size) : Vec2();
    }

    int GetFontID(const char *name)
    {
      VantorGraphics *graphics = Graphics();
      return graphics ? graphics->GetFontID(name ? name : "") : 0;
    }

    void SetFullScreen(bool on)
    {
      // Stored before the renderer is asked, so GetFullScreen returns the last request and not
      // what the window actually did.
      State().m_fullScreen = on;
      if (VantorGraphics *graphics = Graphics())
        graphics->GetRenderer()->SetFullscreen(on);
    }

    bool GetFullScreen() { return State().m_fullScreen; }

    int GetScrW()
    {
      VantorGraphics *graphics = Graphics();
      return graphics ? graphics->GetRenderer()->GetViewport().width : 0;
    }

    int GetScrH()
    {
      VantorGraphics *graphics = Graphics();
      return graphics ? graphics->GetRenderer()->GetViewport().height : 0;
    }

    void SetTexRect(float u0, float v0, float u1, float v1)
    {
      // With u from 0 to 0.5 set here, the next rectangle shows that half of the texture and the
      // one after it the whole again.
      SurfaceState &state = State();
      state.m_u0 = u0;
      state.m_v0 = v0;
      state.m_u1 = u1;
      state.m_v1 = v1;
    }

    Vec2 WorldToScreen(float x, float y, float z)
    {
      VantorGraphics *graphics = Graphics();
      DirectVantor::RenderContext *renderer = graphics ? graphics->GetRenderer() : nullptr;
      // Each step yields null if the one before did, so a missing renderer and a missing active
      // camera end in the same fallback: the input comes back unconverted, and (3, 4, 9) gives (3,
      // 4).
      DirectVantor::Camera *camera = renderer ? renderer->FindCamera(renderer->GetActiveCamera()) : nullptr;
      return camera ? camera->WorldToScreen(Vec3(x, y, z), renderer->GetViewport()) : Vec2(x, y);
    }

    Vec3 ScreenToWorld(float x, float y)
    {
      VantorGraphics *graphics = Graphics();
      DirectVantor::RenderContext *renderer = graphics ? graphics->GetRenderer() : nullptr;
      DirectVantor::Camera *camera = renderer ? renderer->FindCamera(renderer->GetActiveCamera()) : nullptr;
      // The fallback keeps x and y and puts the point at z 0.
      return camera ? camera->ScreenToWorld(x, y, renderer->GetViewport()) : Vec3(x, y, 0.0f);
    }
  }
}
