#pragma once

#include "platform/audio/AudioTypes.h"

namespace Framework
{
  // What the audio system shows on the debug display.
  struct AudioDebugData
  {
    Platform::Audio::CpuUsage m_cpuUsage;
    Platform::Audio::BufferUsage m_bufferUsage;
    int m_peakMemory = 0;
    int m_channelsPlaying = 0;
  };
}
