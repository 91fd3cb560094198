#pragma once

#include "print/richtext/Langs.h"
#include "print/richtext/RichEditAttributes.h"
#include "print/richtext/RichEditLinks.h"
#include "print/richtext/RichEditStrings.h"
#include "print/richtext/RichTextFormat.h"

#include <QByteArray>
#include <QMenu>
#include <QPointer>
#include <QTextEdit>

#include <memory>
#include <vector>

class QIODevice;

enum TInputFormat { ifText, ifRTF, ifUnicode };
enum TOutputFormat { ofText, ofRTF, ofRTFNoObjs, ofTextized, ofUnicode };
enum TUndoName { unUnknown, unTyping, unDelete, unDragDrop, unCut, unPaste };
enum TSelType { stText, stObject, stMultiChar, stMultiObject };
using TSelectionType = TSet<TSelType>;
enum TSearchTypeQorv { stBackward, stWholeWord, stMatchCase };
using TSearchTypesQorv = TSet<TSearchTypeQorv>;
namespace Richeditqorv {
enum TLangOption { loAutoKeyboard, loAutoFont, loIMECancelComplete, loIMEAlwaysSendNotify };
using TLangOptions = TSet<TLangOption>;
} // namespace Richeditqorv

// The report's text area: a QTextEdit whose document is an ordinary
// QTextDocument (the print engine paginates a copy of it), with the rich
// edit's operations on top. Positions count UTF-16 units, a paragraph mark
// counts one, as in the rich edit. Lines are paragraphs.
class TCustomRichEditQorv : public QTextEdit {
    Q_OBJECT
public:
    explicit TCustomRichEditQorv(QWidget* parent = nullptr);
    ~TCustomRichEditQorv() override;

    TTextAttributesQorv& SelAttributes() { return *m_selAttributes; }
    TTextAttributesQorv& DefAttributes() { return *m_defAttributes; }
    TParaAttributesQorv& Paragraph() { return *m_paragraph; }
    void SetSelAttributes(const TTextAttributesQorv& attributes);
    void SetDefAttributes(const TTextAttributesQorv& attributes);
    TRichEditStringsQorv& Lines() { return *m_lines; }
    TWideRichEditStringsQorv& WideLines() { return *m_wideLines; }

    // The whole text: paragraphs end with CR, a line break inside one is VT.
    QString WideText() const;
    void SetWideText(const QString& text);
    // The text as the narrow interface sees it: through the code page.
    QString Text() const;
    QString WideSelText() const;
    void SetWideSelText(const QString& text);
    QByteArray RTFSelText();
    void SetRTFSelText(const QByteArray& rtf);
    void InsertFromFile(const QString& fileName);
    // The length of the text in UTF-16 units.
    int TextLength() const;

    int SelStart() const;
    int SelLength() const;
    void SetSelStart(int position);
    void SetSelLength(int length);
    void Select(int start, int length);

    // The paragraph and column of the selection's start.
    int Line() const;
    int Column() const;
    void SetLine(int line);
    void SetColumn(int column);
    void SetCaret(int line, int column);
    // Where a paragraph starts; -1 when there is none.
    int LineIndex(int line) const;
    int LineLength(int line) const;

    bool CanUndo() const;
    void Undo();
    bool CanRedo() const;
    void Redo();
    TUndoName UndoName() const;
    TUndoName RedoName() const;
    void StopGroupTyping();
    int UndoLimit() const { return m_undoLimit; }
    void SetUndoLimit(int limit);
    void CutToClipboard();
    void CopyToClipboard();
    void PasteFromClipboard();

