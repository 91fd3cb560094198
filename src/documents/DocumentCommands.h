#pragma once

#include "documents/OpenFileList.h"
#include "platform/FileDialogs.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QTimer>

#include <memory>

class MeasurementDocument;
class MessageReader;
class QProgressBar;
class QTreeWidget;
class QWidget;
class SessionNode;
class SessionTreeView;

// The folders the document commands offer first.
enum class DocumentFolder { Zqd, Txt, Rtf };

// What the document commands ask of the window that holds them.
class DocumentsHost {
public:
    // The window the boxes, the dialogs and the property editor belong to;
    // its title names the current document.
    virtual QWidget* DocumentsOwner() = 0;
    // The left tree, which shows the session (open documents are its
    // top-level nodes), and the data view beside it.
    virtual SessionTreeView& sessionView() = 0;
    virtual QTreeWidget* treeViewData() const = 0;
    // The window's title without a document's name.
    virtual const QString& baseCaption() const = 0;
    // The folder the user chose for files of the kind.
    virtual QString DocumentDirectory(DocumentFolder folder) const = 0;
    // The progress bar, and showing a value on it (0 hides it).
    virtual QProgressBar* progressBar() const = 0;
    virtual void SetProgress(int percent) = 0;

    // The left tree's current node when it holds a document; the node whose
    // document the data view shows; the scanner's root. Each may be null.
    virtual SessionNode* selectedNode() const = 0;
    virtual SessionNode* shownNode() const = 0;
    virtual SessionNode* scannerRoot() const = 0;
    // The session the left tree shows.
    virtual SessionNode& session() = 0;
    // The tree's current node changed, or what it holds did: the commands
    // and the data view follow.
    virtual void ShowCurrentNode() = 0;
    // The node's document was changed: it is marked changed and shown anew.
    virtual void ShowEditedDocument(SessionNode& node) = 0;
    // The node is about to be deleted: the window forgets it.
    virtual void ForgetNode(const SessionNode* node) = 0;

    // The runs of the document the user picks for the text export; none
    // when the user picks none.
    virtual QList<int> SelectRunsForExport(const MeasurementDocument* doc) = 0;

    // The scanner: the entry with the identifier, or null; the scanner asked
    // for an entry's file (nothing asked for an empty identifier) and what
    // waits for the line sent; whether the user stopped the exchange; a
    // chunk of the imported file taken, the number of the chunk before it
    // given; the busy window closed.
    virtual SessionNode* FindDeviceNode(const QString& ident) const = 0;
    virtual void ImportScannerFile(const QString& ident) = 0;
    virtual bool ImportAborted() const = 0;
    virtual void ImportChunkReceived(const QString& ident, int previous, const QString& data) = 0;
    virtual void CloseBusy() = 0;

protected:
    ~DocumentsHost() = default;
};

// What the save-as command writes.
enum class SaveTarget { Zqd, Txt, Rtf };

// The documents the user has open: opening, saving, closing, importing from
// the scanner, editing their properties and exporting their runs as text.
class DocumentCommands {
public:
    // The commands read their texts through the message table's reader.
    DocumentCommands(DocumentsHost& host, const MessageReader& messages);
    DocumentCommands(const DocumentCommands&) = delete;
    DocumentCommands& operator=(const DocumentCommands&) = delete;

    // The commands, as the window's actions run them.
    void MenuItemOtworzClick();
    void MenuItemZamknijClick();
    void MenuItemZapiszClick();
    void MenuItemZapiszJakoClick(SaveTarget target = SaveTarget::Zqd);
    void MenuItemZapiszJakoTXTClick();
    // The shown document's report saved as an RTF file.
    void MenuItemRaportZapiszClick();
    void MenuItemImportujClick();
    void MenuItemModyfikujClick();

    // An open document's node at the end of the left tree, selected, with
    // the file the document came from ("" when it was never saved); null
    // without a document.
    SessionNode* AddDocumentNode(const QString& path, const QString& caption,
                                 std::unique_ptr<MeasurementDocument> document);
    // The same with a node made by the caller, which holds the document.
    SessionNode* AddDocumentNode(const QString& path, std::unique_ptr<SessionNode> node);
    // The node goes with its children, the last child first, each document
    // before its node.
    void DeleteNodeRecursive(SessionNode* node);
    void UpdateCaption();
    // Whether neither the node nor any node below it holds a modified
    // document.
    bool IsNodeSaved(const SessionNode* node) const;
    bool HasUnsavedDocuments() const;
    // The property editor on a document just decoded from the scanner, before
    // its node exists: the diagnostician completes the manual MIL checks.
    void ModifyImportedDocument(MeasurementDocument& document);
    // The text export of recorded runs of the shown document: the chosen
    // runs written side by side into the file.
    void ExportRunsToTxt(const QString& fileName, const QList<int>& runs);

    // The box of a file that could not be opened or saved (OPEN_ERROR,
    // SAVE_ERROR): the message, the path and the reason.
    // owner: the window the box belongs to; null for the main window.
    void ShowFileError(const QString& key, const QString& path, const QString& why,
                       QWidget* owner = nullptr);
    // The same for a failure the system gave a code (errno): its reason in
    // the chosen language.
    void ShowFileError(const QString& key, const QString& path, int errorCode,
                       QWidget* owner = nullptr);

    // A chunk of the file being imported, as the scanner sent it for the
    // entry with the identifier: how far the file has come (0..255) and its
    // data as hex text, empty at the end. The node of the document it
    // completed, else null.
    SessionNode* TakeFileChunk(const QString& ident, int progress, const QString& data);
    // The node holds part of a file only, and says so.
    void MarkIncomplete(SessionNode& node);
    // The marks of the open documents that hold part of a file only, in the
    // chosen language.
    void ShowIncompleteMarks();
    // The import's progress leaves the bar (a bar showing something else is
    // left alone).
    void EndImportProgress();

    // The node whose document is shown and current, which the save, modify
    // and chart commands act on; null when the tree's current node is not it.
    SessionNode* ShownDocumentNode() const;

    const OpenFileList& openFiles() const { return FOpenFiles; }
    void ClearOpenFiles() { FOpenFiles.clear(); }
    // Whether a document command is reading or writing a file right now.
    bool documentIoBusy() const { return FDocumentIoBusy; }

    // The window's two file dialogs, as set up by start-up and the language.
    filedialog::Request OpenDialog;
    filedialog::Request SaveDialog;

private:
    // Writes the document to the path in the scrambled form, showing the
    // progress; false when it could not (the user is told why, and the old
    // file stays as it was).
    bool SaveCoded(const MeasurementDocument& document, const QString& path);
    // The runs of the shown document the user chooses for the text export;
    // none when the user chose none.
    QList<int> SelectRunsForExport();
    void ShowImportProgress(int percent);
    void ShowPendingImportProgress();

    DocumentsHost& m_host;
    const MessageReader& m_messages;
    OpenFileList FOpenFiles;
    // Set while a document command reads or writes a file, so that no other
    // document command runs inside it (from a dialog's or a box's loop).
    bool FDocumentIoBusy = false;
    // An import's progress: when it last moved the bar, the value it showed
    // then, and the latest value waiting to be shown (-1: none).
    QElapsedTimer FImportProgressShown;
    int FImportProgressShownValue = -1;
    int FImportProgressPending = -1;
    // The bar shows an import's progress now.
    bool FImportProgressOnBar = false;
    // Shows the waiting value; one timer, restarted, rather than one made
    // per chunk that outlives the import it was made for.
    QTimer FImportProgressTimer;
};
