// The texts of one language file, by section and key.
#include "core/Tlanguage.h"

#include "core/Locales.h"
#include "core/Tcrypt.h"
#include "platform/CodePage.h"
#include "platform/TextLines.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace {

TLanguage theLanguage;

// The least time between two turns of the event loop while a busy load runs.
constexpr qint64 kBusyEventsMs = 10;

// Only the part before the TAB counts, read as a decimal number: "1045", a TAB and free text give
// 1045 if the locale table knows it. Text that is no number, zero and unknown ids all give 0,
// which LoadFromBytes takes as "keep the default code page".
int parseLocaleId(const QByteArray& header) {
    const qsizetype tab = header.indexOf('\t');
    const QByteArray id = trimAnsi(tab < 0 ? header : header.left(tab));
    bool ok = false;
    const int value = id.toInt(&ok, 10);
    return ok && value != 0 && locales::isKnown(value) ? value : 0;
}

// "\r" and then "\n" written as two characters become line breaks; one "|"
// at the very end protects the blanks before it from the trimming.
QString convertValue(QString value) {
    // Most texts hold no backslash; they need no search for the pairs.
    if (value.contains(QLatin1Char('\\'))) {
        value.replace(QLatin1String("\\r"), QLatin1String("\r"));
        value.replace(QLatin1String("\\n"), QLatin1String("\n"));
    }
    // Just one bar goes: "Name: |" keeps its closing blank, and "a||" becomes "a|".
    if (value.endsWith(QLatin1Char('|')))
        value.chop(1);
    return value;
}

QString basePathOf(const QString& dir) {
    return dir + QLatin1Char('/') + QLatin1String(TLanguage::kBaseName);
}

QString languageFileOf(const QString& dir) {
    return basePathOf(dir) + QStringLiteral(".lng");
}

// The directory's help file; "" when it has none.
QString helpFileOf(const QString& dir) {
    const QString help = basePathOf(dir) + QStringLiteral(".hlp");
    return QFileInfo(help).isFile() ? help : QString();
}

} // namespace

// Points at a static object, so it is never null and callers use it without a test. Tables made by
// ReadAhead are separate objects until TakeReadAhead empties them into this one.
TLanguage* const L = &theLanguage;

QString TLanguage::HelpFile() const {
    return m_helpFile;
}

// The selection goes with the sections because m_current is an index into them; left standing, it
// would make Text read past the emptied vector. The busy flag is left alone.
void TLanguage::Clear() {
    m_texts.clear();
    m_sections.clear();
    m_sectionIndex.clear();
    m_current = -1;
    m_localeId = 0;
}

// With the directory empty, the "already loaded" test in SetLanguage cannot match, since blank
// names are turned away before it.
void TLanguage::Unload() {
    Clear();
    m_directory.clear();
    m_helpFile.clear();
}

bool TLanguage::SetLanguage(const QString& directory) {
    const QString dir = trimAnsi(directory);
    if (dir.isEmpty())
        return false;
    // Directories are compared as trimmed text, so the same directory spelled another way is
    // loaded again.
    if (dir == m_directory)
        return true;
    m_helpFile = helpFileOf(dir);
    const QString file = languageFileOf(dir);
    if (!QFileInfo(file).isFile())
        return false;
    m_directory = dir;
    LoadFromFile(file);
    return true;
}

// The table read ahead is taken by value, so it is freed on return whether or not it was used. Its
// parts are moved, not copied, and the busy flag of this object stays as it is.
bool TLanguage::TakeReadAhead(const QString& directory, std::unique_ptr<TLanguage> readAhead) {
    const QString dir = trimAnsi(directory);
    if (!readAhead || dir.isEmpty() || readAhead->m_directory != dir || dir == m_directory)
        return false;
    m_texts = std::move(readAhead->m_texts);
    m_sections = std::move(readAhead->m_sections);
    m_sectionIndex = std::move(readAhead->m_sectionIndex);
    m_localeId = readAhead->m_localeId;
    m_helpFile = std::move(readAhead->m_helpFile);
    m_directory = std::move(readAhead->m_directory);
    // The old index belonged to the sections just replaced; callers must select a section again.
    m_current = -1;
    return true;
}

