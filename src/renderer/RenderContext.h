#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"
#include "platform/gpu/GpuDevice.h"
#include "platform/toolkit/BasicEffect.h"
#include "platform/toolkit/CommonStates.h"
#include "platform/toolkit/PrimitiveBatch.h"
#include "platform/toolkit/SpriteBatch.h"
#include "platform/toolkit/SpriteFont.h"
#include "renderer/Atlas.h"
#include "renderer/Camera.h"
#include "renderer/Effects/GenEffect.h"
#include "renderer/Effects/LitComposite.h"
#include "renderer/Effects/PointLight.h"
#include "renderer/Handle.h"
#include "renderer/LayerRegion.h"
#include "renderer/RenderTarget.h"
#include "renderer/Texture.h"
#include "renderer/Viewport.h"

namespace DirectVantor
{
  class RenderContext;

  // The one context, for the renderer's own classes (cameras, textures).
  extern RenderContext *g_RenderContext;
  // The window's size: at initialization and after every resize.
  extern float g_ScreenWidth;
  extern float g_ScreenHeight;

  RenderContext *CreateRenderContext();

  // Counts of the current frame (since the last ClearFrame).
  struct FrameStats
  {
    uint32_t drawCalls = 0;        // every draw the device made
    uint32_t spriteDrawCalls = 0;  // those made by the sprite batches
    uint32_t lightsDrawn = 0;      // lit layers whose light target was drawn
  };

  // The renderer: device and swap chain of the window, the frame's targets and
  // states, every resource drawn with, and the current draw state.
  class alignas(16) RenderContext
  {
  public:
    static constexpr int kLayers = 3;

    RenderContext();
    ~RenderContext();
    RenderContext(const RenderContext &) = delete;
    RenderContext &operator=(const RenderContext &) = delete;

    // On the SDL window of Platform::Window::GetNative(). False, logged, when
    // the device or a part the frame needs cannot be made.
    bool Initialize(void *window, float width, float height);
    bool IsInitialized() const { return m_initialized; }

    void SetVSync(bool vsync) { m_vsync = vsync; }
    bool GetVSync() const { return m_vsync; }
    void SetFullscreen(bool fullscreen);
    bool IsFullscreen() const { return m_fullscreen; }
    void Resize(int width, int height);
    const Viewport &GetViewport() const { return m_viewport; }
    Framework::Vec2 GetLetterboxScale() const { return Framework::Vec2(m_letterboxScaleX, m_letterboxScaleY); }
    // Takes effect at once, on the window's present size: a window shown at
    // the size it asked for hears no resize, and its first picture must
    // already have the shape the lock gives it.
    void SetLetterboxLock(bool locked);
    bool GetLetterboxLock() const { return m_letterboxLock; }
    Platform::GpuDevice *GetDevice() const { return m_device.get(); }
    Platform::GpuDeviceContext *GetImmediateContext() const { return m_context.get(); }
    Platform::GpuSwapChain *GetSwapChain() const { return m_swapChain.get(); }

    void ClearFrame();
    void Present();

    // Resource creation: false, logged at level 0, when the device refuses; out
    // is then the invalid handle.
    bool CreateRenderTarget(Handle &out, Platform::Format format, int width, int height, bool withDepth);
    bool CreateConstantBuffer(Handle &out, uint32_t byteSize);
    bool CreateVertexBuffer(Handle &out, uint32_t byteSize);
    void ClearRenderTarget(Handle target, float r, float g, float b, float a);
    void SetRenderTarget(Handle target);
    void SetBackBufferTarget();
    void SetBlendState(int key);
    void SetViewport(float x, float y, float width, float height);
    void ReleaseObject(Handle handle);
    const RenderTarget *GetRenderTarget(Handle handle) const;
    Handle GetLayerTarget() const { return m_layerTarget; }
    Handle GetLightTarget() const { return m_lightTarget; }
    // Each lit layer's own, so a still layer keeps its light across frames.
    Handle GetLightTarget(uint32_t layer) const
    {
      return layer < static_cast<uint32_t>(kLayers) ? m_layerLightTargets[layer] : Handle::Invalid();
    }
    const Platform::GpuBlendState *GetBlendState(int key) const;

