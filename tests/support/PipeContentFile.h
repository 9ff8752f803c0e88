// A pipe standing where a content file is read. A reader that opens it
// waiting for a writer would hang the test for good; here a watchdog waits
// for the read to end, and only after a limit of minutes plays the writer
// (opens the pipe for writing and closes it again, which gives the reader an
// empty file) until the read ends. Released() then tells the test that the
// read had waited for a writer: it fails instead of hanging.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TestSupport
{
  class PipeContentFile
  {
  public:
    explicit PipeContentFile(std::string path, std::chrono::minutes limit = std::chrono::minutes(2))
      : m_path(std::move(path))
    {
      ::unlink(m_path.c_str());
      m_made = ::mkfifo(m_path.c_str(), 0644) == 0;
      m_watchdog = std::thread([this, limit] { Watch(limit); });
    }

    ~PipeContentFile()
    {
      Done();
      ::unlink(m_path.c_str());
    }

    PipeContentFile(const PipeContentFile &) = delete;
    PipeContentFile &operator=(const PipeContentFile &) = delete;

    bool Made() const { return m_made; }

    // The read is over: the watchdog stops. Answers whether it had to play
    // the writer to end the read.
    bool Done()
    {
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done = true;
      }
      m_wake.notify_all();
      if (m_watchdog.joinable())
        m_watchdog.join();
      return m_released;
    }

  private:
    void Watch(std::chrono::minutes limit)
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      if (m_wake.wait_for(lock, limit, [this] { return m_done; }))
        return;
      m_released = true;
      while (!m_done)
      {
        lock.unlock();
        const int writer = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0)
          ::close(writer);
        lock.lock();
        m_wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_done; });
      }
    }

    std::string m_path;
    bool m_made = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    bool m_released = false;
    std::thread m_watchdog;
  };
}
