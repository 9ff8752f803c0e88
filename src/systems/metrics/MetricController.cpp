/*
 * Tallies gameplay events per player and writes a text report when the controller is destroyed.
 * SendMetric wraps a record in a message for the engine to pass round; ReceiveMessage picks out
 * such messages and Record sorts them by kind into counters and logs, stamped with the time Update
 * has summed. WriteFile joins FileName and Report. The report holds only the time, kills, deaths
 * and two of the pickup counts; the rest stays in memory.
 */
#include "systems/metrics/MetricController.h"

#include "engine/core/Engine.h"
#include "engine/core/Message.h"
#include "engine/debug/TraceLog.h"
#include "platform/file/AppendFile.h"
#include "systems/metrics/MetricsData.h"

#include <boost/filesystem.hpp>

#include <cstdio>
#include <sstream>

namespace Framework
{
  namespace
  {
    // localtime_r fills the caller's own struct instead of the static buffer that localtime
    // shares.
    std::tm LocalNow()
    {
      std::time_t now = std::time(nullptr);
      std::tm local{};
      localtime_r(&now, &local);
      return local;
    }

    constexpr int WEAPON_AUTOMATIC = 1;
    constexpr int WEAPON_SHOTGUN = 2;
  }

  void SendMetric(const MetricsData &data)
  {
    if (!g_Engine)
      return;
    // The message gets a pointer to this local copy, which ends with the call, so a receiver must
    // copy the record and not keep the pointer.
    MetricsData copy = data;
    MetricsMessage message(&copy);
    g_Engine->SystemMessage(&message);
  }

  MetricController::MetricController() : m_clock(&LocalNow) {}

  MetricController::~MetricController() { WriteFile(); }

  // Only the clock restarts; counters and logs keep what they hold.
  void MetricController::Initialize() { m_totalTime = 0.0; }

  void MetricController::Update(float dt) { m_totalTime += dt; }

  void MetricController::ReceiveMessage(Message *message)
  {
    if (!message || message->m_id != MSG_METRICS)
      return;
    MetricsData *data = static_cast<MetricsMessage *>(message)->m_data;
    if (data)
      Record(*data);
  }

  void MetricController::Record(const MetricsData &data)
  {
    // Only the low byte names the player; a record for no player (a death
    // without a killer carries -1) or past the fourth touches nothing.
    int p = static_cast<signed char>(data.player & 0xFF);
    // The two marks index no per-player array, so they are handled before the range check, and a
    // mark for player -1 is stored as it is.
    if (data.kind == MetricsData::KIND_MARK_PLAYER)
    {
      m_markPlayer = static_cast<signed char>(p);
      return;
    }
    if (data.kind == MetricsData::KIND_MARK_TIME)
    {
      m_markTime = static_cast<float>(m_totalTime);
      return;
    }
    if (p < 0 || p >= PLAYERS)
      return;
    switch (data.kind)
    {
    case MetricsData::KIND_PICKUP:
      // For a pickup b is the weapon kind; values outside 0..4 are dropped, as they would index
      // past the row.
      if (data.b >= 0 && data.b < WEAPON_KINDS)
        ++m_pickups[p][data.b];
      break;
    // Slot 2 grows with every tally kind, slot 0 with two of them and slot 1 only with this one.
    // One record of each kind leaves 2, 1 and 3 in slots 0, 1 and 2.
    case MetricsData::KIND_TALLY_ALL:
      ++m_tallies[p][1];
      ++m_tallies[p][0];
      ++m_tallies[p][2];
      break;
    case MetricsData::KIND_TALLY_LAST:
      ++m_tallies[p][2];
      break;
    case MetricsData::KIND_TALLY_FIRST_LAST:
      ++m_tallies[p][0];
      ++m_tallies[p][2];
      break;
    case MetricsData::KIND_EVENT:
      m_eventLog[p].push_back({static_cast<float>(m_totalTime), data.c, data.d});
      break;
    case MetricsData::KIND_DEATH:
      // Log entry and counter grow together, so m_deaths matches the length of the log.
      m_deathLog[p].push_back({static_cast<float>(m_totalTime), data.c, data.d});
      ++m_deaths[p];
      break;
    case MetricsData::KIND_KILL:
      ++m_kills[p];
      break;
    case MetricsData::KIND_BUTTON:
      if (data.a >= 0 && data.a < BUTTONS)
        ++m_buttonPresses[p][data.a];
      break;
    default:
      break;
    }
  }

  std::string MetricController::Report() const
  {
    std::ostringstream out;
    // The classic locale keeps digit grouping and decimal commas out, whatever the global locale
    // is. The time prints with six significant digits: 1234.567 becomes 1234.57.
    out.imbue(std::locale::classic());
    out << "Total Round Time: " << m_totalTime << "\n";
    for (int i = 0; i < PLAYERS; ++i)
    {
      out << "********************************\n";
      out << "Player " << i + 1 << "\n";
      out << "Kills: " << static_cast<unsigned>(m_kills[i]) << "\n";
      out << "Deaths: " << static_cast<unsigned>(m_deaths[i]) << "\n";
      out << "Auto-Gun pickups: " << static_cast<unsigned>(m_pickups[i][WEAPON_AUTOMATIC]) << "\n";
      out << "Shotgun pickups: " << static_cast<unsigned>(m_pickups[i][WEAPON_SHOTGUN]) << "\n";
    }
    return out.str();
  }

  std::string MetricController::FileName() const
  {
    // Calling an empty std::function would throw, so a cleared clock falls back to the real time.
    std::tm local = m_clock ? m_clock() : LocalNow();
    char name[80];
    // The hour runs from 1 to 12, so runs ending at 2:15:09 and 14:15:09 on one day share a name
    // and the later report is appended. strftime returns 0 when the text does not fit, and the
    // buffer is then unusable.
    if (std::strftime(name, sizeof(name), "metrics/%d_%m_%Y_%I_%M_%S.txt", &local) == 0)
      return "metrics/metrics.txt";
    return name;
  }

  bool MetricController::WriteFile() const
  {
    std::string path = m_root.empty() ? FileName() : m_root + "/" + FileName();
    // A fresh checkout has no "metrics" folder; make it rather than lose the run.
    boost::system::error_code error;
    // The error_code form does not throw, which matters because the destructor calls this. Its
    // result needs no check: if the folder is missing, the open below fails and is logged.
    boost::filesystem::path folder = boost::filesystem::path(path).parent_path();
    if (!folder.empty())
      boost::filesystem::create_directories(folder, error);
    // A link planted under the stamped name would have the match's
    // statistics appended to whatever file it names.
    std::string why;
    std::FILE *file = Platform::OpenFileToAppend(path, why);
    if (!file)
    {
      Trace(TRACE_ERROR, "Could not open the statistics file \"%s\": %s; the statistics are not written",
            path.c_str(), why.c_str());
      return false;
    }
    std::string text = Report();
    // The stored text files end their lines with a carriage return too.
    std::string crlf;
    // The report has 25 lines, 1 for the time and 6 for each of 4 players, so 32 spare bytes cover
    // the added carriage returns without a reallocation.
    crlf.reserve(text.size() + 32);
    for (char c : text)
    {
      if (c == '\n')
        crlf += '\r';
      crlf += c;
    }
    bool written = std::fwrite(crlf.data(), 1, crlf.size(), file) == crlf.size();
    // fclose stands first so that it runs even after a short write; its result counts because
    // buffered bytes may reach the disk only here.
    written = std::fclose(file) == 0 && written;
    if (!written)
      Trace(TRACE_ERROR, "Could not write the statistics file \"%s\"", path.c_str());
    return written;
  }
}