    // Draw state.
    void SetPosition(float x, float y, float z);
    void SetObjectScale(float w, float h);
    void SetRotation(float angle);
    void SetObjectOrigin(float x, float y);
    void SetUV(float u0, float v0, float u1, float v1);
    void SetColor(float r, float g, float b, float a);
    void SetAlpha(float a);
    void SetSpriteFlip(bool flipX, bool flipY);
    void SetCurrentLayer(int layer) { m_currentLayer = layer; }
    int GetCurrentLayer() const { return m_currentLayer; }
    Framework::Vec3 GetPosition() const { return Framework::Vec3(m_posX, m_posY, m_posZ); }
    Framework::Vec2 GetObjectScale() const { return Framework::Vec2(m_scaleW, m_scaleH); }
    const float *GetColor() const { return m_color; }

    // Passes and drawing.
    void StartBatches(uint32_t layerCount, bool noLight);
    void DrawSprite(Handle texture);
    void DrawLightSprite(Handle texture, bool emissive);
    void DrawString(const std::string &text, int font, Framework::Vec2 scale);
    Framework::Vec2 MeasureString(const std::string &text, float scaleX, float scaleY, int font);
    void DrawLine(float x1, float y1, float z1, float x2, float y2, float z2);
    void DrawTriangle(const Framework::Vec3 &p1, const Framework::Vec3 &p2, const Framework::Vec3 &p3);
    void DrawQuad(const Framework::Vec3 &p1, const Framework::Vec3 &p2, const Framework::Vec3 &p3,
                  const Framework::Vec3 &p4);
    void EndPass();
    bool IsNoLight() const { return m_noLight; }
    uint32_t GetLayerCount() const { return m_layerCount; }

    // Lights and effects.
    void AddPointLight(float x, float y, float z, float r, float g, float b, float intensity, float constant,
                       float linear, float quadratic);
    const std::vector<PointLightRecord> &GetLights(int layer) const;

    // Textures, fonts, atlases.
    bool LoadTexture(Handle &out, const std::string &name);
    // The same for a path the caller made from a judged name; an empty path
    // (a refused name) keeps a record that draws the fallback, opening nothing.
    bool LoadTextureFile(Handle &out, const std::string &path);
    // The same, only when the file itself loads: one that cannot be loaded
    // keeps no record and out is invalid, so names of no file cost nothing
    // however many are asked for. Why it failed goes to `failure`, unlogged.
    bool LoadTextureIfReadable(Handle &out, const std::string &path, TextureFailure &failure);
    Framework::Vec2 GetTextureSize(Handle texture) const;
    bool GetTextureSize(Handle texture, uint32_t &width, uint32_t &height) const;
    void ReloadTextures();
    const Texture *GetTexture(Handle texture) const;
    // The font index; the fallback font's (the first loaded) when the file
    // cannot be read (logged).
    static constexpr int kFallbackFont = 0;
    int LoadFont(const std::string &name, const std::string &path);
    int GetFontCount() const { return static_cast<int>(m_fonts.size()); }
    const Platform::SpriteFont *GetFont(int index) const;
    bool LoadAtlas(Handle &out, const std::string &name);
    // A failed load keeps its slot as an empty atlas (logged, false).
    // Null (logged once) for a handle that is not a loaded atlas.
    const Atlas *GetAtlas(Handle handle) const;
    const SequenceMap *GetAtlasEntity(Handle handle, const std::string &entity) const;
    const std::string &GetContentPrefix() const { return m_contentPrefix; }

    // Cameras.
    Handle CreateCamera();
    void SetActiveCamera(Handle camera);
    Handle GetActiveCamera() const;
    void ResetActiveCamera();
    void SetCamState(int state);
    bool IsWorld() const { return m_world; }
    Camera *GetDrawCamera() const { return m_drawCamera; }
    Camera *GetFixedScreenCamera() const { return m_fixedScreenCamera; }
    Camera *GetWindowScreenCamera() const { return m_windowScreenCamera; }
    Camera *GetFallbackGameCamera() const { return m_fallbackGameCamera; }
    Camera *GetWindowGameCamera() const { return m_windowGameCamera; }
    Camera *GetDefaultGameCamera() const { return m_defaultGameCamera; }
    // The camera a handle names, or null when it names none of ours.
    Camera *FindCamera(Handle camera) const;

