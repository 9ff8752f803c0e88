#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/ISystem.h"
#include "engine/core/Message.h"

namespace Framework::Testing
{
  // A system that writes every call it receives into a shared journal, as
  // "<name>.<call>", so tests can read the order of calls across systems.
  class RecordingSystem : public ISystem
  {
  public:
    RecordingSystem(std::string name, std::vector<std::string> &journal) : m_name(std::move(name)), m_journal(journal)
    {
    }
    ~RecordingSystem() override { m_journal.push_back(m_name + ".delete"); }

    void RegisterComponents() override { m_journal.push_back(m_name + ".register"); }
    void Initialize() override { m_journal.push_back(m_name + ".initialize"); }
    void Update(float dt) override
    {
      m_lastDt = dt;
      m_journal.push_back(m_name + ".update");
      if (m_onUpdate)
        m_onUpdate();
    }
    void ReceiveMessage(Message *message) override
    {
      m_journal.push_back(m_name + ".message" + std::to_string(message->m_id));
    }
    std::string GetName() override { return m_name; }
    void Shutdown() override { m_journal.push_back(m_name + ".shutdown"); }

    std::string m_name;
    std::vector<std::string> &m_journal;
    std::function<void()> m_onUpdate;
    float m_lastDt = -1.0f;
  };

  // The least a system must give: an update and a name.
  class MinimalSystem : public ISystem
  {
  public:
    void Update(float) override {}
    std::string GetName() override { return "Minimal"; }
  };
}
