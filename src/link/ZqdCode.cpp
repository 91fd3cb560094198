// The protocol's codes to and from the two hex digits they travel as.
#include "link/ZqdCode.h"

#include "platform/Hexascii.h"

namespace ZqdCode {

namespace {

// The byte of exactly two hex digits as the program writes them: upper case.
std::optional<std::uint8_t> upperByte(QStringView digits) {
    std::uint32_t value = 0;
    // ParseHexDigits() takes either case, so the case is tested separately: "4A" gives 0x4A, "4a"
    // gives none.
    if (digits.size() != 2 || !ParseHexDigits(digits, value) || digits[0].isLower() ||
        digits[1].isLower())
        return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

template <typename Code> std::optional<Code> codeOf(QStringView digits) {
    const std::optional<std::uint8_t> byte = upperByte(digits);
    if (!byte)
        return std::nullopt;
    // The byte is not compared with the known codes, so a value with no name comes back as well;
    // callers must compare the result with the codes they handle.
    return Code{*byte};
}

} // namespace

QString Digits(Command code) {
    return HexByte(ValueOf(code));
}

QString Digits(SubCode code) {
    return HexByte(ValueOf(code));
}

QString Digits(Status status) {
    return HexByte(ValueOf(status));
}

std::optional<Command> CommandOf(QStringView digits) {
    return codeOf<Command>(digits);
}

std::optional<SubCode> SubCodeOf(QStringView digits) {
    return codeOf<SubCode>(digits);
}

std::optional<Status> StatusOf(QStringView digits) {
    std::uint32_t value = 0;
    // More lenient than upperByte(): a single digit or lower case passes, so "5" reads as 05. The
    // limit of two digits keeps the value within a byte.
    if (digits.size() > 2 || !ParseHexDigits(digits, value))
        return std::nullopt;
    return Status{static_cast<std::uint8_t>(value)};
}

VersionCheck VersionCheckOf(QStringView result) {
    const std::optional<std::uint8_t> byte = upperByte(result);
    // Only the two update codes are passed on; other values and unreadable text count as
    // agreement.
    if (byte && (*byte == static_cast<std::uint8_t>(START_UPDATE_PROGRAM) ||
                 *byte == static_cast<std::uint8_t>(START_UPDATE_SCANNER)))
        return VersionCheck{*byte};
    return START_VERSIONS_AGREE;
}

} // namespace ZqdCode
