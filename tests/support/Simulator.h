#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

// A simulated scanner on the master side of a pseudo-terminal. The program
// (or a test) opens SlavePath() as its serial port. The simulator answers
// every request of the wire protocol from an in-memory file system, logs
// every frame it receives, can pace its replies to a line rate, and can be
// told to misbehave. It frames its replies with its own small builder, so a
// fault of the program's codec cannot hide in a matching fault here.
namespace sim {

// LL + payload + CC: the length byte counts every byte, the checksum makes
// the sum of all bytes 0 modulo 256.
QByteArray Frame(const QByteArray& payload);
bool FrameOk(const QByteArray& frame);
QByteArray Bytes(std::initializer_list<int> values);
QByteArray Ident(int b1, int b2 = 0, int b3 = 0, int b4 = 0);

struct Properties {
    QByteArray date = "2024-03-05";
    QByteArray time = "12:34";
    QByteArray registration = "WA 12345";
    QByteArray manufacturer = "Skoda";
    QByteArray car = "Octavia";
    QByteArray engine = "1.9 TDI";
    QByteArray vin = "TMBAB41U012345678";
    int vinCheck = 0;
    std::int32_t mileage = 123456;
    QByteArray description = "opis";
};

struct Entry {
    QByteArray ident;  // 4 bytes
    QByteArray parent; // 4 bytes, root 00000000
    QByteArray name;   // code-page bytes, at most 24
    int type = 0;      // 0 directory, else the record type
    QByteArray content;
    int chunks = -1; // the chunk count a listing reports; -1: computed from the content
    Properties properties;
};

struct DeviceInfo {
    QByteArray name = "ZQD640";
    QByteArray version = "1.07";
    QByteArray programVersion = "3.9.20";
    QByteArray dateTime = "2024-01-15";
    QByteArray its = "ITS Warszawa";
    QByteArray serial = "ZQD640-000123";
};

struct Image {
    bool present = true;
    QByteArray version = "1.00";
    QByteArray header; // the 33-character header line
    QList<QByteArray> blocks;
    int sizeKiB = 16;
};

enum class FaultKind {
    NoReply,        // the request is not answered (nor carried out)
    WrongChecksum,  // the reply's last byte is off by one
    ShortFrame,     // only `bytes` bytes of the reply go out
    ZeroLength,     // the reply is the single byte 00
    LengthOne,      // the reply is the single byte 01
    ErrorStatus,    // status `status` (bit 0x80) in place of the reply, nothing carried out
    UnsolicitedEnd, // the END frame 04 05 00 F7 in place of the reply
    HangUpMidReply, // `bytes` bytes of the reply, then the line is hung up
    SplitReply,     // `bytes` bytes, a pause of `delayMs`, then the rest
    DelayReply,     // a pause of `delayMs` before the reply
};

struct Fault {
    FaultKind kind = FaultKind::NoReply;
    int command = -1; // the request code it applies to; -1 any
    int times = 1;    // how many requests it spoils; -1 for ever
    int status = 0x81;
    int bytes = 1;
    int delayMs = 0;
};

// The line settings that the program set on the pseudo-terminal.
struct LineState {
    unsigned speed = 0; // bit/s
    int dataBits = 0;
    bool parity = false;
    bool twoStopBits = false;
    bool rtsCts = false;
    bool xonXoff = false;
    bool raw = false; // no echo, no line editing, no output processing
};

class Simulator {
public:
    Simulator();
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Opens the pseudo-terminal and starts answering; false (with Error())
    // when the system has no pseudo-terminals to give.
    bool Start();
    void Stop();
    QString SlavePath() const { return m_slavePath; }
    QString Error() const { return m_error; }
    LineState Line() const;

    // --- the scanner's contents (set before or between exchanges) --------
    void SetDevice(const DeviceInfo& device);
    // The new entry's IDENT follows the scanner's rule: an entry of the
    // directory [a b c 00] is [k a b c], k from 1. Empty when the parent is
    // not a directory that can hold entries.
    QByteArray AddDirectory(const QByteArray& parent, const QByteArray& name);
    QByteArray AddFile(const QByteArray& parent, const QByteArray& name, int type,
                       const QByteArray& content, const Properties& properties = {});
    bool HasEntry(const QByteArray& ident) const;
    Entry EntryOf(const QByteArray& ident) const;
    QList<Entry> Entries() const;
    // The free memory the status reply reports (75 % at the start, for
    // tests); below 0: as the stored files and directories leave it, so
    // that erasing frees it, as for a person trying the program.
    void SetFreePercent(int percent);
    int FreePercent() const;
    void SetTidyRecommended(bool on);
    void SetChunkSize(int bytes); // 1 to 245
    // The result byte of the START reply; -1 sends no result byte.
    void SetStartResult(int result);
    // 0 program, 1 system, 2 loader
    void SetImage(int which, const Image& image);
    Image ImageOf(int which) const;
    // A small scanner of every record type, for people and for smoke tests.
    void LoadDemoContent();

