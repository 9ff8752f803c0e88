#pragma once

#include "platform/audio/AudioTypes.h"

#include <string>
#include <vector>

namespace Platform::Audio::Studio
{
  // A bank is a text file of our own:
  //
  //   QBANK 1
  //   # comment
  //   bus    id={guid} path="bus:/Music"
  //   event  id={guid} path="event:/QuelmBass" file="samples/quelm_bass.wav"
  //          loop=1 volume=0.95 parameters=0 bus="bus:/Music"      (one line)
  //   string id={guid} path="event:/QuelmBass"
  //
  // Records are one per line, fields are key=value with values either bare or
  // double-quoted (no escapes). Unknown keys are skipped so newer tools can add
  // fields; a missing header, an unknown record, a bad id, number or path makes
  // the whole bank bad. An event's file is relative to the bank's folder.
  struct BankBus
  {
    Guid id;
    std::string path;
  };

  struct BankEvent
  {
    Guid id;
    std::string path;
    std::string file;
    bool loop = false;
    float volume = 1.0f;
    int parameterCount = 0;
    std::string bus = "bus:/";
  };

  struct BankString
  {
    Guid id;
    std::string path;
  };

  struct BankContents
  {
    std::vector<BankBus> buses;
    std::vector<BankEvent> events;
    std::vector<BankString> strings;
  };

  constexpr int kMaxEventParameters = 64;

  // OK, or ERR_FILE_BAD with the offending line's number and reason in error.
  Result ParseBank(const std::string &text, BankContents *contents, std::string *error);
  // ERR_FILE_NOTFOUND when the file cannot be read, else as ParseBank.
  Result ReadBankFile(const std::string &path, BankContents *contents, std::string *error);
  // The text ParseBank reads back into the same contents ("\r\n" line ends).
  std::string WriteBank(const BankContents &contents);
}
