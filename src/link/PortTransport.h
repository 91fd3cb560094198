#pragma once

// The two ways TComPort reaches its device, behind one interface: a tty
// through termios, or a USB bridge without a tty node through the vendor's
// library. The port picks one when it opens the device and keeps it until
// it opens again. Seen only by the port's own sources.

#include "link/Tcomport.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

class D2xxLibrary;

namespace comport {

// "call /TComPort::method/", the head of every failure text.
QString methodContext(const char* call, const char* method);

} // namespace comport

class TComPort::Transport {
public:
    explicit Transport(TComPort& port) : m_port(port) {}
    virtual ~Transport() = default;
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    virtual bool Valid() const = 0;
    virtual void Close() = 0;
    // Apply the port's settings groups to the open device.
    virtual void ApplyLine() = 0;
    virtual void ApplyTimeouts() = 0;
    virtual void ApplyBuffer() = 0;
    // Bytes written or read, as TComPort::Write and Read; count is above 0.
    virtual int Write(const void* buffer, int count, const TComStopEvent* stop) = 0;
    virtual int Read(void* buffer, int count, const TComStopEvent* stop) = 0;
    virtual int OutputCount() = 0;
    virtual void Purge(bool input, bool output) = 0;
    // Ends transfers blocked in another thread.
    virtual void Abort() = 0;

protected:
    TComPort& m_port;
};

class TComPort::TermiosTransport final : public Transport {
public:
    TermiosTransport(TComPort& port, TermiosSystem* system);

    // Opens the tty; a failure is reported with the context.
    bool Open(const QString& path, const QString& context);
    const TermiosLatency& Latency() const { return m_tty.latency(); }

    bool Valid() const override { return m_tty.isOpen(); }
    void Close() override { m_tty.close(); }
    void ApplyLine() override;
    // The time-outs go with each transfer; the kernel's queues have a fixed size.
    void ApplyTimeouts() override {}
    void ApplyBuffer() override {}
    int Write(const void* buffer, int count, const TComStopEvent* stop) override;
    int Read(void* buffer, int count, const TComStopEvent* stop) override;
    int OutputCount() override;
    void Purge(bool input, bool output) override;
    void Abort() override { m_tty.abortAll(); }

private:
    int Finish(const TermiosTransfer& t, const char* method);
    bool Usable(const char* call, const char* method);
    void Report(const TermiosError& error, const char* method);
    void Lost(const TermiosError& error, const char* method);

    TermiosPort m_tty;
};

class TComPort::BridgeTransport final : public Transport {
public:
    // The library is loaded already; null when it could not be.
    BridgeTransport(TComPort& port, std::unique_ptr<D2xxLibrary> library);
    ~BridgeTransport() override;

    // Whether the library is there with every entry point the port calls.
    bool Available() const;
    // Opens the bridge by its serial number or its description; a failure
    // is reported with the context.
    bool Open(const QString& name, bool bySerial, const QString& context);

    bool Valid() const override;
    void Close() override;
    void ApplyLine() override;
    void ApplyTimeouts() override;
    void ApplyBuffer() override;
    int Write(const void* buffer, int count, const TComStopEvent* stop) override;
    int Read(void* buffer, int count, const TComStopEvent* stop) override;
    int OutputCount() override;
    void Purge(bool input, bool output) override;
    void Abort() override;

private:
    bool Ready() const;
    // The library's error code becomes the port's; error 5 also closes it.
    void Report(const char* call, const char* method);
    bool SetReadSlice(std::uint32_t ms);

    std::unique_ptr<D2xxLibrary> m_d2xx;
    void* m_handle;
    // The read time-out the library holds while a read runs in slices.
    static constexpr std::uint32_t kNoSlice = 0xFFFFFFFEu;
    std::uint32_t m_slice = kNoSlice;
    std::atomic<std::uint64_t> m_aborts{0};
};
