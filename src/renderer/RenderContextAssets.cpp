/*
 * Loads textures, fonts and atlases from content files, keeps them in lists the context owns, and
 * finds them again by handle or font index. Texture and atlas handles carry a position in their
 * list, not a pointer, so a slot must never move once handed out. LoadTextureFile and LoadAtlas
 * take a slot even when loading fails, while LoadTextureIfReadable and LoadFont add one only on
 * success. Textures and fonts need m_device to exist first; atlases are parsed without checking
 * it.
 */
#include <fstream>
#include <sstream>

#include "engine/debug/ContentFile.h"
#include "engine/debug/LogQuote.h"
#include "engine/debug/TraceLog.h"
#include "renderer/Path.h"
#include "renderer/RenderContext.h"

namespace DirectVantor
{
  using Framework::Trace;
  using Framework::TRACE_ERROR;
  using Framework::Vec2;

  bool RenderContext::LoadTexture(Handle &out, const std::string &name)
  {
    return LoadTextureFile(out, m_contentPrefix + name);
  }

  // The return value, not the handle, tells whether the image loaded: a failed load still gives a
  // handle of type OT_TEXTURE. Only a missing device leaves it invalid.
  bool RenderContext::LoadTextureFile(Handle &out, const std::string &path)
  {
    out = Handle::Invalid();
    if (!DeviceReadyForTexture(path))
      return false;
    auto texture = std::make_unique<Texture>(path);
    const bool loaded = texture->Load(*this);
    // Tested apart from the load result, so a reason left by a load that returned true is logged
    // too.
    if (!texture->Failure().m_reason.empty())
      Trace(TRACE_ERROR, "%s", texture->Failure().m_reason.c_str());
    // The record stays even when nothing loaded, so a reload can still find it.
    out = KeepTexture(std::move(texture));
    return loaded;
  }

  // On failure no record is kept, and the reason goes to the caller through failure instead of the
  // log. With no device, failure stays at its default and only the log tells why.
  bool RenderContext::LoadTextureIfReadable(Handle &out, const std::string &path, TextureFailure &failure)
  {
    out = Handle::Invalid();
    failure = TextureFailure();
    if (!DeviceReadyForTexture(path))
      return false;
    auto texture = std::make_unique<Texture>(path);
    if (!texture->LoadFile(*this, path, failure))
      return false;
    texture->m_ownImage = true;
    out = KeepTexture(std::move(texture));
    return true;
  }

  bool RenderContext::DeviceReadyForTexture(const std::string &path) const
  {
    if (m_device)
      return true;
    Trace(TRACE_ERROR, "Renderer: texture %s loaded before the device exists", Framework::LogText(path).c_str());
    return false;
  }

  // Takes ownership and appends, so the handle's value is the new last index: the third texture
  // gets 2. The handle is also listed in m_allHandles.
  Handle RenderContext::KeepTexture(std::unique_ptr<Texture> texture)
  {
    m_textures.push_back(std::move(texture));
    const Handle handle(OT_TEXTURE, m_textures.size() - 1);
    m_allHandles.push_back(handle);
    return handle;
  }

  // Reads the file at the first call only. Success is remembered by the pointer and failure by
  // m_fallbackFailed, so a missing file is not opened and logged again at each use.
  const Texture *RenderContext::FallbackImage()
  {
    if (m_fallbackImage || m_fallbackFailed)
      return m_fallbackImage.get();
    auto image = std::make_unique<Texture>(m_contentPrefix + "Default.png");
    TextureFailure failure;
    if (!image->LoadFile(*this, image->m_path, failure))
    {
      m_fallbackFailed = true;
      if (!failure.m_reason.empty())
        Trace(TRACE_ERROR, "%s", failure.m_reason.c_str());
      Trace(TRACE_ERROR, "Renderer: the fallback texture %s cannot be loaded; a texture that cannot be loaded draws nothing",
            image->m_path.c_str());
      return nullptr;
    }
    m_fallbackImage = std::move(image);
    return m_fallbackImage.get();
  }

  const Texture *RenderContext::GetTexture(Handle texture) const
  {
    if (texture.type != OT_TEXTURE || texture.value >= m_textures.size())
      return nullptr;
    return m_textures[texture.value].get();
  }

  bool RenderContext::GetTextureSize(Handle texture, uint32_t &width, uint32_t &height) const
  {
    // Zeroed before the lookup, since the overload returning Vec2 ignores the result and relies on
    // getting (0, 0) for a bad handle.
    width = height = 0;
    const Texture *record = GetTexture(texture);
    if (!record)
    {
      // The top byte keeps this report's keys apart from those of other reports: id 3 gives
      // 0x0600000000000003, so each bad id is logged once.
      ReportOnce((6ull << 56) ^ texture.value, "Renderer: size of texture id %llu asked, which is not a texture",
                 static_cast<unsigned long long>(texture.value));
      return false;
    }
    width = record->m_width;
    height = record->m_height;
    return true;
  }

