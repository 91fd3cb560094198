#pragma once

#include <QDateTime>
#include <QProcess>
#include <QString>

#include <memory>

// A print server of the tests' own: cupsd with its configuration, spool and
// socket in a directory of its own, no network port, and stopped again by
// the test that started it. The tests' program talks to it through
// CUPS_SERVER, which every test of this executable has pointed at its socket
// from the start, so that no test sees the machine's own printers.
//
// Its default queue, kQueue, passes the PDF it is sent through the
// scheduler's PDF filter into a file of the server's directory, so that its
// text can be read back. Run as root it also has kCupsPdfQueue, the PDF
// printer of printer-driver-cups-pdf, which writes into the job owner's
// ~/PDF; it goes through PostScript (which keeps no text to read back) and
// runs only as root.
class PrivateCups {
public:
    static constexpr const char* kQueue = "ZQD_PDF";
    static constexpr const char* kCupsPdfQueue = "ZQD_CUPS_PDF";

    PrivateCups();
    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    // The directory and socket (fixed for the life of the process).
    static QString directory();
    static QString socketPath();

    // Starts the server and sets up the queue; false with the reason.
    bool start(QString* why);
    void stop();
    bool hasCupsPdfQueue() const { return m_cupsPdf; }

    // Waits until the queue has finished its jobs and returns the PDF it
    // wrote since the given time; empty with the reason when there is none.
    QString waitForOutput(const QString& queue, const QDateTime& since, QString* why);
    // Removes what the queue wrote outside the server's directory.
    void removeOutput(const QString& path);

private:
    bool run(const QString& program, const QStringList& arguments, QString* output);
    QString errorLogTail() const;

    std::unique_ptr<QProcess> m_server;
    bool m_cupsPdf = false;
    bool m_createdPdfDirectory = false;
    bool m_createdCupsPdfLog = false;
    QString m_pdfDirectory;
};
