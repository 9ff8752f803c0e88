/*
 * Copies the statistics record out of each metrics message that carries one, so a test can read it
 * after the message is gone.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/core/ISystem.h"
#include "engine/core/Message.h"
#include "systems/metrics/MetricsData.h"

namespace Framework::Testing
{
  // A system that keeps every statistics record the engine broadcasts.
  class MetricsProbe : public ISystem
  {
  public:
    // The vector belongs to the caller and must outlive the probe.
    explicit MetricsProbe(std::vector<MetricsData> &records) : m_records(records) {}
    void Update(float) override {}
    void ReceiveMessage(Message *message) override
    {
      if (message && message->m_id == MSG_METRICS && static_cast<MetricsMessage *>(message)->m_data)
        m_records.push_back(*static_cast<MetricsMessage *>(message)->m_data);
    }
    std::string GetName() override { return "MetricsProbe"; }

    std::vector<MetricsData> &m_records;
  };
}
