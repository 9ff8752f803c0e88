// Tests run in the source tree; an engine made by the program's own start
// (CreateEngine) would write its statistics file there as it ends.
#pragma once

#include <filesystem>
#include <system_error>

#include "engine/core/Engine.h"
#include "systems/metrics/MetricController.h"

namespace TestSupport
{
  // Sends the engine's statistics file to a folder under the temporary one.
  inline void SendStatisticsAway(Framework::Engine &engine)
  {
    auto *metrics = dynamic_cast<Framework::MetricController *>(engine.FindSystem("VantorMetrics"));
    if (!metrics)
      return;
    std::error_code error;
    metrics->m_root = (std::filesystem::temp_directory_path(error) / "quorvik-test-statistics").string();
  }
}
