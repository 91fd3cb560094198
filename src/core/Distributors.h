#pragma once

#include "platform/DynamicLibrary.h"

#include <QByteArray>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// The distributors of the program come from an optional library of the
// program's maker beside the executable. Its one export, DistributorInfo,
// yields record number `index` (from 0): asked with a null buffer and size
// 0 it returns the record's size in bytes (0: no such record), asked with a
// buffer of that size it fills in the record's 8-bit text, without a
// terminating zero, and returns the number of bytes written.
extern "C" {
using DistributorInfoFunction = int (*)(int index, char* buffer, int size);
}

// The library's file name, looked for in the program directory.
inline constexpr const char* kDistributorLibrary = "libZERurid.so";

// One distributor, from a record of name=value lines.
struct DistributorRecord {
    QString company;     // FIRMA
    QString country;     // KRAJ: the tab's caption
    QStringList address; // ADRES1, ADRES2, ... up to the first missing one
    QString phone;       // TELEFON
    QString mail;        // MAIL
    QString web;         // WWW, without a scheme
    QString logo;        // LOGO: an image file beside the library
    bool operator==(const DistributorRecord&) const = default;
};

// The text of one record; empty without a function or without the record.
// The library's byte counts are not trusted: a record is never read beyond
// the buffer handed over, and an absurd size reads as no record.
QByteArray CallDistributorInfo(DistributorInfoFunction function, int index);

// The record that only names the maker, in any letter case: it marks the
// maker itself and is no distributor.
bool IsMakerRecord(const QByteArray& text);

// A record's fields; nothing when FIRMA or KRAJ is blank.
std::optional<DistributorRecord> ParseDistributorRecord(const QByteArray& text);

// The address lines joined by line breaks, as shown.
QString AddressText(const DistributorRecord& record);

// The number of records the library in the program directory offers, the
// maker's own left out (records that lack required fields count too); 0
// without the library or its export.
int CountDistributors();

// The library held open while a window shows its distributors.
class DistributorLibrary {
public:
    // Opens the library of the program directory.
    DistributorLibrary();
    explicit DistributorLibrary(const QString& path);

    bool isLoaded() const { return m_library.isLoaded(); }
    bool hasExport() const { return m_function != nullptr; }
    // The usable records in library order.
    QVector<DistributorRecord> Records() const;
    // The named logo beside the library; a null pixmap when there is none.
    QPixmap Logo(const QString& name) const;

private:
    QString m_directory;
    DynamicLibrary m_library;
    DistributorInfoFunction m_function = nullptr;
};