    // --- what happened ----------------------------------------------------
    QList<QByteArray> Received() const;
    void ClearReceived();
    // Waits until at least n frames have been received; false on time-out.
    bool WaitForReceived(int n, int timeoutMs) const;
    int LanguageByte() const;
    bool ServiceMode() const;
    // The blocks of the last image written with the service command, in order.
    QList<QByteArray> WrittenImage() const;
    // Programming takes the image written last in place of the scanner's
    // image of its type, as a scanner does, when its first block begins with
    // an image header (type, date, version), as the images this scanner
    // serves do; an image without one is programmed but replaces none.
    bool Programmed() const;

    // --- misbehaviour -----------------------------------------------------
    void AddFault(const Fault& fault);
    void ClearFaults();
    // The line runs at this many bit/s, 10 bits a byte, both ways: a
    // request counts as received only after its own line time, and no byte
    // of a reply arrives before the line can have carried it. 0: as fast as
    // possible.
    void SetLineRate(int baud);
    // Sends the END frame on its own, as the scanner does to end a session.
    void SendUnsolicitedEnd();
    void SendRaw(const QByteArray& bytes);
    // Waits until everything sent on its own so far is on the line; false
    // on time-out.
    bool WaitForSent(int timeoutMs) const;
    // Closes the master side: the program's tty hangs up.
    void HangUp();
    bool HungUp() const;

private:
    struct Pending {
        QByteArray bytes;
        int splitAt = -1;
        int pauseMs = 0;
        int delayMs = 0;
        bool hangUpAfter = false;
    };

    void Run();
    void Wake();
    void HandleInput(const QByteArray& bytes);
    void HandleFrame(const QByteArray& frame);
    QByteArray Answer(const QByteArray& request);
    QByteArray AnswerTree(const QByteArray& r);
    QByteArray AnswerFile(const QByteArray& r);
    QByteArray AnswerIdn(const QByteArray& r);
    QByteArray AnswerAct(const QByteArray& r);
    QByteArray AnswerFun(const QByteArray& r);
    QByteArray ErrorReply(const QByteArray& request, int status) const;
    void Send(const Pending& p);
    void WritePaced(const QByteArray& bytes);
    void ChargeRequest(qsizetype bytes);
    void CloseMaster();
    bool TakeFault(int command, Fault& fault);

    int IndexOf(const QByteArray& ident) const;
    QList<int> ChildrenOf(const QByteArray& parent) const;
    bool IsDirectory(const QByteArray& ident) const;
    QByteArray NewIdent(const QByteArray& parent) const;
    int ChunkCount(const Entry& e) const;
    int FreePercentNow() const;
    void InstallWrittenImage();

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_received_cv;
    std::thread m_thread;
    bool m_running = false;
    int m_master = -1;
    int m_slaveKeep = -1;
    int m_wake = -1;
    bool m_hungUp = false;
    QString m_slavePath;
    QString m_error;
    QByteArray m_input;
    // When the bytes of the frame being received began to arrive, and when
    // the line in from the program is free again.
    std::chrono::steady_clock::time_point m_inputSince;
    std::chrono::steady_clock::time_point m_receivedUntil;

    DeviceInfo m_device;
    QList<Entry> m_entries;
    int m_freePercent = 75;
    bool m_tidy = false;
    int m_chunkSize = 200;
    int m_startResult = 0;
    Image m_images[3];
    int m_language = -1;
    bool m_service = false;
    QList<QByteArray> m_writing;
    QList<QByteArray> m_written;
    bool m_programmed = false;
    int m_readSub = -1;
    int m_readIndex = -1;

    QList<QByteArray> m_received;
    std::deque<Fault> m_faults;
    std::deque<QByteArray> m_outbox;
    bool m_hangUpRequested = false;
    int m_queuedRaw = 0;
    int m_sentRaw = 0;
    int m_lineRate = 0;
};

} // namespace sim