    TSelectionType GetSelType() const;
    int GetFirstVisibleLine() const;
    int CharAtPos(const QPoint& point) const;
    QString GetWordAtPos(int position, int& start, int& length) const;
    // The position of the text within start and start + length (backwards
    // down to start - length), to the end when length is 0 or less; -1.
    int FindText(const QString& text, int start, int length, TSearchTypesQorv options) const;
    int FindWideText(const QString& text, int start, int length, TSearchTypesQorv options) const;

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return m_updateCount; }

    Langs::TLanguage Language() const { return m_language; }
    void SetLanguage(Langs::TLanguage language);
    int CodePage() const { return m_codePage; }
    Richeditqorv::TLangOptions LangOptions() const { return m_langOptions; }
    void SetLangOptions(Richeditqorv::TLangOptions options) { m_langOptions = options; }
    bool ShowSelectionBar() const { return m_showSelectionBar; }
    void SetShowSelBar(bool show);
    bool WordFormatting() const { return m_wordFormatting; }
    void SetWordFormatting(bool on) { m_wordFormatting = on; }

    TInputFormat InputFormat() const { return m_inputFormat; }
    void SetInputFormat(TInputFormat format) { m_inputFormat = format; }
    TOutputFormat OutputFormat() const { return m_outputFormat; }
    void SetOutputFormat(TOutputFormat format) { m_outputFormat = format; }
    bool SelectedInOut() const { return m_selectedInOut; }
    void SetSelectedInOut(bool on) { m_selectedInOut = on; }
    bool PlainRTF() const { return m_plainRtf; }
    void SetPlainRTF(bool on) { m_plainRtf = on; }
    // Streaming of the selection only, set around RTFSelText and
    // InsertFromFile.
    bool SelectionStreaming() const { return m_selectionStreaming; }

    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int length) { m_maxLength = std::max(0, length); }

    bool Modified() const;
    void SetModified(bool modified);
    // The menu a right click shows; the standard one when none is set.
    QMenu* PopupMenu() const { return m_popupMenu; }
    void SetPopupMenu(QMenu* menu) { m_popupMenu = menu; }
    // Empties the text, its pictures and its undo steps.
    void Clear();

    // Links (off unless set).
    TAutoURLDetect AutoURLDetect() const { return m_autoURLDetect; }
    void SetAutoURLDetect(TAutoURLDetect mode);
    TURLCollection& CustomURLs() { return m_customURLs; }
    void SetCustomURLs(const TURLCollection& types);
    QColor URLColor() const { return m_urlColor; }
    void SetURLColor(const QColor& color) { m_urlColor = color; }
    TCursor URLCursor() const { return m_urlCursor; }
    void SetURLCursor(TCursor cursor) { m_urlCursor = cursor; }
    // Marks the links among the words of the range [start, end).
    void DetectURLs(int start, int end);

    // Pictures and embedded objects.
    bool IncludeOLE() const { return m_includeOLE; }
    void SetIncludeOLE(bool on) { m_includeOLE = on; }
    bool AutoVerbMenu() const { return m_autoVerbMenu; }
    void SetAutoVerbMenu(bool on) { m_autoVerbMenu = on; }
    bool AllowInPlace() const { return m_allowInPlace; }
    void SetAllowInPlace(bool on) { m_allowInPlace = on; }
    // Whether the selection is exactly one picture or object.
    bool ObjectSelected() const;
    // Nothing on this platform holds a running embedded object: kept for
    // the callers that close them before clearing.
    void CloseOLEObjects() {}
    bool GetCanPaste() const;
    void InsertPicture(const QImage& image);

    int ScreenPixelsPerInch() const;

    // The format of text typed where nothing else gives one.
    QTextCharFormat DefaultFormat() const;
    void SetDefaultFormat(const QTextCharFormat& format);

    // Streaming, as the lines adapters drive it: whole text or selection,
    // in the given format. false when the input cannot be read in that
    // format or the device fails. The bytes are let go of once read, so
    // that a large report is not held beside the document it goes into;
    // they are left as they are when false is returned.
    bool StreamIn(QByteArray& bytes, int format);
    QByteArray StreamOut(int format) const;

    // Formats of streaming, as the rich edit names them.
    static constexpr int SF_TEXT = 1;
    static constexpr int SF_RTF = 2;
    static constexpr int SF_RTFNOOBJS = 3;
    static constexpr int SF_TEXTIZED = 4;
    static constexpr int SF_UNICODE = 0x10;
    static constexpr int SFF_PLAINRTF = 0x4000;
    static constexpr int SFF_SELECTION = 0x8000;

    // Set around operations that stream the selection only.
    class SelectionStreamingScope {
    public:
        explicit SelectionStreamingScope(TCustomRichEditQorv& control);
        ~SelectionStreamingScope();

    private:
        TCustomRichEditQorv& m_control;
        bool m_previous;
    };

    // Change events off while the text is set line by line; the end of an
    // update of the lines still tells of the change, once.
    void SetChangeEventsEnabled(bool on) { m_changeEvents = on; }
    void SetSelectionEventsEnabled(bool on) { m_selectionEvents = on; }
    void NotifyTextChanged();

