#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <chrono>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

// The simplest possible client of a pseudo-terminal, for checking the
// simulated scanner without the program's own port.
class RawLine {
public:
    explicit RawLine(const QString& path) {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_fd >= 0) {
            termios t{};
            ::tcgetattr(m_fd, &t);
            ::cfmakeraw(&t);
            ::tcsetattr(m_fd, TCSANOW, &t);
        }
    }
    ~RawLine() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool ok() const { return m_fd >= 0; }
    void write(const QByteArray& bytes) {
        [[maybe_unused]] ssize_t n = ::write(m_fd, bytes.constData(), bytes.size());
    }
    // Up to n bytes, waiting at most timeoutMs for all of them.
    QByteArray read(int n, int timeoutMs) {
        using namespace std::chrono;
        const auto end = steady_clock::now() + milliseconds(timeoutMs);
        QByteArray out;
        while (out.size() < n) {
            const auto left = duration_cast<milliseconds>(end - steady_clock::now()).count();
            if (left <= 0)
                break;
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0)
                break;
            char buf[256];
            const ssize_t r = ::read(m_fd, buf, std::min<qsizetype>(sizeof buf, n - out.size()));
            if (r <= 0)
                break;
            out.append(buf, static_cast<int>(r));
        }
        return out;
    }
    // One whole frame: the length byte, then the rest.
    QByteArray readFrame(int timeoutMs = 2000) {
        QByteArray ll = read(1, timeoutMs);
        if (ll.isEmpty() || static_cast<unsigned char>(ll[0]) < 2)
            return ll;
        return ll + read(static_cast<unsigned char>(ll[0]) - 1, timeoutMs);
    }

private:
    int m_fd = -1;
};
