// The rules of the settings window: languages found, working directories, how paths show.
#include "core/ConfigurationChoices.h"

#include "core/Locales.h"
#include "core/Rejestr.h"
#include "core/Tcrypt.h"
#include "core/Tlanguage.h"
#include "platform/CodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// Finds the language files below the program's Data directory, settles which one is selected and
// holds the directories being edited. With a language directory already stored, the constructor
// leaves scanning for later; without one it scans, picks a language, stores it and sets it on L.
// Scan runs once per object and fills the file list and the selected index that the other methods
// share. LanguageItems hands out the list, and ApplyCheckRule turns its check marks back into an
// index and a directory. Write stores all four directories, so ReadSettings or Load has to fill
// them first.
QString languageFileName() {
    return QLatin1String(TLanguage::kBaseName) + QStringLiteral(".lng");
}

QString cleanAbsolute(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

// Gives 0 when the file cannot be opened or its first line is blank, and -1 when the decoded line
// does not start with a number.
int ConfigurationChoices::ReadLocaleId(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // A header line is a few dozen characters; a longer first line is no
    // header anyway.
    QByteArray head = file.read(4096);
    // Cuts at whichever of CR and LF comes first, so all three usual line endings work; -1 means
    // that neither was found.
    const qsizetype end = head.indexOf('\n') < 0 ? head.indexOf('\r')
                          : head.indexOf('\r') < 0
                              ? head.indexOf('\n')
                              : std::min(head.indexOf('\r'), head.indexOf('\n'));
    if (end >= 0)
        head.truncate(end);
    head = trimAnsi(head);
    if (head.isEmpty())
        return 0;
    QByteArray decoded = TCrypt::Decode(head);
    // Only the text before the first tab is the id: a decoded "1045", tab, "Polski" gives 1045.
    if (const qsizetype tab = decoded.indexOf('\t'); tab >= 0)
        decoded.truncate(tab);
    bool ok = false;
    const int id = trimAnsi(decoded).toInt(&ok, 10);
    return ok ? id : -1;
}

QVector<ConfigurationChoices::LanguageFile>
ConfigurationChoices::ScanLanguageFiles(const QString& dataDirectory) {
    QVector<LanguageFile> files;
    const QDir data(dataDirectory);
    // "." and ".." are kept on purpose: they are the data directory itself
    // and the program directory.
    for (const QString& entry : data.entryList(QDir::Dirs, QDir::Name)) {
        const QString path =
            QDir::cleanPath(data.filePath(entry) + QLatin1Char('/') + languageFileName());
        if (!QFileInfo(path).isFile())
            continue;
        const int id = ReadLocaleId(path);
        if (id != 0 && locales::isKnown(id))
            files.append(LanguageFile{path, id});
    }
    return files;
}

ConfigurationChoices::ConfigurationChoices(const QString& exeDirectory)
    : m_exeDirectory(cleanAbsolute(exeDirectory)), m_storedLanguage(ReadLanguageDirectory()) {
    if (!m_storedLanguage.isEmpty())
        return;
    Scan();
    const auto findLocale = [this](int id) {
        for (int i = 0; i < m_languageFiles.size(); ++i) {
            if (m_languageFiles[i].localeId == id)
                return i;
        }
        return -1;
    };
    const int language = locales::startLanguageId();
    // A start language of 0 is not looked up and goes straight to the fallback id below.
    int found = language != 0 ? findLocale(language) : -1;
    if (found < 0)
        found = findLocale(0x0809);
    if (found >= 0) {
        // Set here because Scan stops before looking for the index when no language is stored.
        m_languageIndex = found;
        const QString dir = QFileInfo(m_languageFiles[found].path).path();
        WriteLanguageDirectory(dir);
        L->SetLanguage(dir);
    }
}

void ConfigurationChoices::Scan() const {
    if (m_scanned)
        return;
    m_scanned = true;
    m_languageFiles = ScanLanguageFiles(m_exeDirectory + QStringLiteral("/Data"));
    if (m_storedLanguage.isEmpty())
        return;
    // The paths are compared as text, so this one is cleaned in the same way as those from
    // ScanLanguageFiles.
    const QString file = QDir::cleanPath(m_storedLanguage + QLatin1Char('/') + languageFileName());
    for (int i = 0; i < m_languageFiles.size(); ++i) {
        if (m_languageFiles[i].path == file) {
            m_languageIndex = i;
            break;
        }
    }
}

const QVector<ConfigurationChoices::LanguageFile>& ConfigurationChoices::LanguageFiles() const {
    Scan();
    return m_languageFiles;
}

int ConfigurationChoices::LanguageIndex() const {
    Scan();
    return m_languageIndex;
}

// Also changes its argument: an existing path becomes absolute and clean, one that does not exist
// stays as written. Only the returned text carries the program macro.
QString ConfigurationChoices::DisplayPath(QString& path) const {
    if (path.isEmpty())
        return QString();
    if (QFileInfo::exists(path))
        path = cleanAbsolute(path);
    return WithProgramMacro(path, m_exeDirectory);
}

void ConfigurationChoices::ReadSettings() {
    LanguageDirectory = ReadLanguageDirectory();
    ZQDsDirectory = ReadDirectorySetting(QLatin1String(kZQDsDirectory));
    TXTsDirectory = ReadDirectorySetting(QLatin1String(kTXTsDirectory));
    RTFsDirectory = ReadDirectorySetting(QLatin1String(kRTFsDirectory));
}

void ConfigurationChoices::Load() {
    // Relative directories resolve against the current directory, so it must be set before
    // DisplayPath runs. The change holds for the whole process.
    QDir::setCurrent(m_exeDirectory);
    ReadSettings();
    // Called for its effect on the directory; the display text is not needed here.
    for (QString* directory : {&ZQDsDirectory, &TXTsDirectory, &RTFsDirectory})
        DisplayPath(*directory);
}

void ConfigurationChoices::Write(const QString& stamp) const {
    WriteLanguageDirectory(LanguageDirectory);
    WriteDirectorySetting(QLatin1String(kZQDsDirectory), ZQDsDirectory);
    WriteDirectorySetting(QLatin1String(kTXTsDirectory), TXTsDirectory);
    WriteDirectorySetting(QLatin1String(kRTFsDirectory), RTFsDirectory);
    WriteStamp(stamp);
}

QVector<ConfigurationChoices::LanguageItem> ConfigurationChoices::LanguageItems() const {
    Scan();
    QVector<LanguageItem> items;
    for (int i = 0; i < m_languageFiles.size(); ++i) {
        const QString name = locales::languageName(m_languageFiles[i].localeId);
        // The index into m_languageFiles travels with the item, because skipping nameless
        // languages and sorting by name break the match between positions.
        if (!name.isEmpty())
            items.append(LanguageItem{name, i, i == m_languageIndex});
    }
    std::stable_sort(items.begin(), items.end(), [](const LanguageItem& a, const LanguageItem& b) {
        return QString::localeAwareCompare(a.name, b.name) < 0;
    });
    return items;
}

// Makes the check marks act like a radio group. With file 2 selected, also checking file 5 gives
// two marks, so 2 is cleared and 5 wins; clearing 2 leaves none, so 2 is checked again.
void ConfigurationChoices::ApplyCheckRule(QVector<LanguageItem>& items) {
    Scan();
    const auto checked = std::count_if(items.cbegin(), items.cend(),
                                       [](const LanguageItem& item) { return item.checked; });
    if (checked != 1) {
        for (LanguageItem& item : items) {
            if (item.fileIndex == m_languageIndex) {
                item.checked = checked == 0;
                break;
            }
        }
    }
    // Takes the first checked item in list order, should several still be checked. The range test
    // guards the lookup, as the items come from the caller.
    for (const LanguageItem& item : items) {
        if (item.checked && item.fileIndex >= 0 && item.fileIndex < m_languageFiles.size()) {
            m_languageIndex = item.fileIndex;
            LanguageDirectory = QFileInfo(m_languageFiles[item.fileIndex].path).path();
            break;
        }
    }
}

void ConfigurationChoices::ChooseDirectory(QString& directory, const QString& chosen) const {
    // An empty choice keeps the directory as it was.
    if (!chosen.isEmpty())
        directory = QDir::cleanPath(chosen);
}
