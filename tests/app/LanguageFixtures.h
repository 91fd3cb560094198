#pragma once

#include "support/ScriptedBoxes.h"

#include "core/Locales.h"
#include "core/Rejestr.h"
#include "core/Tcrypt.h"
#include "core/Tformo.h"
#include "core/Tlanguage.h"
#include "platform/CodePage.h"
#include "platform/ModalDialogs.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A language file's bytes: each line in the code page, scrambled, CR LF.
inline QByteArray ScrambledLines(const QStringList& lines, int codePage = 1250) {
    QByteArray out;
    const TCrypt crypt(' ');
    for (const QString& line : lines)
        out += crypt.Encode(codepage::encode(line, codePage)) + "\r\n";
    return out;
}

inline void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// A program directory of its own for one test, the language object empty,
// the start locale, the windows and the current directory as they were.
class ProgramDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_cwd = QDir::currentPath();
        testenv::setProgramDirectory(exeDir());
        L->Unload();
        L->SetBusy(false);
    }
    void TearDown() override {
        L->Unload();
        L->SetBusy(false);
        RefuseUnscriptedWindows();
        testenv::setUrlOpener({});
        QDir::setCurrent(m_cwd);
        testenv::setProgramDirectory(QString());
    }

    QString exeDir() const { return m_dir.path(); }
    QString dataDir(const QString& language) const {
        return exeDir() + QStringLiteral("/Data/") + language;
    }
    // Writes Data/<language>/zqd640.lng with the header and lines.
    QString addLanguage(const QString& language, int localeId, const QStringList& lines = {},
                        int codePage = 1250) {
        QStringList all{QString::number(localeId) + QStringLiteral("\t") + language};
        all += lines;
        WriteFile(dataDir(language) + QStringLiteral("/zqd640.lng"), ScrambledLines(all, codePage));
        return dataDir(language);
    }

private:
    QTemporaryDir m_dir;
    QString m_cwd;
};
