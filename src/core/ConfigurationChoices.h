#pragma once

#include <QString>
#include <QVector>

// What the configuration dialog shows and changes, without the dialog: the
// language files found beside the program, the chosen language, the three
// working directories and how each path is shown. The dialog holds the
// widgets and hands every click to this.
class ConfigurationChoices {
public:
    static constexpr const char* kZQDsDirectory = "ZQDsDirectory";
    static constexpr const char* kTXTsDirectory = "TXTsDirectory";
    static constexpr const char* kRTFsDirectory = "RTFsDirectory";

    struct LanguageFile {
        QString path; // the language file's full path
        int localeId = 0;
        bool operator==(const LanguageFile&) const = default;
    };

    // One line of the language list, in the order shown.
    struct LanguageItem {
        QString name;
        int fileIndex = -1; // into LanguageFiles()
        bool checked = false;
    };

    // The language files of a data directory: one in each sub-directory, and
    // also one lying in the data directory itself or beside it, in the
    // program directory. A file counts when its first line carries a locale
    // id the program knows.
    static QVector<LanguageFile> ScanLanguageFiles(const QString& dataDirectory);
    // The locale id of a language file's first line: 0 when the line is
    // empty or missing, -1 when it holds no number.
    static int ReadLocaleId(const QString& path);

    // When no language is stored yet, scans the program directory's "Data"
    // and chooses one (the start locale's language, else British English),
    // stores it and loads it, so that the dialog opens in that language.
    explicit ConfigurationChoices(const QString& exeDirectory);

    // Reads what the dialog shows: the language directory, the list of
    // languages (with the check rule run once) and the three directories.
    void ReadSettings();
    // What the program works with, read as the dialog reads it to show it:
    // relative paths mean the program directory from here on, the settings
    // are read, and each working directory takes the clean form it is shown
    // in. The program starts with this, without building the dialog.
    void Load();
    // Writes all five values, whichever pages were shown.
    void Write(const QString& stamp) const;

    // How a path is shown, with the program directory as "$(ZQD640)". The
    // path itself becomes its clean absolute form when the directory exists;
    // one that cannot be found is kept exactly as it was, so that a drive
    // that is not mounted today does not lose its setting.
    QString DisplayPath(QString& path) const;

    // The languages as listed, sorted by name; the chosen one checked.
    QVector<LanguageItem> LanguageItems() const;
    // After a click on a check box: exactly one language stays checked (none
    // while none was ever chosen), and the checked one becomes the choice.
    void ApplyCheckRule(QVector<LanguageItem>& items);

    // A folder chosen in the browser for one of the directories; a cancelled
    // browse ("") leaves it as it was.
    void ChooseDirectory(QString& directory, const QString& chosen) const;

    const QString& ExeDirectory() const { return m_exeDirectory; }
    const QVector<LanguageFile>& LanguageFiles() const;
    int LanguageIndex() const;

    QString LanguageDirectory;
    QString ZQDsDirectory;
    QString TXTsDirectory;
    QString RTFsDirectory;

private:
    QString m_exeDirectory;
    // The language files are looked for only when something needs them:
    // the start of a program whose language is chosen does not.
    void Scan() const;

    QString m_storedLanguage; // as stored when this was made
    mutable bool m_scanned = false;
    mutable QVector<LanguageFile> m_languageFiles;
    mutable int m_languageIndex = -1;
};
