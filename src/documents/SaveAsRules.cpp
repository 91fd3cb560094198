// The rules of the save-as command that need no window.
#include "documents/SaveAsRules.h"

namespace {

bool isSeparator(QChar c) {
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

} // namespace

QString CommonDirectory(const QString& first, const QString& second) {
    if (first == second)
        return first;
    qsizetype n = 0;
    while (n < first.size() && n < second.size() && first[n] == second[n])
        ++n;
    // The shared length n ends a whole component in a path if the path stops there, a separator
    // follows, or a separator was the last shared character.
    const auto endsComponent = [n](const QString& path) {
        return n == path.size() || isSeparator(path[n]) || (n > 0 && isSeparator(path[n - 1]));
    };
    // For "/d/abc" and "/d/abd" n is 5 and falls back to 3, leaving "/d/". For "/a" and "/a/b" n
    // stays 2.
    if (!endsComponent(first) || !endsComponent(second)) {
        while (n > 0 && !isSeparator(first[n - 1]))
            --n;
    }
    QString common = first.left(n);
    // A root such as "/" or "C:\" keeps its separator, without which it would name something else.
    const bool root = common.size() == 1 || (common.size() == 3 && common[1] == QLatin1Char(':'));
    if (!common.isEmpty() && !root && isSeparator(common.back()))
        common.chop(1);
    return common;
}

QString WithDefaultExtension(const QString& fileName, const QString& extension) {
    qsizetype lastSeparator = -1;
    for (qsizetype i = 0; i < fileName.size(); ++i) {
        if (isSeparator(fileName[i]))
            lastSeparator = i;
    }
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A dot inside a directory name does not count: "a.b/run" still gets the extension.
    const bool hasExtension = dot > lastSeparator && dot < fileName.size() - 1;
    return hasExtension ? fileName : fileName + extension;
}