signals:
    void Change();
    void SelectionChange();
    void KeyDown(QKeyEvent* event);
    void URLClick(const QString& link);
    void URLMove(const QString& link);
    void LoadProgress(qint64 position, qint64 size);
    void SaveProgress(qint64 position, qint64 size);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void OnContentsChange(int position, int removed, int added);
    void OnTextChanged();
    void OnCursorMoved();
    void OnUndoCommandAdded();
    QString LinkAt(const QPoint& viewportPoint) const;
    int FindRange(const QString& text, int start, int length, TSearchTypesQorv options) const;
    void LoadPlainText(const QString& text, bool selection);
    // Backspace at the start of a paragraph of a list, or Enter in an empty
    // one: the key that takes the paragraph out of its list.
    bool EndsListItem(QKeyEvent* event) const;

    std::unique_ptr<TTextAttributesQorv> m_selAttributes;
    std::unique_ptr<TTextAttributesQorv> m_defAttributes;
    std::unique_ptr<TParaAttributesQorv> m_paragraph;
    std::unique_ptr<TRichEditStringsQorv> m_lines;
    std::unique_ptr<TWideRichEditStringsQorv> m_wideLines;

    Langs::TLanguage m_language;
    int m_codePage;
    Richeditqorv::TLangOptions m_langOptions{Richeditqorv::loAutoFont};
    bool m_showSelectionBar = false;
    bool m_wordFormatting = true;
    TInputFormat m_inputFormat = ifRTF;
    TOutputFormat m_outputFormat = ofRTF;
    bool m_selectedInOut = false;
    bool m_plainRtf = false;
    bool m_selectionStreaming = false;
    int m_undoLimit = 0;
    int m_maxLength = 0;
    QPointer<QMenu> m_popupMenu;

    int m_updateCount = 0;
    int m_savedStart = 0;
    int m_savedLength = 0;
    int m_savedFirstLine = 0;

    bool m_changeEvents = true;
    bool m_selectionEvents = true;
    int m_lastAnchor = -1;
    int m_lastPosition = -1;

    std::vector<TUndoName> m_undoNames;
    TUndoName m_pendingUndoName = unUnknown;
    bool m_stopGrouping = false;

    TAutoURLDetect m_autoURLDetect = adNone;
    TURLCollection m_customURLs;
    QColor m_urlColor = QColor(Qt::blue);
    TCursor m_urlCursor = crHandPoint;
    bool m_detecting = false;
    bool m_loading = false;
    int m_pendingStart = -1;
    int m_pendingEnd = -1;
    int m_previousStart = 0;
    int m_previousEnd = 0;
    bool m_overLink = false;

    bool m_includeOLE = false;
    bool m_autoVerbMenu = true;
    bool m_allowInPlace = false;

    QTextCharFormat m_defaultFormat;
};

// The control as the report editor places it.
class TRichEditQorv : public TCustomRichEditQorv {
    Q_OBJECT
public:
    using TCustomRichEditQorv::TCustomRichEditQorv;
};
