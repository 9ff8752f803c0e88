/*
 * Keeps tweak bars as records in a pool whose slots can move, and re-points the handle table after
 * a move so that a Handle still finds its bar. Engine messages drive the library: graphics ready
 * starts it, a resize passes on the new size, and the after-draw message draws the bars. Removal
 * takes two steps: a bar is marked first, and DeleteMarkedBars later frees the library bar, the
 * record and the handle together.
 */
#include "systems/anttweak/AntTweakModule.h"

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Message.h"
#include "engine/memory/Relocate.h"
#include "platform/tweak/Tweak.h"
#include "systems/graphics/VantorGraphics.h"

namespace Framework
{
  AntTweakModule *g_AntTweak = nullptr;

  namespace Tw = Platform::Tweak;

  AntTweakModule::AntTweakModule()
    : m_handles(std::make_unique<HandleManager>()),
      m_pool(sizeof(AntTweak::TBar), s_initialCapacity, RelocateOf<AntTweak::TBar>())
  {
    g_AntTweak = this;
    // Bars see every window message first and may take it.
    if (g_Engine && g_Engine->m_window)
      g_Engine->m_window->m_tweakHandler = [](const Platform::Event &event) { return Tw::HandleEvent(event); };
  }

  AntTweakModule::~AntTweakModule()
  {
    if (g_Engine && g_Engine->m_window)
      g_Engine->m_window->m_tweakHandler = nullptr;
    // The records were built with placement new in pool memory, so their destructors are run by
    // hand.
    for (std::uint32_t i = 0; i < m_pool.Count(); ++i)
      m_pool.GetAs<AntTweak::TBar>(i)->~TBar();
    if (g_AntTweak == this)
      g_AntTweak = nullptr;
  }

  void AntTweakModule::EnsureStarted()
  {
    if (!Tw::IsStarted())
    {
      Tw::Init(false);
      if (GRAPHICS && GRAPHICS->m_windowWidth > 0)
        Tw::WindowSize(GRAPHICS->m_windowWidth, GRAPHICS->m_windowHeight);
    }
  }

  void AntTweakModule::Update(float) { DeleteMarkedBars(); }

  void AntTweakModule::ReceiveMessage(Message *message)
  {
    if (!message)
      return;
    switch (message->m_id)
    {
      case MSG_GRAPHICS_READY:
        Tw::Init(GRAPHICS && GRAPHICS->GetRenderer());
        if (GRAPHICS)
          Tw::WindowSize(GRAPHICS->m_windowWidth, GRAPHICS->m_windowHeight);
        break;
      case MSG_AFTER_DRAW:
        DeleteMarkedBars();
        Tw::Draw();
        break;
      case MSG_WINDOW_RESIZED:
        if (auto *resize = dynamic_cast<ResizeMessage *>(message))
          Tw::WindowSize(static_cast<int>(resize->m_width), static_cast<int>(resize->m_height));
        break;
      default:
        break;
    }
  }

  void AntTweakModule::Shutdown()
  {
    // Freeing from the end leaves no hole for another record to fill, so no handle has to be
    // re-pointed. The handle is removed before the destructor because it is read from the bar.
    while (m_pool.Count() > 0)
    {
      auto *bar = m_pool.GetAs<AntTweak::TBar>(m_pool.Count() - 1);
      m_handles->Remove(bar->m_handle);
      bar->~TBar();
      m_pool.Free(bar);
    }
    Tw::DeleteAllBars();
    Tw::Terminate();
  }

  AntTweak::TBar *AntTweakModule::NewBar(const std::string &name)
  {
    EnsureStarted();
    void *slot = m_pool.Allocate();
    auto *bar = new (slot) AntTweak::TBar(name);
    // Two bars may be asked for under one name (two spaces of one name): the
    // library's bar then takes a numbered name, the record keeps the asked one.
    std::string libraryName = name;
    // With "Space" already taken, the next bar of that name becomes "Space (2)" in the library and
    // the one after it "Space (3)"; SetLabel then shows the asked name again.
    for (int n = 2; Tw::FindBar(libraryName.c_str()); ++n)
      libraryName = name + " (" + std::to_string(n) + ")";
    bar->m_bar = Tw::NewBar(libraryName.c_str());
    if (libraryName != name)
      bar->SetLabel(name);
    bar->m_handle = m_handles->Insert(bar);
    bar->m_remove = false;
    // Allocate may have moved the older records, which leaves their handles pointing at the old
    // slots. A later NewBar or a deletion can move records again, so keep the Handle rather than
    // the returned pointer.
    if (m_pool.Moved())
    {
      for (std::uint32_t i = 0; i < m_pool.Count(); ++i)
      {
        auto *moved = m_pool.GetAs<AntTweak::TBar>(i);
        m_handles->Update(moved, moved->m_handle);
      }
      m_pool.ClearMovedFlag();
    }
    return bar;
  }

  AntTweak::TBar *AntTweakModule::GetBar(Handle handle)
  {
    if (handle == Handle::null)
      return nullptr;
    return static_cast<AntTweak::TBar *>(m_handles->Get(handle));
  }

  AntTweak::TBar *AntTweakModule::MarkBarForRemoval(AntTweak::TBar *bar)
  {
    if (bar)
      bar->m_remove = true;
    return bar;
  }

  void AntTweakModule::MarkAllBarsForRemoval()
  {
    for (std::uint32_t i = 0; i < m_pool.Count(); ++i)
      m_pool.GetAs<AntTweak::TBar>(i)->m_remove = true;
  }

  void AntTweakModule::DeleteMarkedBars()
  {
    // Handles are collected first because Free can move a record, which would upset indexes and
    // pointers held across the loop.
    std::vector<Handle> marked;
    for (std::uint32_t i = 0; i < m_pool.Count(); ++i)
    {
      auto *bar = m_pool.GetAs<AntTweak::TBar>(i);
      if (bar->m_remove)
        marked.push_back(bar->m_handle);
    }
    for (Handle handle : marked)
    {
      AntTweak::TBar *bar = GetBar(handle);
      if (!bar)
        continue;
      Tw::DeleteBar(bar->m_bar);
      bar->m_bar = nullptr;
      // Worked out before Free changes the count. With records A, B and C, freeing A brings C into
      // its slot and C's handle must follow; freeing C moves nothing.
      bool last = static_cast<void *>(bar) == m_pool.Get(m_pool.Count() - 1);
      bar->~TBar();
      m_handles->Remove(handle);
      void *moved = m_pool.Free(bar);
      if (moved && !last)
      {
        // The last record now sits in the freed slot.
        auto *record = static_cast<AntTweak::TBar *>(moved);
        m_handles->Update(record, record->m_handle);
      }
    }
  }
}
