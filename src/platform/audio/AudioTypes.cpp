/*
 * Gives result codes their English text and converts 16-byte ids between their binary fields and
 * the written hex form. FormatGuid writes braces and lower case, while ParseGuid also takes upper
 * case and text without braces, so parsing what FormatGuid wrote gives back an equal id. Nothing
 * here keeps state between calls, so they may come in any order.
 */
#include "platform/audio/AudioTypes.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace Platform::Audio
{
  // Takes a plain int, so any number may be passed. The texts are string literals, which the
  // caller must not free.
  const char *ErrorString(int result)
  {
    switch (result)
    {
    case OK: return "No errors.";
    case ERR_INVALID_HANDLE: return "An invalid object handle was used.";
    case ERR_INVALID_PARAM: return "An invalid parameter was passed to this function.";
    case ERR_UNINITIALIZED: return "This command failed because the system was not initialized.";
    case ERR_INITIALIZED: return "Cannot call this command after the system has been initialized or while sounds exist.";
    case ERR_ALREADY_CREATED: return "Another audio system is already open.";
    case ERR_OUTPUT_INIT: return "Error initializing the output device.";
    case ERR_FILE_NOTFOUND: return "File not found.";
    case ERR_FILE_BAD: return "Error loading file: its contents are malformed.";
    case ERR_FORMAT: return "Unsupported file or audio format.";
    case ERR_MEMORY: return "Not enough memory or resources.";
    case ERR_CHANNEL_ALLOC: return "Error trying to allocate a channel: every channel is in use.";
    case ERR_EVENT_NOTFOUND: return "The requested event, bus or id could not be found.";
    case ERR_BANK_ALREADY_LOADED: return "A bank with the same path or id is already loaded.";
    case ERR_NOT_LOADED: return "The specified resource is not loaded, so it can't be used.";
    case ERR_UNSUPPORTED: return "A command issued was not supported by this object.";
    case ERR_HEADER_MISMATCH: return "The version of the caller does not match the version of the audio layer.";
    case ERR_INTERNAL: return "An error occurred that wasn't supposed to.";
    default: return "Unknown error.";
    }
  }

  bool Guid::operator==(const Guid &other) const
  {
    // data4 is an array, so == on it would compare addresses; memcmp compares its eight bytes.
    return data1 == other.data1 && data2 == other.data2 && data3 == other.data3 &&
           std::memcmp(data4, other.data4, sizeof(data4)) == 0;
  }

  bool ParseGuid(const std::string &text, Guid *out)
  {
    if (!out)
      return false;
    *out = Guid{};
    std::string digits;
    size_t begin = 0;
    size_t end = text.size();
    // Braces are dropped only as a pair. A lone brace stays in the text and fails the length or
    // the digit check below.
    if (end - begin >= 2 && text[begin] == '{' && text[end - 1] == '}')
    {
      ++begin;
      --end;
    }
    // Exactly 8-4-4-4-12 hex digits.
    static const size_t dashes[] = {8, 13, 18, 23};
    if (end - begin != 36)
      return false;
    // digits ends up with the 32 hex digits and no dashes, which is why the fields below start at
    // 0, 8, 12 and 16.
    for (size_t i = 0; i < 36; ++i)
    {
      const char c = text[begin + i];
      const bool dash = i == dashes[0] || i == dashes[1] || i == dashes[2] || i == dashes[3];
      if (dash)
      {
        if (c != '-')
          return false;
      }
      else if (!std::isxdigit(static_cast<unsigned char>(c)))
        return false;
      else
        digits.push_back(c);
    }
    auto hex = [&](size_t at, size_t count) {
      unsigned long long value = 0;
      for (size_t i = 0; i < count; ++i)
      {
        // The loop above let only hex digits through, so after lower-casing two cases remain: "1F"
        // gives 1 * 16 + 15 = 31.
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(digits[at + i])));
        value = value * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : c - 'a' + 10);
      }
      return value;
    };
    // Built aside and copied to out last.
    Guid guid;
    guid.data1 = static_cast<uint32_t>(hex(0, 8));
    guid.data2 = static_cast<uint16_t>(hex(8, 4));
    guid.data3 = static_cast<uint16_t>(hex(12, 4));
    // Two digits make one byte; the last turn, i = 7, reads digits 30 and 31.
    for (size_t i = 0; i < 8; ++i)
      guid.data4[i] = static_cast<uint8_t>(hex(16 + 2 * i, 2));
    *out = guid;
    return true;
  }

  std::string FormatGuid(const Guid &guid)
  {
    // The text is 38 characters with its braces, 39 with the terminator.
    char text[40];
    std::snprintf(text, sizeof(text), "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", guid.data1, guid.data2,
                  guid.data3, guid.data4[0], guid.data4[1], guid.data4[2], guid.data4[3], guid.data4[4], guid.data4[5],
                  guid.data4[6], guid.data4[7]);
    return text;
  }
}
