#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The texts of one language file, by section and key. Every window selects
// the section named after itself and looks its texts up by component name,
// with the text it already shows as the default, so a window shows its
// built-in Polish texts wherever the file is silent.
//
// A language file (".lng") holds one scrambled line per text line. Line 1
// is the Windows locale id of the language, a TAB and free text; the locale
// id also names the code page of the file's 8-bit text. Then come section
// lines ("[FormZQD640]") and key lines ("MenuItemPlik=&Plik") in them.
// Section names and keys match without regard to letter case.
class TLanguage {
public:
    // The file names of a language directory: base name + ".lng" (required)
    // and + ".hlp" (optional).
    static constexpr const char* kBaseName = "zqd640";

    TLanguage() = default;
    ~TLanguage() { Clear(); }
    TLanguage(const TLanguage&) = delete;
    TLanguage& operator=(const TLanguage&) = delete;

    // Empties the table; the language directory stays as it was.
    void Clear();
    // Empties the table and forgets the directory, so that the next
    // SetLanguage loads its file whatever it names.
    void Unload();

    // Loads the language file of the directory; true when it is loaded now
    // or was the loaded one already. False for a blank directory or one
    // without a language file: then the table keeps what it held.
    bool SetLanguage(const QString& directory);
    // SetLanguage with a language read ahead from that directory (ReadAhead):
    // it becomes the loaded one without its file being read again. False,
    // and nothing changes, when none was read ahead from that directory or
    // that directory is loaded already; SetLanguage then does what is left.
    bool TakeReadAhead(const QString& directory, std::unique_ptr<TLanguage> readAhead);
    // The directory's language file read into a table of its own, touching
    // nothing else, so that it may run on any thread while the program
    // starts; null for a blank directory or one without a language file.
    static std::unique_ptr<TLanguage> ReadAhead(const QString& directory);

    // Replaces the table with the file's contents; a file that cannot be
    // read leaves the table empty.
    void LoadFromFile(const QString& path);
    // The same over the bytes of a file.
    void LoadFromBytes(const QByteArray& bytes);

    // Makes "[" + name + "]" the current section; true when the file has it.
    // With an empty table or an empty name nothing changes.
    bool SelectSection(const QString& name);

    // The key's text in the current section, or the default.
    QString Text(const QString& key, const QString& defaultText) const;

    QString Directory() const { return m_directory; }
    // The locale id of the file's first line; 0 when it holds none the
    // program knows.
    int LocaleId() const { return m_localeId; }
    int TextCount() const { return static_cast<int>(m_texts.size()); }
    int SectionCount() const { return static_cast<int>(m_sections.size()); }

    // Set while the main window starts: loading then lets the event loop
    // run between lines, and the about window does not translate itself.
    bool Busy() const { return m_busy; }
    void SetBusy(bool busy) { m_busy = busy; }

    // The help file of the chosen language; "" when it has none. Help files
    // cannot be shown on this system; the name is kept for what may show it.
    QString HelpFile() const;

private:
    struct Section {
        QString name;
        QHash<QString, int> keys; // case-folded key -> index into m_texts
    };

    QStringList m_texts;
    std::vector<Section> m_sections;
    QHash<QString, int> m_sectionIndex; // case-folded section line -> index
    int m_current = -1;
    QString m_directory;
    QString m_helpFile;
    int m_localeId = 0;
    bool m_busy = false;
};

// The one language of the program, alive for the whole process.
extern TLanguage* const L;
