#pragma once

#include <QDateTime>
#include <QMutex>
#include <QString>

#include <cstdint>
#include <functional>

// A plain-text trace of the conversation with the scanner, one file per
// connection, for diagnosis in the field. Each line is the tick count, TAB,
// the milliseconds since the previous write that reached the file, TAB, the
// text, CR LF; a text equal to the previous one is not written again. The
// file is opened and closed for every line, so what was written is on disk.
//
// Written from the GUI thread and from the reply-wait worker; one lock
// around every operation keeps lines whole and none is lost to the other
// writer.
class TLog {
public:
    // Sources of the tick count (milliseconds since system start, 32 bits)
    // and of the local time; empty members use the system's.
    struct Clock {
        std::function<std::uint32_t()> tick;
        std::function<QDateTime()> now;
    };

    // An empty directory means the temporary directory of the environment
    // (TEMP, TMP, TMPDIR, the first naming an existing directory), else the
    // current directory.
    explicit TLog(const QString& directory, Clock clock = {});
    ~TLog();
    TLog(const TLog&) = delete;
    TLog& operator=(const TLog&) = delete;

    // Begins a new file named prefix + "_" + yyyymmddhhnnss (+ "_" + n when
    // that name is taken) + ".txt" and writes its Start line. 0 when the
    // file was made, else the system's code (errno) of the refusal: the log
    // then counts as started and its lines are dropped.
    int Start(const QString& prefix);
    // Writes the Stop line and ends the file.
    void Stop();
    bool IsStarted() const;
    // Appends one line; does nothing while no file is started.
    void Write(const QString& text);

    // The directory that receives the files, fixed at construction unless
    // it takes no file (below).
    QString Directory() const { return FDirectory; }

    // Where the log can write, checked once before it is announced.
    struct DirectoryCheck {
        // Why the directory took no file (errno); 0 when it took one.
        int errorCode = 0;
        // The directory that was checked.
        QString checked;
        // Whether another directory took a file and is the log's now: the
        // first of TEMP, TMP, TMPDIR, /tmp and the current directory that
        // does. When none does, the log writes nothing.
        bool moved = false;
    };
    DirectoryCheck CheckDirectory();
    // 0 when a file can be made in the directory, else the system's code.
    static int ProbeDirectory(const QString& directory);
    // The current file; empty while none is started.
    QString FileName() const;

private:
    static QString EnvDirectory(const char* variable);
    void WriteLocked(const QString& text);
    QString TimeText() const;

    QString FFileName;
    QString FDirectory;
    std::uint64_t FLastTick = 0;
    QString FLastText;
    Clock FClock;
    mutable QMutex FLock;
};

// The one log; null unless the program was started with "DEBUG". Test it
// before every call.
extern TLog* Log;
