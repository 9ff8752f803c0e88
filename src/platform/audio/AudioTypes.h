#pragma once

#include <cstdint>
#include <string>

// The audio layer's records and constants, shaped like the sound middleware the
// engine was written against: value ranges and numbering follow it, so engine
// code can pass the numbers it was designed with.
namespace Platform::Audio
{
  // Every call returns one of these; nothing in the layer throws or aborts.
  enum Result : int
  {
    OK = 0,
    ERR_INVALID_HANDLE = 1,
    ERR_INVALID_PARAM = 2,
    ERR_UNINITIALIZED = 3,
    ERR_INITIALIZED = 4,
    ERR_ALREADY_CREATED = 5,
    ERR_OUTPUT_INIT = 6,
    ERR_FILE_NOTFOUND = 7,
    ERR_FILE_BAD = 8,
    ERR_FORMAT = 9,
    ERR_MEMORY = 10,
    ERR_CHANNEL_ALLOC = 11,
    ERR_EVENT_NOTFOUND = 12,
    ERR_BANK_ALREADY_LOADED = 13,
    ERR_NOT_LOADED = 14,
    ERR_UNSUPPORTED = 15,
    ERR_HEADER_MISMATCH = 16,
    ERR_INTERNAL = 17,
  };

  // The published text of a result code ("Unknown error." for codes outside the table).
  const char *ErrorString(int result);

  // A 16-byte id, written as "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}".
  struct Guid
  {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};

    bool operator==(const Guid &other) const;
    bool operator!=(const Guid &other) const { return !(*this == other); }
    bool IsZero() const { return *this == Guid{}; }
  };

  // Reads the braced form (braces optional, hex digits of either case); false and
  // a zero id for anything else.
  bool ParseGuid(const std::string &text, Guid *out);
  std::string FormatGuid(const Guid &guid);

  enum OutputType : int
  {
    OUTPUT_AUTODETECT = 0,
    OUTPUT_UNKNOWN = 1,
    OUTPUT_NOSOUND = 2,
  };

  // Sound and channel mode bits.
  using Mode = unsigned int;
  constexpr Mode MODE_DEFAULT = 0x0;
  constexpr Mode MODE_LOOP_OFF = 0x1;
  constexpr Mode MODE_LOOP_NORMAL = 0x2;
  constexpr Mode MODE_CREATESTREAM = 0x80;

  constexpr unsigned INIT_NORMAL = 0x0;

  enum StopMode : int
  {
    STOP_ALLOWFADEOUT = 0,
    STOP_IMMEDIATE = 1,
  };

  enum ChannelControlType : int
  {
    CONTROL_CHANNEL = 0,
    CONTROL_CHANNELGROUP = 1,
  };

  enum ChannelCallbackType : int
  {
    CHANNEL_CALLBACK_END = 0,
    CHANNEL_CALLBACK_VIRTUALVOICE = 1,
    CHANNEL_CALLBACK_SYNCPOINT = 2,
    CHANNEL_CALLBACK_OCCLUSION = 3,
  };

  // Event instance callback kinds: bits, so one mask selects several.
  using EventCallbackType = unsigned int;
  constexpr EventCallbackType EVENT_CALLBACK_CREATED = 0x01;
  constexpr EventCallbackType EVENT_CALLBACK_DESTROYED = 0x02;
  constexpr EventCallbackType EVENT_CALLBACK_STARTING = 0x04;
  constexpr EventCallbackType EVENT_CALLBACK_STARTED = 0x08;
  constexpr EventCallbackType EVENT_CALLBACK_RESTARTED = 0x10;
  constexpr EventCallbackType EVENT_CALLBACK_STOPPED = 0x20;
  constexpr EventCallbackType EVENT_CALLBACK_START_FAILED = 0x40;
  constexpr EventCallbackType EVENT_CALLBACK_ALL = 0xFFFFFFFFu;

  enum PlaybackState : int
  {
    PLAYBACK_PLAYING = 0,
    PLAYBACK_SUSTAINING = 1,
    PLAYBACK_STOPPED = 2,
    PLAYBACK_STARTING = 3,
    PLAYBACK_STOPPING = 4,
  };

  // The DSP kinds a DSP can be created with: numbers 0 up to this bound.
  constexpr int DSP_TYPE_COUNT = 40;

  // Percentages of the time between two updates.
  struct CpuUsage
  {
    float dspUsage = 0.0f;
    float streamUsage = 0.0f;
    float geometryUsage = 0.0f;
    float updateUsage = 0.0f;
    float studioUsage = 0.0f;
  };

  struct BufferInfo
  {
    int currentUsage = 0;
    int peakUsage = 0;
    int capacity = 0;
    int stallCount = 0;
    float stallTime = 0.0f;
  };

  struct BufferUsage
  {
    BufferInfo studioCommandQueue;
    BufferInfo studioHandle;
  };

  // The layer's bookkeeping of the bytes it holds for sounds and objects.
  Result MemoryGetStats(int *currentAllocated, int *maxAllocated);

  // Identity of a pooled object: its slot and the slot's generation when the
  // handle was issued. A stale handle (the object was released, or the system
  // that made it is gone) no longer matches and every call on it reports
  // ERR_INVALID_HANDLE.
  struct HandleId
  {
    static constexpr uint32_t kNoSlot = 0xFFFFFFFFu;
    uint32_t slot = kNoSlot;
    uint32_t generation = 0;

    bool IsNull() const { return slot == kNoSlot; }
    bool operator==(const HandleId &other) const { return slot == other.slot && generation == other.generation; }
  };
}
