#pragma once

#include <QByteArrayView>
#include <QList>
#include <QStringView>

#include <cstring>

// Lines of a text as the program reads them everywhere: CR LF, a lone CR and
// a lone LF each end a line, and a line break at the very end adds no line.

// Calls fn with every line of the bytes, without copying them. The scan goes
// by memchr, so long lines cost little.
template <typename F> void ForEachLine(QByteArrayView text, F&& fn) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* at = begin;
    while (at < end) {
        const auto left = static_cast<std::size_t>(end - at);
        const char* lf = static_cast<const char*>(std::memchr(at, '\n', left));
        const char* lineEnd = lf ? lf : end;
        const char* cr =
            static_cast<const char*>(std::memchr(at, '\r', static_cast<std::size_t>(lineEnd - at)));
        if (cr) {
            fn(QByteArrayView(at, cr - at));
            // CR LF is one break; a lone CR is one of its own.
            at = cr + 1 < end && cr[1] == '\n' ? cr + 2 : cr + 1;
            continue;
        }
        fn(QByteArrayView(at, lineEnd - at));
        if (!lf)
            break;
        at = lf + 1;
    }
}

// The same for a text of characters.
template <typename F> void ForEachLine(QStringView text, F&& fn) {
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        fn(text.sliced(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        fn(text.sliced(start));
}

// The lines of the bytes, as views into them.
inline QList<QByteArrayView> LineViews(QByteArrayView text) {
    QList<QByteArrayView> lines;
    ForEachLine(text, [&lines](QByteArrayView line) { lines.append(line); });
    return lines;
}
