// Build tool: turns a readable language source (UTF-8, one text line per
// line) into the scrambled language file the program reads. The first line
// carries the language's locale id, which names the code page of the file;
// a character that code page cannot hold stops the build instead of
// becoming '?' in the user's window.
#include "core/Locales.h"
#include "core/Tcrypt.h"
#include "platform/CodePage.h"

#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace {

int fail(const QString& message) {
    std::fprintf(stderr, "lngscramble: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3)
        return fail(QStringLiteral("usage: lngscramble <source.lng.txt> <target.lng>"));
    const QString sourcePath = QString::fromLocal8Bit(argv[1]);
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        return fail(sourcePath + QStringLiteral(": ") + source.errorString());
    QString text = QString::fromUtf8(source.readAll());
    text.remove(QLatin1Char('\r'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        return fail(sourcePath + QStringLiteral(": empty"));

    bool ok = false;
    const int localeId = lines.first().section(QLatin1Char('\t'), 0, 0).trimmed().toInt(&ok);
    if (!ok || !locales::isKnown(localeId))
        return fail(sourcePath + QStringLiteral(":1: no locale id the program knows"));
    const int codePage = locales::codePage(localeId);

    const TCrypt crypt(' ');
    QByteArray out;
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray bytes = codepage::encode(lines[i], codePage);
        if (codepage::decode(bytes, codePage) != lines[i])
            return fail(QStringLiteral("%1:%2: a character outside code page %3")
                            .arg(sourcePath)
                            .arg(i + 1)
                            .arg(codePage));
        out += crypt.Encode(bytes);
        out += "\r\n";
    }

    QSaveFile target(QString::fromLocal8Bit(argv[2]));
    if (!target.open(QIODevice::WriteOnly) || target.write(out) != out.size() || !target.commit())
        return fail(target.fileName() + QStringLiteral(": ") + target.errorString());
    return 0;
}
