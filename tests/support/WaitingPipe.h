#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A named pipe made at `path`, with nothing writing into it. A program that
// opens it to read waits for a writer; so that a test of such a program
// fails rather than hangs, the pipe is given a writer (which writes nothing
// and goes) once `patience` has passed while the test has not ended.
class WaitingPipe {
public:
    explicit WaitingPipe(const QString& path,
                         std::chrono::milliseconds patience = std::chrono::seconds(5))
        : m_path(path.toLocal8Bit()), m_made(::mkfifo(m_path.constData(), 0600) == 0),
          m_rescuer([this, patience] {
              const auto until = std::chrono::steady_clock::now() + patience;
              while (!m_done && std::chrono::steady_clock::now() < until)
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              // A writer opened without waiting succeeds only while a reader
              // waits on the other end.
              while (!m_done) {
                  const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                  if (fd >= 0) {
                      m_rescued = true;
                      ::close(fd);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          }) {}
    ~WaitingPipe() {
        m_done = true;
        m_rescuer.join();
        ::unlink(m_path.constData());
    }
    WaitingPipe(const WaitingPipe&) = delete;
    WaitingPipe& operator=(const WaitingPipe&) = delete;

    bool made() const { return m_made; }
    // A reader waited on the pipe until it was given a writer.
    bool rescued() const { return m_rescued; }

private:
    QByteArray m_path;
    bool m_made;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_rescued{false};
    std::thread m_rescuer;
};
