#pragma once

#include <csignal>
#include <sys/resource.h>

// While it lives, the process may write files of at most `bytes` bytes: a
// write beyond breaks off half-way, as on a full disk (the signal that
// would end the process is ignored meanwhile).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : m_signal(std::signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limited = m_old;
        limited.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // Whether the limit holds (a test that needs it asserts this).
    bool set() const { return m_set; }

private:
    rlimit m_old{};
    void (*m_signal)(int);
    bool m_set = false;
};
