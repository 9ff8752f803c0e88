#pragma once

namespace Framework
{
  // What a gameplay component reports to the statistics: filled on the
  // sender's stack and broadcast inside a MetricsMessage, copied at once by
  // the receiver.
  struct MetricsData
  {
    enum EKind
    {
      KIND_PICKUP = 0,
      KIND_TALLY_ALL = 1,
      KIND_TALLY_LAST = 2,
      KIND_TALLY_FIRST_LAST = 3,
      KIND_EVENT = 4,
      KIND_DEATH = 5,
      KIND_KILL = 6,
      KIND_BUTTON = 7,
      KIND_MARK_PLAYER = 8,
      KIND_MARK_TIME = 9,
    };

    int player = 0;
    int kind = 0;
    int a = 0;
    int b = 0;
    int c = 0;
    int d = 0;
  };

  // Broadcasts one record to every system.
  void SendMetric(const MetricsData &data);
}
