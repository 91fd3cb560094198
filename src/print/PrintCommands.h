#pragma once

#include <QString>

class MeasurementDocument;
class MessageReader;
class ProtocolPrinter;
class QPixmap;
class QWidget;
class SessionNode;
class TPrintPreview;

// What the print and report commands ask of the window that holds them.
class PrintHost {
public:
    // The window the boxes, the preview and the report editor belong to;
    // its printer is the protocol's, its title the print job's.
    virtual QWidget* PrintOwner() = 0;
    // The node whose document the data view shows, which the commands print;
    // null when none is shown.
    virtual SessionNode* shownNode() const = 0;
    // The report of the node's document was changed in the editor: the node
    // is marked changed and the data view built again.
    virtual void ShowEditedDocument(SessionNode& node) = 0;

protected:
    ~PrintHost() = default;
};

// What the report editor is opened for.
enum class ReportUse { Edit, Preview, Print };

// The protocol printout and its preview, and the recorded reports, which
// the report editor edits, prints and previews.
class PrintCommands {
public:
    // The commands and the protocol read their texts through the message
    // table's reader.
    PrintCommands(PrintHost& host, const MessageReader& messages)
        : m_host(host), m_messages(messages) {}
    ~PrintCommands();
    PrintCommands(const PrintCommands&) = delete;
    PrintCommands& operator=(const PrintCommands&) = delete;

    // The shown document printed, or previewed, as its protocol (a report
    // through the report editor).
    void MenuItemPrintClick(bool preview);
    // The shown document's report edited; a changed report is stored back.
    void MenuItemRaportClick();
    // The recorded report of the document in the report editor: edited
    // (true when a changed report was stored back), previewed or printed.
    bool EditReport(ReportUse use, MeasurementDocument& document);

    // The print engine of the protocol, made on first use and kept until
    // ReleasePrintPreview (null after it): making it loads the system's
    // printing support and asks for its printers, which a start need not
    // wait for.
    TPrintPreview* printPreview();
    void ReleasePrintPreview();

private:
    // The preview window's callbacks: lay one page out (preview) or print it,
    // and paint the page laid out last at a zoom.
    void PreviewPrintPages(bool offPrinter, int page);
    // Says that the last job failed: which file could not be written and
    // why, where it went to a file, else that printing is not possible.
    void ShowPrintFailure(QWidget* owner) const;
    void PreviewPaintPage(QPixmap& picture, int zoom);

    PrintHost& m_host;
    const MessageReader& m_messages;
    TPrintPreview* FPrintPreview = nullptr;
    ProtocolPrinter* FProtocolPrinter = nullptr;
    bool FReleased = false;
};
