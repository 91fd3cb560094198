#pragma once

#include <cstdint>

// The vendor's USB-bridge library for bridges that have no kernel tty node,
// opened at run time. Every entry point is declared here from its documented
// contract; nothing of the vendor's own headers is used. Types follow the
// library's Linux build, where a DWORD is 32 bits wide.
namespace d2xx {

using DWORD = std::uint32_t;
using BOOL = std::int32_t;
using FT_STATUS = std::uint32_t;
using FT_HANDLE = void*;

inline FT_HANDLE invalidHandle() {
    return reinterpret_cast<FT_HANDLE>(~std::uintptr_t{0});
}

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD FILE_FLAG_OVERLAPPED = 0x40000000u;
constexpr DWORD OPEN_BY_SERIAL_NUMBER = 1;
constexpr DWORD OPEN_BY_DESCRIPTION = 2;

constexpr DWORD PURGE_TXABORT = 0x1;
constexpr DWORD PURGE_RXABORT = 0x2;
constexpr DWORD PURGE_TXCLEAR = 0x4;
constexpr DWORD PURGE_RXCLEAR = 0x8;

// The line settings block; its flag word holds the bit fields below.
struct FTDCB {
    DWORD DCBlength;
    DWORD BaudRate;
    DWORD Flags;
    std::uint16_t wReserved;
    std::uint16_t XonLim;
    std::uint16_t XoffLim;
    std::uint8_t ByteSize;
    std::uint8_t Parity;
    std::uint8_t StopBits;
    char XonChar;
    char XoffChar;
    char ErrorChar;
    char EofChar;
    char EvtChar;
    std::uint16_t wReserved1;
};
static_assert(sizeof(FTDCB) == 28, "line settings block of 28 bytes");

namespace dcb {
constexpr DWORD fBinary = 1u << 0;
constexpr DWORD fParity = 1u << 1;
constexpr DWORD fOutxCtsFlow = 1u << 2;
constexpr DWORD fOutxDsrFlow = 1u << 3;
constexpr int fDtrControlShift = 4; // 2 bits
constexpr DWORD fDsrSensitivity = 1u << 6;
constexpr DWORD fTXContinueOnXoff = 1u << 7;
constexpr DWORD fOutX = 1u << 8;
constexpr DWORD fInX = 1u << 9;
constexpr DWORD fErrorChar = 1u << 10;
constexpr DWORD fNull = 1u << 11;
constexpr int fRtsControlShift = 12; // 2 bits
constexpr DWORD fAbortOnError = 1u << 14;
} // namespace dcb

struct FTTIMEOUTS {
    DWORD ReadIntervalTimeout;
    DWORD ReadTotalTimeoutMultiplier;
    DWORD ReadTotalTimeoutConstant;
    DWORD WriteTotalTimeoutMultiplier;
    DWORD WriteTotalTimeoutConstant;
};

struct FTCOMSTAT {
    DWORD Flags;
    DWORD cbInQue;
    DWORD cbOutQue;
};

using CreateFileFn = FT_HANDLE (*)(const char* name, DWORD access, DWORD share, void* security,
                                   DWORD create, DWORD flagsAndAttributes, void* templateFile);
using CloseHandleFn = BOOL (*)(FT_HANDLE);
using GetCommStateFn = BOOL (*)(FT_HANDLE, FTDCB*);
using SetCommStateFn = BOOL (*)(FT_HANDLE, FTDCB*);
using SetCommTimeoutsFn = BOOL (*)(FT_HANDLE, FTTIMEOUTS*);
using SetupCommFn = BOOL (*)(FT_HANDLE, DWORD inQueue, DWORD outQueue);
using ClearCommErrorFn = BOOL (*)(FT_HANDLE, DWORD* errors, FTCOMSTAT*);
using PurgeCommFn = BOOL (*)(FT_HANDLE, DWORD flags);
using WriteFileFn = BOOL (*)(FT_HANDLE, void* buffer, DWORD count, DWORD* written,
                             void* overlapped);
using ReadFileFn = BOOL (*)(FT_HANDLE, void* buffer, DWORD count, DWORD* read, void* overlapped);
using GetLastErrorFn = DWORD (*)(FT_HANDLE);
using GetLatencyTimerFn = FT_STATUS (*)(FT_HANDLE, std::uint8_t* milliseconds);
using SetLatencyTimerFn = FT_STATUS (*)(FT_HANDLE, std::uint8_t milliseconds);
using ListDevicesFn = FT_STATUS (*)(void*, void*, DWORD);

} // namespace d2xx
