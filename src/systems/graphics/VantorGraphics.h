#pragma once

#include <string>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/ISystem.h"
#include "engine/math/Vec2.h"
#include "modules/meta/Handle.h"
#include "renderer/Handle.h"
#include "systems/graphics/TextureFailures.h"

namespace DirectVantor
{
  class Camera;
  class RenderContext;
}

namespace Platform
{
  class GpuDevice;
}

namespace Framework
{
  // Owns the renderer: loads the content folder's textures, fonts and atlases,
  // runs the world and interface passes through the spaces' draw hooks, and
  // follows the window's size, focus and start messages.
  class VantorGraphics : public ISystem
  {
  public:
    explicit VantorGraphics(DirectVantor::RenderContext *renderer = nullptr);
    ~VantorGraphics() override;

    void RegisterComponents() override;
    void Initialize() override;
    void Update(float dt) override;
    void ReceiveMessage(Message *message) override;
    std::string GetName() override { return "VantorGraphics"; }

    bool LoadAssets(const std::string &folder);
    bool LoadAtlas(const std::string &folder);

    // The components and the surface functions reach the renderer only
    // through these; each does nothing while there is no renderer.
    void SetPosition(float x, float y, float z);
    void SetObjectScale(float w, float h);
    void SetObjectOrigin(float x, float y);
    void SetRotation(float angle);
    void SetColor(float r, float g, float b, float a);
    void SetUV(float u0, float v0, float u1, float v1);
    void SetSpriteFlip(bool flipX, bool flipY);
    void SetCamState(int state);
    void DrawSprite(DirectVantor::Handle texture);
    // Into the current layer's light batch, or its emissive batch.
    void DrawLightSprite(DirectVantor::Handle texture, bool emissive);
    void DrawString(const std::string &text, int font, float size);
    // Stretched: width and height scale apart.
    void DrawString(const std::string &text, int font, float sizeX, float sizeY);
    Vec2 MeasureString(const std::string &text, int font, float size);

    // Each name is loaded once. A name refused, or whose file cannot be
    // loaded, is reported through the count of the file being read (or the
    // engine's) and answers the fallback texture, keeping no record of its
    // own; a file that is there and failed is read again only once it
    // changes (or at the reload key), within a bound on what is kept.
    DirectVantor::Handle LoadTexture(const std::string &name);
    // "Default.png"'s texture; when that file did not load, one record of
    // no file that draws the renderer's fallback (or nothing).
    DirectVantor::Handle FallbackTexture();
    // Reads every texture's file again (Ctrl and the key left of 1).
    void ReloadTextures();
    // The broken files remembered now (bounded).
    std::size_t FailedTexturesKept() const { return m_failedTextures.Size(); }
    unsigned GetTextureID(const std::string &name);
    Vec2 GetTextureSize(DirectVantor::Handle texture) const;
    DirectVantor::Handle GetAtlas(const std::string &name) const;
    int GetFontID(const std::string &name);

    // Null for a handle that names none of the renderer's cameras.
    DirectVantor::Camera *GetCamera(DirectVantor::Handle camera) const;
    void SetActiveCamera(DirectVantor::Handle camera);
    void ResetActiveCamera();
    // Renderer cameras for Camera components: one left by a removed
    // component is handed out again before a new one is made.
    DirectVantor::Handle AcquireCamera();
    void ReleaseCamera(DirectVantor::Handle camera);

    Platform::GpuDevice *GetDevice() const;
    DirectVantor::RenderContext *GetRenderer() const { return m_renderer; }

    bool m_vsync = true;
    std::unordered_map<std::string, DirectVantor::Handle> m_textures;
    std::unordered_map<std::string, DirectVantor::Handle> m_atlases;
    std::unordered_map<std::string, int> m_fonts;
    std::unordered_set<std::string> m_unknownFonts;
    DirectVantor::Handle m_vertexBuffer;
    DirectVantor::Handle m_constantBuffer;
    int m_spritesDrawn = 0;
    int m_stringsDrawn = 0;
    int m_otherDrawn = 0;
    Handle m_activeCamera = Handle::null;
    // The serial of the space the recorded camera handle belongs to.
    std::uint64_t m_activeCameraSpace = 0;
    std::vector<DirectVantor::Handle> m_freeCameras;
    int m_windowWidth = 0;
    int m_windowHeight = 0;

  private:
    // Logs that the texture file at the path draws the fallback, after why
    // (when the file was there), through the count of the file being read or
    // the engine's: by the path, or with every other name of its kind.
    void ReportUnloaded(const std::string &path, const std::string &reason, bool fallbackDrawn, bool byPath);
    // Whether the fallback texture draws a picture.
    bool FallbackDrawn();

    DirectVantor::Handle m_fallbackTexture;
    TextureFailures m_failedTextures;

    DirectVantor::RenderContext *m_renderer;
  };

  extern VantorGraphics *GRAPHICS;
}
