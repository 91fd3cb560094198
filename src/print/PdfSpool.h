#pragma once

#include "platform/SafeFile.h"

#include <QString>

#include <memory>

class QIODevice;
class QTemporaryFile;

// A PDF file printed in a printer's place goes first to a spool file of its
// own and takes the chosen file's place only once it is whole. The printer
// says nothing when the disk fills up under it: written in place, the file
// was left cut or empty, and any file of that name lost, while the job
// looked done.
class PdfSpool {
public:
    enum class Result {
        Done,       // the target holds the spooled file
        NotWhole,   // the printer did not write the spool file whole
        NotWritten, // the target could not be written; the failure says why
    };

    PdfSpool();
    ~PdfSpool();
    PdfSpool(const PdfSpool&) = delete;
    PdfSpool& operator=(const PdfSpool&) = delete;

    // The file the printer writes instead of `target`, in the system's
    // folder for temporary files; empty where none can be made there (the
    // printer then writes to the target itself).
    QString begin(const QString& target);
    // Whether a spool file stands in for a target now.
    bool active() const { return m_file != nullptr; }
    const QString& target() const { return m_target; }
    // Puts the spooled file in the target's place, leaving the target as it
    // was on any failure, and lets the spool file go.
    Result finish(safefile::Failure& failure);
    // Lets the spool file go without touching the target.
    void discard();

private:
    QString m_target;
    std::unique_ptr<QTemporaryFile> m_file;
};

// Whether `file` holds a PDF whose end is where its cross-reference table
// says: a file cut short, or with a piece missing, is not whole.
bool PdfIsWhole(QIODevice& file);
