#pragma once

#include <memory>
#include <string>

#include "engine/core/ISystem.h"
#include "engine/memory/HandleManager.h"
#include "engine/memory/ObjectPool.h"
#include "modules/meta/Handle.h"
#include "systems/anttweak/TBar.h"

namespace Framework
{
  // The editor's owner of every tweak bar: starts and stops the bar library,
  // makes bars by name, hands them out by Handle and deletes the marked ones
  // at a safe point of the frame (its update, and before the bars are drawn).
  class AntTweakModule : public ISystem
  {
  public:
    static constexpr std::uint32_t s_initialCapacity = 10;

    AntTweakModule();
    ~AntTweakModule() override;

    void Update(float dt) override;
    void ReceiveMessage(Message *message) override;
    std::string GetName() override { return "AntTweakBar"; }
    void Shutdown() override;

    AntTweak::TBar *NewBar(const std::string &name);
    // Null for a null, stale or released handle.
    AntTweak::TBar *GetBar(Handle handle);
    AntTweak::TBar *MarkBarForRemoval(AntTweak::TBar *bar);
    void MarkAllBarsForRemoval();
    void DeleteMarkedBars();

    int BarCount() const { return static_cast<int>(m_pool.Count()); }
    AntTweak::TBar *BarAt(std::uint32_t index) { return m_pool.GetAs<AntTweak::TBar>(index); }
    // Starts the library without drawing when no renderer announced itself (headless runs).
    void EnsureStarted();

    std::unique_ptr<HandleManager> m_handles;
    ObjectPool m_pool;
  };

  extern AntTweakModule *g_AntTweak;
}
