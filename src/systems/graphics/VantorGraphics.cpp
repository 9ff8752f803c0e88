#include "systems/graphics/VantorGraphics.h"

#include <algorithm>
#include <boost/filesystem.hpp>
#include <vector>

#include "components/graphics/AniSprite.h"
#include "components/graphics/BasicParticleSystem.h"
#include "components/graphics/Camera.h"
#include "components/graphics/ParticleEmitters.h"
#include "components/graphics/ParticleSystem.h"
#include "components/graphics/PointLight.h"
#include "components/graphics/SpineSprite.h"
#include "components/graphics/Sprite.h"
#include "components/graphics/SpriteLight.h"
#include "engine/core/Engine.h"
#include "engine/factory/ComponentCreator.h"
#include "engine/factory/ContentPath.h"
#include "engine/factory/Factory.h"
#include "engine/core/Message.h"
#include "engine/debug/Assert.h"
#include "engine/debug/RepeatedLines.h"
#include "engine/debug/TraceLog.h"
#include "modules/lua/interface/LuaInterface.h"
#include "modules/serializer/Serializer.h"
#include "renderer/Path.h"
#include "renderer/RenderContext.h"
#include "systems/graphics/PhysicsDebugDraw.h"
#include "systems/graphics/Surface.h"
#include "systems/input/InputManager.h"
#include "systems/physics/VantorPhysics.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  VantorGraphics *GRAPHICS = nullptr;

  namespace
  {
    const char *const s_graphicsSource = "systems/graphics/VantorGraphics";
    const char *const kFallbackFont = "Arial";
    const char *const kFallbackTexture = "Default.png";
    constexpr unsigned VK_CONTROL = 0x11;
    constexpr unsigned VK_OEM_3 = 192;  // the key left of 1

    // The entries directly in a folder, sorted by name so every run loads in one order.
    std::vector<boost::filesystem::path> Entries(const boost::filesystem::path &folder)
    {
      std::vector<boost::filesystem::path> entries;
      boost::system::error_code error;
      for (boost::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(it->path());
      std::sort(entries.begin(), entries.end());
      return entries;
    }

    void Broadcast(int id)
    {
      Message message(id);
      if (g_Engine)
        g_Engine->SystemMessage(&message);
    }

    lua_State *Lua() { return g_Engine ? g_Engine->GetLuaState() : nullptr; }
  }

  VantorGraphics::VantorGraphics(DirectVantor::RenderContext *renderer) : m_renderer(renderer)
  {
    if (GRAPHICS != nullptr)
      AssertPrint("GRAPHICS != NULL", s_graphicsSource, 48, "Graphics already initialized");
    GRAPHICS = this;
  }

  VantorGraphics::~VantorGraphics()
  {
    delete m_renderer;
    m_renderer = nullptr;
    if (GRAPHICS == this)
      GRAPHICS = nullptr;
  }

  void VantorGraphics::RegisterComponents()
  {
    if (!g_Factory)
      return;
    static ComponentCreatorType<Sprite> spriteCreator(EComponent::Sprite);
    g_Factory->AddComponentCreator(&spriteCreator, GET_TYPE(Sprite));
    static ComponentCreatorType<Camera> cameraCreator(EComponent::Camera);
    g_Factory->AddComponentCreator(&cameraCreator, GET_TYPE(Camera));
    static ComponentCreatorType<AniSprite> aniSpriteCreator(EComponent::AniSprite);
    g_Factory->AddComponentCreator(&aniSpriteCreator, GET_TYPE(AniSprite));
    static ComponentCreatorType<PointLight> pointLightCreator(EComponent::PointLight);
    g_Factory->AddComponentCreator(&pointLightCreator, GET_TYPE(PointLight));
    static ComponentCreatorType<SpriteLight> spriteLightCreator(EComponent::SpriteLight);
    g_Factory->AddComponentCreator(&spriteLightCreator, GET_TYPE(SpriteLight));
    static ComponentCreatorType<BasicParticleSystem> basicParticlesCreator(EComponent::BasicParticleSystem);
    g_Factory->AddComponentCreator(&basicParticlesCreator, GET_TYPE(BasicParticleSystem));
    static ComponentCreatorType<ParticleSystem> particlesCreator(EComponent::ParticleSystem);
    g_Factory->AddComponentCreator(&particlesCreator, GET_TYPE(ParticleSystem));
    static ComponentCreatorType<ParticleCircleEmitter> circleEmitterCreator(EComponent::ParticleCircleEmitter);
    g_Factory->AddComponentCreator(&circleEmitterCreator, GET_TYPE(ParticleCircleEmitter));
    static ComponentCreatorType<ParticleBoxEmitter> boxEmitterCreator(EComponent::ParticleBoxEmitter);
    g_Factory->AddComponentCreator(&boxEmitterCreator, GET_TYPE(ParticleBoxEmitter));
    static ComponentCreatorType<SpineSprite> spineSpriteCreator(EComponent::SpineSprite);
    g_Factory->AddComponentCreator(&spineSpriteCreator, GET_TYPE(SpineSprite));
  }

  void VantorGraphics::Initialize()
  {
    Platform::Window *window = g_Engine && g_Engine->m_window ? g_Engine->m_window->GetHandle() : nullptr;
    if (window)
    {
      Platform::Size size = window->GetClientSize();
      m_windowWidth = size.width;
      m_windowHeight = size.height;
    }
    if (!m_renderer)
    {
      m_renderer = DirectVantor::CreateRenderContext();
      if (!window || !m_renderer->Initialize(window->GetNative(), static_cast<float>(m_windowWidth),
                                             static_cast<float>(m_windowHeight)))
      {
        Trace(TRACE_ERROR, "VantorGraphics: the renderer could not start; nothing will be drawn");
        delete m_renderer;
        m_renderer = nullptr;
        return;
      }
      m_renderer->SetVSync(m_vsync);
    }
    Broadcast(MSG_GRAPHICS_READY);
    m_renderer->CreateConstantBuffer(m_constantBuffer, 160);
    m_renderer->CreateVertexBuffer(m_vertexBuffer, 120);
    m_renderer->SetLetterboxLock(true);
    if (!LoadAssets("content"))
      AssertPrint("!LoadAssets(std::string(\"content\"))", s_graphicsSource, 106, "VantorGraphics");
    if (!LoadAtlas("content"))
      AssertPrint("!LoadAtlas(std::string(\"content\"))", s_graphicsSource, 108, "VantorGraphics");
  }

  bool VantorGraphics::LoadAssets(const std::string &folder)
  {
    boost::system::error_code error;
    if (!boost::filesystem::is_directory(folder, error))
      return false;
    for (const boost::filesystem::path &entry : Entries(folder))
    {
      std::string extension = entry.extension().string();
      if (extension == ".png" || extension == ".jpg")
        LoadTexture(entry.filename().string());
    }
    // The two textures the renderer falls back on: without them a failed
    // texture, or every line and filled shape, draws nothing. Say so once.
    const std::pair<const char *, const char *> required[] = {
        {"Default.png", "a texture that cannot be loaded draws nothing"},
        {"White.png", "lines and filled shapes draw nothing"},
    };
    for (const auto &[name, consequence] : required)
    {
      boost::filesystem::path path = boost::filesystem::path(folder) / name;
      if (!boost::filesystem::is_regular_file(path, error))
        Trace(TRACE_ERROR, "VantorGraphics: %s is missing or not a file; %s", path.string().c_str(), consequence);
      // The renderer draws these by name on every line and shape: a missing
      // one is looked up, not asked of the disk, each time.
      if (m_renderer && !m_textures.count(name))
        m_textures[name] = FallbackTexture();
    }
    boost::filesystem::path fonts = boost::filesystem::path(folder) / "Fonts";
    if (!boost::filesystem::is_directory(fonts, error))
    {
      Trace(TRACE_ERROR, "VantorGraphics: the font folder %s is missing; no text is drawn", fonts.string().c_str());
      return true;
    }
    if (m_renderer)
      for (const boost::filesystem::path &entry : Entries(fonts))
        if (entry.extension().string() == ".spritefont")
        {
          // A font that fails answers the fallback's id; it gets no name of its
          // own, so asking for it reports the unknown name like any other.
          const int before = m_renderer->GetFontCount();
          int id = m_renderer->LoadFont(entry.filename().string(), entry.string());
          if (m_renderer->GetFontCount() > before)
            m_fonts[entry.stem().string()] = id;
        }
    if (m_renderer && m_fonts.empty())
      Trace(TRACE_ERROR, "VantorGraphics: no font in %s could be loaded; no text is drawn", fonts.string().c_str());
    else if (m_renderer && !m_fonts.count(kFallbackFont))
      Trace(TRACE_ERROR, "VantorGraphics: the fallback font %s is missing from %s; unknown fonts draw with font 0",
            kFallbackFont, fonts.string().c_str());
    return true;
  }

  bool VantorGraphics::LoadAtlas(const std::string &folder)
  {
    boost::system::error_code error;
    if (!boost::filesystem::exists(folder, error))
      return false;
    if (!m_renderer || !boost::filesystem::is_directory(folder, error))
      return true;
    for (const boost::filesystem::path &entry : Entries(folder))
    {
      if (entry.extension().string() != ".atlas")
        continue;
      DirectVantor::Handle handle;
      m_renderer->LoadAtlas(handle, entry.filename().string());
      m_atlases[entry.filename().string()] = handle;
    }
    return true;
  }

  DirectVantor::Handle VantorGraphics::LoadTexture(const std::string &name)
  {
    auto found = m_textures.find(name);
    if (found != m_textures.end())
      return found->second;
    if (!m_renderer)
      return DirectVantor::Handle::Invalid();
    // A file that is there and failed was named when it failed; until it
    // changes, asking again costs a look at it, not a read and a decode. A
    // file read (a space, level or archetype) whose objects name it still
    // says so once among its own lines, so the file that draws Default.png
    // is named too.
    if (const std::string *broken = m_failedTextures.StillFailing(name))
    {
      if (g_Serializer.Reading())
        ReportUnloaded(*broken, std::string(), FallbackDrawn(), true);
      return FallbackTexture();
    }
    // The name comes from a file, an atlas or a script: it is judged before
    // it becomes a path, and a refused one opens nothing, so its one line is
    // the same whatever lies outside content/. It draws the fallback, as a
    // missing texture does. Neither keeps a record of its own: a script
    // asking for a new name every frame would grow the program by one each
    // time. It answers the fallback's id, and the line goes through the
    // count of the file being read, or the engine's outside a read.
    std::string refusal;
    const std::string path =
      ContentPath(ContentKind::Texture, name, "Texture not loaded; the fallback is drawn", &refusal);
    if (path.empty())
    {
      g_Serializer.Repeated(TRACE_WARNING, "texture names that cannot be used", "%s", refusal.c_str());
      return FallbackTexture();
    }
    DirectVantor::Handle handle;
    DirectVantor::TextureFailure failure;
    if (m_renderer->LoadTextureIfReadable(handle, path, failure))
    {
      m_textures[name] = handle;
      return handle;
    }
    m_failedTextures.Remember(name, DirectVantor::NormalizePath(path), failure);
    // A name of no file is one of as many as a script can make up: those
    // share their kind's count. A file that is there is named by its path.
    ReportUnloaded(path, failure.m_reason, FallbackDrawn(), !failure.m_missing);
    return FallbackTexture();
  }

  bool VantorGraphics::FallbackDrawn()
  {
    const DirectVantor::Texture *drawn = m_renderer ? m_renderer->GetTexture(FallbackTexture()) : nullptr;
    return drawn && drawn->m_shaderResourceView;
  }

  DirectVantor::Handle VantorGraphics::FallbackTexture()
  {
    auto found = m_textures.find(kFallbackTexture);
    if (found != m_textures.end())
      return found->second;
    // Without its file the fallback is one record of no file, drawing the
    // renderer's own fallback or nothing; it is made once.
    if (!m_fallbackTexture.IsValid() && m_renderer)
      m_renderer->LoadTextureFile(m_fallbackTexture, std::string());
    return m_fallbackTexture;
  }

  void VantorGraphics::ReportUnloaded(const std::string &path, const std::string &reason, bool fallbackDrawn,
                                      bool byPath)
  {
    // A file can name a broken or missing texture on every object it holds,
    // a script on every frame: the reader's or decoder's line and the
    // warning go through the file's count, or the engine's outside a file
    // read. A file that is there is named by its path, once in each file
    // read and under a count of its own outside one, so no broken file is
    // hidden behind others.
    const std::string fallback = m_renderer->GetContentPrefix() + kFallbackTexture;
    const char *drawn = fallbackDrawn ? " is drawn in its place" : " cannot be loaded either";
    if (!byPath)
    {
      if (!reason.empty())
        g_Serializer.Repeated(TRACE_ERROR, "texture files that cannot be used", "%s", reason.c_str());
      g_Serializer.Repeated(TRACE_WARNING, "textures that cannot be loaded", "Texture %s cannot be loaded; %s%s",
                            path.c_str(), fallback.c_str(), drawn);
      return;
    }
    if (!reason.empty())
      g_Serializer.RepeatedKeyed(TRACE_ERROR, "texture files that cannot be used", path, "%s", reason.c_str());
    g_Serializer.RepeatedKeyed(TRACE_WARNING, "textures that cannot be loaded", path,
                               "Texture %s cannot be loaded; %s%s", path.c_str(), fallback.c_str(), drawn);
  }

  void VantorGraphics::ReloadTextures()
  {
    if (!m_renderer)
      return;
    // Every file that failed is tried again at its next request.
    m_failedTextures.Clear();
    m_renderer->ReloadTextures();
    for (const auto &[name, handle] : m_textures)
    {
      const DirectVantor::Texture *texture = m_renderer->GetTexture(handle);
      // The fallback's own record has no path: it names no file to miss.
      if (texture && !texture->IsOwnImage() && !texture->m_path.empty())
        ReportUnloaded(texture->m_path, texture->Failure().m_reason, texture->m_shaderResourceView != nullptr,
                       !texture->Failure().m_missing);
    }
  }

  DirectVantor::Handle VantorGraphics::GetAtlas(const std::string &name) const
  {
    auto found = m_atlases.find(name + ".atlas");
    return found == m_atlases.end() ? DirectVantor::Handle::Invalid() : found->second;
  }

  int VantorGraphics::GetFontID(const std::string &name)
  {
    auto found = m_fonts.find(name);
    if (found != m_fonts.end())
      return found->second;
    // Scripts ask every frame: each unknown name is reported once, while
    // the names are few; a script asking for a new one each time goes
    // through the count of repeated lines and grows nothing.
    constexpr std::size_t kUnknownFontsKept = 16;
    bool report = false;
    if (m_unknownFonts.count(name) == 0)
    {
      if (m_unknownFonts.size() < kUnknownFontsKept)
      {
        m_unknownFonts.insert(name);
        report = true;
      }
      else
        report = TakeRepeatedLine(TRACE_ERROR, "fonts asked for that are not loaded");
    }
    if (report)
      Trace(TRACE_ERROR, "VantorGraphics: font %s is not loaded; %s is used", name.c_str(), kFallbackFont);
    auto fallback = m_fonts.find(kFallbackFont);
    return fallback != m_fonts.end() ? fallback->second : 0;
  }

  void VantorGraphics::Update(float /*dt*/)
  {
    m_spritesDrawn = m_stringsDrawn = m_otherDrawn = 0;
    if (!m_renderer)
      return;
    m_renderer->ClearFrame();

    // Through the surface, so its world flag follows the camera.
    Surface::SetCamState(0);
    bool noLight = g_Engine && g_Engine->m_editing && !g_Engine->m_editorLight;
    m_renderer->StartBatches(3, noLight);
    if (g_Engine)
    {
      // Draw handlers may create or queue spaces; walk the list as the pass began.
      std::vector<GameSpace *> spaces = g_Engine->GetSpaces();
      for (GameSpace *space : spaces)
      {
        if (!space->m_started || space->GetHidden())
          continue;
        m_renderer->SetCurrentLayer(0);
        space->GetHooks().Call(Events::PreDraw);
        m_renderer->SetCurrentLayer(1);
        space->GetHooks().Call(Events::Draw);
        m_renderer->SetCurrentLayer(2);
        space->GetHooks().Call(Events::PostDraw);
      }
    }
    // The scripts draw once per frame, after every space.
    m_renderer->SetCurrentLayer(1);
    LuaInterface::Call(Lua(), "hook.Call", "Draw");
    m_renderer->SetCurrentLayer(2);
    LuaInterface::Call(Lua(), "hook.Call", "PostDraw");
    Broadcast(MSG_WORLD_DRAWN);
    // The physics system answers the broadcast with plain records; they belong
    // to this pass, under its camera and on its last layer.
    if (g_Physics && g_Physics->GetDebugDraw())
      DrawPhysicsDebug(g_Physics->GetDebugDrawing());
    m_renderer->EndPass();

    Surface::SetCamState(2);
    m_renderer->StartBatches(2, true);
    m_renderer->SetCurrentLayer(0);
    Broadcast(MSG_DRAW_INTERFACE);
    m_renderer->SetCurrentLayer(1);
    Broadcast(MSG_AFTER_DRAW);
    m_renderer->EndPass();
    Surface::SetCamState(2);

    m_renderer->Present();

    if (Keyboard::IsDown(VK_CONTROL) && Keyboard::IsPressed(VK_OEM_3))
      ReloadTextures();
  }

  void VantorGraphics::ReceiveMessage(Message *message)
  {
    if (!message)
      return;
    switch (message->m_id)
    {
      case MSG_WINDOW_RESIZED:
        // Only a real resize record carries a size to read.
        if (auto *resize = dynamic_cast<ResizeMessage *>(message); resize && m_renderer)
        {
          m_windowWidth = static_cast<int>(resize->m_width);
          m_windowHeight = static_cast<int>(resize->m_height);
          m_renderer->Resize(m_windowWidth, m_windowHeight);
          // The scripts lay out for the letterboxed picture, not the window.
          int width = m_renderer->GetViewport().width;
          int height = m_renderer->GetViewport().height;
          LuaInterface::Call(Lua(), "WindowResize", width, height);
        }
        break;
      case MSG_WINDOW_DEACTIVATED:
        if (m_renderer)
          m_renderer->SetFullscreen(false);
        break;
      case MSG_WINDOW_ACTIVATED:
        if (m_renderer)
          m_renderer->SetFullscreen(Surface::GetFullScreen() && !g_EditorMode);
        break;
      case MSG_ENGINE_STARTED:
        if (g_Engine && g_Engine->m_window && g_Engine->m_window->GetHandle())
          g_Engine->m_window->GetHandle()->Show();
        if (m_renderer)
          m_renderer->SetFullscreen(Surface::GetFullScreen() && !g_EditorMode);
        break;
      default:
        break;
    }
  }
}
