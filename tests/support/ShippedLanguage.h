#pragma once

#include "app/Tformzqd640.h"
#include "core/Rejestr.h"
#include "core/Tlanguage.h"

#include <QString>

// A language file the program ships, loaded for a window made while it is
// held, and unloaded after (the next test finds the built-in Polish).
class LoadedLanguage {
public:
    explicit LoadedLanguage(const QString& file) { L->LoadFromFile(file); }
    ~LoadedLanguage() { L->Unload(); }
    LoadedLanguage(const LoadedLanguage&) = delete;
    LoadedLanguage& operator=(const LoadedLanguage&) = delete;
};

// A language directory chosen as the settings choose it and applied to the
// main window; the window speaks the built-in Polish again after.
class ChosenLanguage {
public:
    ChosenLanguage(TFormZQD640& window, const QString& directory) : m_window(window) {
        WriteLanguageDirectory(directory);
        m_window.ApplyLanguage();
    }
    ~ChosenLanguage() {
        WriteLanguageDirectory(QString());
        L->Unload();
        m_window.ApplyLanguage();
    }
    ChosenLanguage(const ChosenLanguage&) = delete;
    ChosenLanguage& operator=(const ChosenLanguage&) = delete;

private:
    TFormZQD640& m_window;
};
