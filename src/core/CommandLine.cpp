// What the command line asks of the program.
#include "core/CommandLine.h"

namespace {

const QString kReadTimeout = QStringLiteral("READTIMEOUT=");
const QString kComPort = QStringLiteral("COMPORT=");
constexpr quint32 kMaxReadTimeout = 30000;

// The text as a whole number; text that is no number, or one too large even
// for 64 bits, counts as 0.
qint64 readInteger(const QString& text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? value : 0;
}

} // namespace

CommandLine ParseCommandLine(const QStringList& arguments, quint32 defaultReadTimeout) {
    CommandLine out;
    out.readTimeout = defaultReadTimeout;
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("DEBUG")) {
            out.debug = true;
            continue;
        }
        const QString upper = argument.toUpper();
        if (upper.size() > kReadTimeout.size() && upper.startsWith(kReadTimeout)) {
            const qint64 value = readInteger(upper.mid(kReadTimeout.size()));
            if (value == 0)
                continue;
            // Read as unsigned: a negative number is a huge one and is cut too.
            if (value < 0 || value > kMaxReadTimeout)
                out.readTimeout = kMaxReadTimeout;
            else
                out.readTimeout = static_cast<quint32>(value);
        } else if (upper.size() > kComPort.size() && upper.startsWith(kComPort)) {
            // The device path keeps its letter case.
            out.comPort = argument.mid(kComPort.size());
        }
    }
    return out;
}
