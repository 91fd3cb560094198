// Scrambled lines come from files anyone can edit: the decoder must take any
// bytes, and what it yields must survive another trip through the scrambler.
#include "core/Tcrypt.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray hex(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QByteArray plain = TCrypt::Decode(hex);

    if (plain.size() > hex.size() / 2)
        std::abort();
    if (!plain.isEmpty() && (static_cast<unsigned char>(plain.front()) <= 32 ||
                             static_cast<unsigned char>(plain.back()) <= 32))
        std::abort();

    const TCrypt crypt(' ');
    if (TCrypt::Decode(crypt.Encode(plain)) != plain)
        std::abort();

    if (TCrypt::DecodeText(QString::fromLatin1(hex)) != codepage::decode(plain))
        std::abort();
    return 0;
}