std::unique_ptr<TLanguage> TLanguage::ReadAhead(const QString& directory) {
    const QString dir = trimAnsi(directory);
    if (dir.isEmpty())
        return nullptr;
    const QString file = languageFileOf(dir);
    if (!QFileInfo(file).isFile())
        return nullptr;
    // A fresh object is never busy, so LoadFromBytes does not run the event loop from the thread
    // that reads ahead.
    auto language = std::make_unique<TLanguage>();
    language->m_helpFile = helpFileOf(dir);
    language->m_directory = dir;
    language->LoadFromFile(file);
    return language;
}

void TLanguage::LoadFromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Clear();
        return;
    }
    LoadFromBytes(file.readAll());
}

void TLanguage::LoadFromBytes(const QByteArray& bytes) {
    Clear();
    const QList<QByteArrayView> lines = LineViews(bytes);
    if (lines.isEmpty())
        return;
    int codePage = codepage::kProgram;
    int current = -1;
    // While busy the event loop runs now and then, not on every line: a
    // turn of it costs more than reading many lines.
    QElapsedTimer sinceEvents;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray decoded = TCrypt::Decode(lines[i]);
        if (i == 0) {
            m_localeId = parseLocaleId(decoded);
            if (m_localeId != 0)
                codePage = locales::codePage(m_localeId);
        } else if (!decoded.isEmpty()) {
            const QString line = codepage::decode(decoded, codePage);
            // The whole line with its brackets is the index key, which is why SelectSection puts
            // brackets round the name it looks for.
            if (line.startsWith(QLatin1Char('['))) {
                m_sections.push_back(Section{line, {}});
                current = int(m_sections.size()) - 1;
                // When a section name comes twice, the later one replaces the earlier in the
                // index; the earlier still counts in SectionCount but can no longer be selected.
                m_sectionIndex.insert(line.toCaseFolded(), current);
            } else if (current >= 0) {
                const qsizetype eq = line.indexOf(QLatin1Char('='));
                // Split at the first "=", so "A=b=c" is key "A" with text "b=c". Lines without "="
                // or with nothing before it are dropped, as are key lines ahead of the first
                // section.
                if (eq > 0) {
                    m_texts.append(convertValue(line.mid(eq + 1)));
                    // A repeated key points to its last text; the earlier text stays in m_texts
                    // unused, so the indexes already handed out remain right.
                    m_sections[std::size_t(current)].keys.insert(line.left(eq).toCaseFolded(),
                                                                 int(m_texts.size()) - 1);
                }
            }
        }
        // The timer is not valid at first, so the first line gives the event loop a turn at once
        // and later turns wait for the interval. User input is held back, so no click or key acts
        // on a half-filled table.
        if (m_busy && QCoreApplication::instance() &&
            (!sinceEvents.isValid() || sinceEvents.elapsed() >= kBusyEventsMs)) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            sinceEvents.start();
        }
    }
    // Code run by the event loop above may have selected a section; the load still ends with none
    // selected.
    m_current = -1;
}

bool TLanguage::SelectSection(const QString& name) {
    if (m_texts.isEmpty() || name.isEmpty())
        return false;
    const QString line = QLatin1Char('[') + name + QLatin1Char(']');
    // An unknown name clears the selection, so Text then answers with defaults instead of texts
    // from the section chosen before.
    m_current = m_sectionIndex.value(line.toCaseFolded(), -1);
    return m_current >= 0;
}

QString TLanguage::Text(const QString& key, const QString& defaultText) const {
    if (m_current < 0 || key.isEmpty())
        return defaultText;
    const auto& keys = m_sections[std::size_t(m_current)].keys;
    const auto it = keys.constFind(key.toCaseFolded());
    if (it == keys.constEnd() || *it >= m_texts.size())
        return defaultText;
    // A key written with nothing after "=" yields an empty text here, not the default.
    return m_texts[*it];
}