    // For tests and benchmarks.
    FrameStats GetFrameStats() const;
    // A pass's layer as its end of pass found it: what a peer needs to draw
    // the same frame.
    struct RecordedLayer
    {
      bool lit = false;
      std::vector<Platform::SpriteBatch::QueuedSprite> sprites, lightSprites, emissiveSprites;
      std::vector<PointLightRecord> lights;
    };
    // While set, each end of pass appends its layers there first.
    void RecordPasses(std::vector<RecordedLayer> *into) { m_recording = into; }
    bool ReadBackBuffer(std::vector<uint8_t> &rgba, int &width, int &height);

  private:
    // Both texture loaders: false, with a line, while there is no device.
    bool DeviceReadyForTexture(const std::string &path) const;
    Handle KeepTexture(std::unique_ptr<Texture> texture);
    enum BatchKind
    {
      kAlphaBatch = 0,
      kLightBatch = 1,
      kEmissiveBatch = 2,
    };

    void ReleaseBackBuffer();
    void RecordLayers();
    bool CreateBackBufferViews();
    std::unique_ptr<RenderTarget> MakeRenderTarget(Platform::Format format, int width, int height, bool withDepth);
    bool CreateBlendStates();
    bool CreateQuads();
    void DrawQuadWith(Effect &effect, bool textured);
    // The light target has the layer target's size, so each reads the other
    // texel for texel.
    bool LightMatchesLayer() const;
    // The layer's region (m_region) where the sprites can draw when bounded
    // and their bounds can be told, else the whole layer; true when bounded.
    bool BuildRegion(Platform::SpriteBatch &sprites, bool bounded);
    // The region where the bound viewport lays the layer on the picture.
    const std::vector<Platform::Rect> &RegionOnPicture();
    // A lit layer's light target: cleared where the layer's region needs it,
    // its light sprites and point lights drawn. The texture the layer is
    // multiplied by: the light target, or one white texel when the light is
    // white everywhere.
    const Platform::GpuShaderResourceView *DrawLayerLight(uint32_t layer, bool bounded);
    // What the layer's light target would be drawn from, as bytes.
    void LightInputs(uint32_t layer, const std::vector<Platform::Rect> *rects,
                     const Platform::SpriteBatch &lightSprites, std::vector<uint8_t> &out) const;
    // The light targets (or the one given) no longer hold a light drawn from
    // known inputs.
    void ForgetHeldLight();
    void ForgetHeldLight(Handle target);
    // The bound target times the light, cut to the rectangles if any.
    void MultiplyByLight(const std::vector<Platform::Rect> *clips, const Platform::GpuShaderResourceView *light);
    void LayOntoBlankPicture(uint32_t layer);
    // Cut to the rectangles of the light target when given.
    void DrawPointLights(int layer, const std::vector<Platform::Rect> *clips);
    void FlushDebugQueues();
    bool ValidTexture(Handle texture, const char *use) const;
    void ReportOnce(uint64_t key, const char *format, ...) const __attribute__((format(printf, 3, 4)));
    Platform::SpriteBatch *Batch(int kind, int layer) const;

    // Flags and window.
    bool m_letterboxLock = false;
    bool m_initialized = false;
    void *m_window = nullptr;
    bool m_fullscreen = false;
    bool m_vsync = true;
    std::string m_contentPrefix = "content\\";

    // Device.
    std::unique_ptr<Platform::GpuDevice> m_device;
    std::unique_ptr<Platform::GpuDeviceContext> m_context;
    std::unique_ptr<Platform::GpuSwapChain> m_swapChain;
    std::vector<std::unique_ptr<Platform::SpriteFont>> m_fonts;
    std::unique_ptr<Platform::GpuRenderTargetView> m_backBufferView;
    Viewport m_viewport;

    // Draw state.
    float m_posX = 0.0f, m_posY = 0.0f, m_posZ = 0.0f;
    float m_scaleW = 64.0f, m_scaleH = 64.0f;
    float m_u0 = 0.0f, m_v0 = 0.0f, m_u1 = 1.0f, m_v1 = 1.0f;
    float m_rotation = 0.0f;
    float m_color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_originX = 0.0f, m_originY = 0.0f;

    std::unique_ptr<Platform::GpuSamplerState> m_sampler;
    std::map<int, std::unique_ptr<Platform::GpuBlendState>> m_blendStates;
    std::unique_ptr<Platform::GpuDepthStencilView> m_depthView;
    std::unique_ptr<Platform::GpuTexture2D> m_depthTexture;