  Vec2 RenderContext::GetTextureSize(Handle texture) const
  {
    uint32_t width = 0, height = 0;
    GetTextureSize(texture, width, height);
    return Vec2(static_cast<float>(width), static_cast<float>(height));
  }

  void RenderContext::ReloadTextures()
  {
    // A texture remade may take a freed texture's place: a light drawn from it
    // is no longer known.
    ForgetHeldLight();
    // The fallback is read again too, at the first texture that needs it.
    m_fallbackImage.reset();
    // Without this, FallbackImage would go on returning null after one failure and never try the
    // file again.
    m_fallbackFailed = false;
    // Records are reloaded in place, so handles given out earlier keep naming the same slots.
    for (auto &texture : m_textures)
      if (texture)
        texture->Reload(*this);
  }

  int RenderContext::LoadFont(const std::string &, const std::string &path)
  {
    // A font that cannot be loaded is drawn with the fallback font: an id of
    // -1 would reach the text calls of every caller that keeps it.
    if (!m_device)
      return kFallbackFont;
    // Read through the one open that judged the file.
    std::vector<std::uint8_t> bytes;
    // An unreadable file and data that gives no font both end as null, so the one check below
    // handles both.
    auto font = Framework::ReadContentFile(NormalizePath(path), "font", bytes) == Framework::ContentFileState::Readable
                  ? Platform::SpriteFont::FromMemory(m_device.get(), bytes.data(), bytes.size(),
                                                     NormalizePath(path).c_str())
                  : nullptr;
    if (!font)
    {
      Trace(TRACE_ERROR, "Renderer: font %s cannot be loaded; the fallback font %d is used", path.c_str(),
            kFallbackFont);
      return kFallbackFont;
    }
    m_fonts.push_back(std::move(font));
    // The id is the index in m_fonts, which GetFont uses directly: the first font loaded gets 0.
    return static_cast<int>(m_fonts.size()) - 1;
  }

  // Always hands out an OT_ATLAS handle; false means that its atlas could not be opened or parsed.
  bool RenderContext::LoadAtlas(Handle &out, const std::string &name)
  {
    ForgetHeldLight();
    out = Handle::Invalid();
    const std::string path = m_contentPrefix + name;
    // Read through the one open that judged the file.
    std::vector<std::uint8_t> bytes;
    const Framework::ContentFileState state = Framework::ReadContentFile(NormalizePath(path), "atlas", bytes);
    std::istringstream file(std::string(bytes.begin(), bytes.end()));
    auto atlas = std::make_unique<Atlas>();
    bool loaded = false;
    if (state != Framework::ContentFileState::Readable)
    {
      Trace(TRACE_ERROR, "Renderer: atlas %s cannot be opened; it stays empty", path.c_str());
    }
    else
    {
      std::string error;
      std::string skipped;
      // Parsing can succeed with parts left out: they are named in skipped, logged, and the atlas
      // still counts as loaded.
      loaded = ParseAtlas(file, *atlas, error, &skipped);
      if (!loaded)
        Trace(TRACE_ERROR, "Renderer: atlas %s is malformed and stays empty: %s", path.c_str(), error.c_str());
      else if (!skipped.empty())
        Trace(TRACE_ERROR, "Renderer: atlas %s cannot be read whole: %s; what cannot be read is skipped",
              path.c_str(), skipped.c_str());
    }
    // A failed atlas keeps its slot (empty), so the atlases after it keep
    // their ids.
    m_atlases.push_back(std::move(atlas));
    out = Handle(OT_ATLAS, m_atlases.size() - 1);
    m_allHandles.push_back(out);
    return loaded;
  }

  const Atlas *RenderContext::GetAtlas(Handle handle) const
  {
    // A handle of another kind names no atlas: answering the first one would
    // draw someone else's frames.
    if (handle.type != OT_ATLAS || handle.value >= m_atlases.size())
    {
      // The handle's type is mixed in from bit 48, so handles of two kinds that share the value 2
      // are reported separately.
      ReportOnce((7ull << 56) ^ (static_cast<unsigned long long>(handle.type) << 48) ^ handle.value,
                 "Renderer: atlas id %llu is not loaded", static_cast<unsigned long long>(handle.value));
      return nullptr;
    }
    return m_atlases[handle.value].get();
  }

  // A handle of another kind returns null silently here, before GetAtlas could report it. An
  // unknown entity name is logged at every call, not once.
  const SequenceMap *RenderContext::GetAtlasEntity(Handle handle, const std::string &entity) const
  {
    if (handle.type != OT_ATLAS)
      return nullptr;
    const Atlas *atlas = GetAtlas(handle);
    if (!atlas)
      return nullptr;
    auto it = atlas->entities.find(entity);
    if (it == atlas->entities.end())
    {
      Trace(TRACE_ERROR, "No animation entity found with name %s", entity.c_str());
      return nullptr;
    }
    return &it->second;
  }
}