    // Cameras (owned by the camera list).
    Camera *m_drawCamera = nullptr;
    Camera *m_activeGameCamera = nullptr;
    Camera *m_fixedScreenCamera = nullptr;
    Camera *m_windowScreenCamera = nullptr;
    Camera *m_fallbackGameCamera = nullptr;
    Camera *m_windowGameCamera = nullptr;
    Camera *m_defaultGameCamera = nullptr;
    std::vector<std::unique_ptr<Camera>> m_cameras;
    bool m_world = false;

    // Resource lists.
    std::vector<std::unique_ptr<Texture>> m_textures;
    // The one image every texture whose file fails draws ("Default.png"),
    // loaded at the first such texture; a failure is remembered until the
    // next reload, so it is read and reported once, not once per name.
    const Texture *FallbackImage();
    std::unique_ptr<Texture> m_fallbackImage;
    bool m_fallbackFailed = false;
    std::vector<std::unique_ptr<Platform::GpuBuffer>> m_vertexBuffers;
    std::vector<std::unique_ptr<Platform::GpuBuffer>> m_constantBuffers;
    std::vector<std::unique_ptr<RenderTarget>> m_renderTargets;
    std::vector<std::unique_ptr<Atlas>> m_atlases;

    Handle m_layerTarget;
    Handle m_lightTarget;  // the first layer's light target
    Handle m_layerLightTargets[kLayers];
    // The inputs of the light each light target holds, while it holds one
    // drawn by DrawLayerLight.
    struct HeldLight
    {
      std::vector<uint8_t> inputs;
      bool held = false;
    };
    HeldLight m_heldLights[kLayers];
    std::vector<uint8_t> m_lightInputs;  // those of the light being drawn
    bool m_drawingLight = false;
    uint32_t m_lightsDrawn = 0;
    std::unique_ptr<Platform::GpuTexture2D> m_whiteTexture;
    std::unique_ptr<Platform::GpuShaderResourceView> m_whiteView;
    int m_currentLayer = 1;
    uint32_t m_layerCount = 3;
    bool m_noLight = false;
    // Cleared by ClearFrame: while no draw follows, the picture is the clear's black.
    bool m_pictureBlank = false;
    // Where the lit layer being laid on can draw (kept to reuse its storage).
    std::vector<Platform::Rect> m_spriteBounds;
    LayerRegion m_region;
    LayerRegion m_lightRegion;  // the same on a light target of another size
    float m_letterboxScaleX = 1.0f, m_letterboxScaleY = 1.0f;

    std::vector<PointLightRecord> m_lights[kLayers];
    // A layer's lights split by how far they reach (kept to reuse storage).
    struct LocalLight
    {
      PointLightRecord light;
      Platform::Rect box;  // light-target pixels it can reach
    };
    std::vector<PointLightRecord> m_wideLights;
    std::vector<LocalLight> m_localLights;
    // Per layer: alpha, light and emissive batch.
    std::unique_ptr<Platform::SpriteBatch> m_batches[kLayers][3];
    std::unique_ptr<Platform::PrimitiveBatch> m_primitiveBatch;
    std::unique_ptr<Platform::BasicEffect> m_basicEffect;
    std::unique_ptr<Platform::GpuInputLayout> m_basicLayout;
    std::unique_ptr<Platform::CommonStates> m_states;

    std::vector<Platform::VertexPositionColor> m_lineQueue;
    std::vector<Platform::VertexPositionColor> m_triangleQueue;
    std::vector<Platform::VertexPositionColor> m_quadQueue;
    Platform::SpriteEffects m_spriteEffects = Platform::SpriteEffects_None;

    std::unique_ptr<GenEffect> m_genEffect;
    std::unique_ptr<LitComposite> m_litComposite;
    std::unique_ptr<PointLight> m_pointLight;
    std::unique_ptr<Platform::GpuBuffer> m_lightQuadVertices;
    std::unique_ptr<Platform::GpuBuffer> m_texturedQuadVertices;
    std::unique_ptr<Platform::GpuBuffer> m_quadIndices;

    std::vector<Handle> m_allHandles;
    mutable std::unordered_set<uint64_t> m_reported;
    bool m_fontListReported = false;
    std::vector<RecordedLayer> *m_recording = nullptr;

    friend class Texture;
  };
}
