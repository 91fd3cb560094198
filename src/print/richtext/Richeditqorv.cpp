// The report's text area: a text edit with the rich edit's operations.
#include "print/richtext/Richeditqorv.h"

#include "core/Locales.h"
#include "print/richtext/RichPictures.h"
#include "print/richtext/RichTextErrors.h"
#include "print/richtext/Richole.h"
#include "print/richtext/RtfReader.h"
#include "print/richtext/RtfWriter.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

using namespace richtext;

namespace {

// insertFromMimeData tries these names in this order and takes the first whose data reads as RTF.
// createMimeDataFromSelection puts the same bytes under each name, so a program that knows just
// one of them still finds the text.
const char* const kRtfTypes[] = {"text/rtf", "application/rtf", "text/richtext"};

// The type of a link for its notification: an address without a scheme is
// an e-mail address when it holds '@'; else the scheme names the type.
int notifiedType(const QString& link, const TURLCollection& types) {
    const qsizetype colon = link.indexOf(u':', 1);
    if (colon < 0)
        return link.indexOf(u'@', 1) > 0 && types.Count() > 0 ? 0 : -1;
    const QString scheme = link.left(colon).toLower();
    // Entry 0 is left out here because it stands for addresses without a scheme. The scheme was
    // lowered above and is compared exactly, so a type whose name has capitals is not matched.
    for (int i = 1; i < types.Count(); ++i) {
        if (types.Items(i).Name == scheme)
            return i;
    }
    return -1;
}

} // namespace

// The former value is remembered rather than assumed false, so a scope opened inside another
// leaves the outer one in force when it ends. As the destructor restores it, the flag is also put
// back when streaming throws.
TCustomRichEditQorv::SelectionStreamingScope::SelectionStreamingScope(TCustomRichEditQorv& control)
    : m_control(control), m_previous(control.m_selectionStreaming) {
    m_control.m_selectionStreaming = true;
}

TCustomRichEditQorv::SelectionStreamingScope::~SelectionStreamingScope() {
    m_control.m_selectionStreaming = m_previous;
}

// m_codePage is worked out from m_language, so the class must declare m_language first: members
// are initialised in the order of their declaration, not of this list.
TCustomRichEditQorv::TCustomRichEditQorv(QWidget* parent)
    : QTextEdit(parent), m_selAttributes(std::make_unique<TTextAttributesQorv>(
                             *this, TTextAttributesQorv::atSelected)),
      m_defAttributes(
          std::make_unique<TTextAttributesQorv>(*this, TTextAttributesQorv::atDefaultText)),
      m_paragraph(std::make_unique<TParaAttributesQorv>(*this)),
      m_lines(std::make_unique<TRichEditStringsQorv>(*this)),
      m_wideLines(std::make_unique<TWideRichEditStringsQorv>(*this)),
      m_language(static_cast<Langs::TLanguage>(locales::startLanguageId())),
      m_codePage(Langs::CodePageFromLocale(m_language)), m_customURLs(TURLCollection::Defaults()) {
    setAcceptRichText(true);
    // The rich edit's default tab stop: half an inch.
    QTextOption option = document()->defaultTextOption();
    option.setTabStopDistance(twipsToPixels(720));
    document()->setDefaultTextOption(option);
    // Without tracking, move events come only while a button is held, and mouseMoveEvent could not
    // change the cursor over a link.
    viewport()->setMouseTracking(true);
    // For each change Qt sends contentsChange before textChanged. OnContentsChange therefore
    // gathers the range that changed, and OnTextChanged then uses it up to look for links.
    connect(document(), &QTextDocument::contentsChange, this,
            &TCustomRichEditQorv::OnContentsChange);
    connect(this, &QTextEdit::textChanged, this, &TCustomRichEditQorv::OnTextChanged);
    // One user action can raise both signals. They share a slot, which compares anchor and
    // position with the last ones seen and so reports the move once.
    connect(this, &QTextEdit::cursorPositionChanged, this, &TCustomRichEditQorv::OnCursorMoved);
    connect(this, &QTextEdit::selectionChanged, this, &TCustomRichEditQorv::OnCursorMoved);
    connect(document(), &QTextDocument::undoCommandAdded, this,
            &TCustomRichEditQorv::OnUndoCommandAdded);
}

TCustomRichEditQorv::~TCustomRichEditQorv() {
    // The text edit and its document go after this part: what they signal
    // while they go must not reach it.
    disconnect(document(), nullptr, this, nullptr);
    disconnect(this, nullptr, this, nullptr);
}

void TCustomRichEditQorv::SetSelAttributes(const TTextAttributesQorv& attributes) {
    m_selAttributes->Assign(attributes);
}

void TCustomRichEditQorv::SetDefAttributes(const TTextAttributesQorv& attributes) {
    m_defAttributes->Assign(attributes);
}

// Fills the gaps of the stored default format from the document's font, so callers get a family
// and a size. A font measured in pixels reports a point size of -1; 10 points stand in for it
// then.
QTextCharFormat TCustomRichEditQorv::DefaultFormat() const {
    QTextCharFormat f = m_defaultFormat;
    const QFont font = document()->defaultFont();
    if (fontName(f).isEmpty())
        setFontName(f, font.family());
    if (pointSize(f) <= 0)
        f.setFontPointSize(font.pointSizeF() > 0 ? font.pointSizeF() : 10.0);
    return f;
}

// The format is stored as given, gaps included, and also carried over to the document's font. A
// missing family or size leaves the font's own in place, but bold, italic, underline and strikeout
// are set either way, so a format that lacks them switches them off.
void TCustomRichEditQorv::SetDefaultFormat(const QTextCharFormat& format) {
    m_defaultFormat = format;
    QFont font = document()->defaultFont();
    if (!fontName(format).isEmpty())
        font.setFamily(fontName(format));
    if (pointSize(format) > 0)
        font.setPointSizeF(pointSize(format));
    font.setBold(isBold(format));
    font.setItalic(format.fontItalic());
    font.setUnderline(underlineType(format) != ultNone);
    font.setStrikeOut(format.fontStrikeOut());
    document()->setDefaultFont(font);
}

// --- text --------------------------------------------------------------------

QString TCustomRichEditQorv::WideText() const {
    return wideText(document()->toRawText());
}

void TCustomRichEditQorv::SetWideText(const QString& text) {
    // Replacing through a cursor keeps the undo history, which setPlainText would drop: the
    // removal and the insertion can be undone together.
    QTextCursor c(document());
    c.select(QTextCursor::Document);
    c.insertText(documentText(text));
}

// The text goes to the narrow code page and back, so the result holds just what m_codePage can
// carry. WideText gives the text without that loss.
QString TCustomRichEditQorv::Text() const {
    return Langs::CharToWide(Langs::WideToChar(WideText(), m_codePage), m_codePage);
}

QString TCustomRichEditQorv::WideSelText() const {
    return wideText(textCursor().selectedText());
}

void TCustomRichEditQorv::SetWideSelText(const QString& text) {
    // textCursor returns a copy. Inserting replaces what it has selected, and setting it back puts
    // the caret after the new text with nothing selected.
    QTextCursor c = textCursor();
    c.insertText(documentText(text));
    setTextCursor(c);
}

QByteArray TCustomRichEditQorv::RTFSelText() {
    SelectionStreamingScope scope(*this);
    // The output format belongs to the control, so it is switched to RTF for this one call and put
    // back on both ways out, the normal one and the exception, lest later saves come out as RTF.
    const TOutputFormat format = m_outputFormat;
    m_outputFormat = ofRTF;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    try {
        m_lines->SaveToStream(buffer);
    } catch (...) {
        m_outputFormat = format;
        throw;
    }
    m_outputFormat = format;
    return buffer.data();
}

void TCustomRichEditQorv::SetRTFSelText(const QByteArray& rtf) {
    SelectionStreamingScope scope(*this);
    // The same exchange as in RTFSelText, here for the input format: a failed load must not leave
    // the control reading later streams as RTF.
    const TInputFormat format = m_inputFormat;
    m_inputFormat = ifRTF;
    QBuffer buffer;
    buffer.setData(rtf + '\0');
    buffer.open(QIODevice::ReadOnly);
    try {
        m_lines->LoadFromStream(buffer);
    } catch (...) {
        m_inputFormat = format;
        throw;
    }
    m_inputFormat = format;
}

void TCustomRichEditQorv::InsertFromFile(const QString& fileName) {
    SelectionStreamingScope scope(*this);
    m_lines->LoadFromFile(fileName);
}

int TCustomRichEditQorv::TextLength() const {
    // Qt counts the closing paragraph mark of the last block. An empty document has a count of 1
    // and a length of 0; "ab" has a count of 3 and a length of 2, which is also the last valid
    // caret position.
    return document()->characterCount() - 1;
}

int TCustomRichEditQorv::SelStart() const {
    // This is the lower end of the selection whichever way it was made, so the caret itself may
    // stand at the other end.
    return textCursor().selectionStart();
}

int TCustomRichEditQorv::SelLength() const {
    const QTextCursor c = textCursor();
    return c.selectionEnd() - c.selectionStart();
}

void TCustomRichEditQorv::SetSelStart(int position) {
    Select(position, 0);
}

void TCustomRichEditQorv::SetSelLength(int length) {
    Select(SelStart(), length);
}

// The start is clamped first and the length counted from the clamped value. In a text of 10, start
// 8 with length 5 selects 8 to 10, and start -3 with length 5 selects 0 to 5. The anchor goes to
// the start and the caret to the other end.
void TCustomRichEditQorv::Select(int start, int length) {
    const int n = TextLength();
    start = std::clamp(start, 0, n);
    QTextCursor c(document());
    c.setPosition(start);
    c.setPosition(std::clamp(start + length, 0, n), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

// Lines here are paragraphs, numbered from 0. A paragraph wrapped over several rows on the screen
// counts as one line, and Column, LineIndex and LineLength follow the same rule.
int TCustomRichEditQorv::Line() const {
    return document()->findBlock(SelStart()).blockNumber();
}

int TCustomRichEditQorv::Column() const {
    return SelStart() - document()->findBlock(SelStart()).position();
}

void TCustomRichEditQorv::SetLine(int line) {
    SetCaret(line, Column());
}

void TCustomRichEditQorv::SetColumn(int column) {
    SetCaret(Line(), column);
}

// For a line number that has no paragraph LineIndex gives -1, and caret and selection stay as they
// are. Otherwise the selection collapses to the new position.
void TCustomRichEditQorv::SetCaret(int line, int column) {
    const int start = LineIndex(line);
    if (start >= 0)
        SetSelStart(start + column);
}

int TCustomRichEditQorv::LineIndex(int line) const {
    const QTextBlock b = document()->findBlockByNumber(line);
    return b.isValid() ? b.position() : -1;
}

int TCustomRichEditQorv::LineLength(int line) const {
    const QTextBlock b = document()->findBlockByNumber(line);
    // A block's length includes its paragraph mark, which is taken off here; an empty paragraph
    // thus gives 0, the same as a line that does not exist.
    return b.isValid() ? b.length() - 1 : 0;
}

// --- undo --------------------------------------------------------------------

bool TCustomRichEditQorv::CanUndo() const {
    return document()->isUndoAvailable();
}

void TCustomRichEditQorv::Undo() {
    undo();
}

bool TCustomRichEditQorv::CanRedo() const {
    return document()->isRedoAvailable();
}

void TCustomRichEditQorv::Redo() {
    redo();
}

// m_undoNames holds one name per undo step, the oldest first. With the names typing, paste and cut
// and one step undone, two steps remain: index 1 names the next undo, paste, and index 2 in
// RedoName the next redo, cut. A step without a stored name is unUnknown.
TUndoName TCustomRichEditQorv::UndoName() const {
    const int steps = document()->availableUndoSteps();
    return steps > 0 && steps <= static_cast<int>(m_undoNames.size())
               ? m_undoNames[static_cast<std::size_t>(steps - 1)]
               : unUnknown;
}

TUndoName TCustomRichEditQorv::RedoName() const {
    const int steps = document()->availableUndoSteps();
    return CanRedo() && steps < static_cast<int>(m_undoNames.size())
               ? m_undoNames[static_cast<std::size_t>(steps)]
               : unUnknown;
}

void TCustomRichEditQorv::StopGroupTyping() {
    // This just leaves a mark. The next printable key, Backspace or Delete that reaches the text
    // edit through keyPressEvent uses it up and gets an undo step of its own.
    m_stopGrouping = true;
}

void TCustomRichEditQorv::SetUndoLimit(int limit) {
    // Qt keeps every step; the limit is kept for those who ask for it.
    m_undoLimit = limit;
}

void TCustomRichEditQorv::OnUndoCommandAdded() {
    const int steps = document()->availableUndoSteps();
    // The new step is already counted, so its index is steps - 1. Cutting the list to that size
    // drops the names of undone steps, which Qt discards on a new edit; it also pads steps that
    // had no name. With five names and two undone, a new edit makes four steps: three names are
    // kept and one is added.
    m_undoNames.resize(static_cast<std::size_t>(std::max(0, steps - 1)), unUnknown);
    m_undoNames.push_back(m_pendingUndoName);
}

void TCustomRichEditQorv::CutToClipboard() {
    // The step is recorded while cut() runs, so its name has to be set before the call. It is
    // reset afterwards so that later changes made by code do not pass for a cut.
    m_pendingUndoName = unCut;
    cut();
    m_pendingUndoName = unUnknown;
}

void TCustomRichEditQorv::CopyToClipboard() {
    copy();
}

void TCustomRichEditQorv::PasteFromClipboard() {
    m_pendingUndoName = unPaste;
    paste();
    m_pendingUndoName = unUnknown;
}

// --- selection, positions, search -------------------------------------------

TSelectionType TCustomRichEditQorv::GetSelType() const {
    TSelectionType type;
    const QTextCursor c = textCursor();
    int objects = 0;
    int characters = 0;
    // Walks the paragraphs the selection touches and counts selected objects and characters apart.
    // With nothing selected no overlap is found and no flag gets set.
    for (QTextBlock b = document()->findBlock(c.selectionStart());
         b.isValid() && b.position() < c.selectionEnd(); b = b.next()) {
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // The length of the overlap of fragment and selection. For a fragment at 10 to 15 and
            // a selection of 12 to 20 it is 15 - 12 = 3; zero or less means they do not meet.
            const int n = std::min(f.position() + f.length(), c.selectionEnd()) -
                          std::max(f.position(), c.selectionStart());
            if (n <= 0)
                continue;
            // Neighbouring objects of the same format can share one fragment, so its overlap is
            // added rather than 1.
            if (richole::IsObject(f.charFormat()))
                objects += n;
            else
                characters += n;
        }
        // The mark is the block's last position. A block at 0 with length 6 has it at 5, so the
        // selection must end at 6 or later to include it.
        if (b.position() + b.length() - 1 < c.selectionEnd())
            ++characters; // the paragraph mark
    }
    type.Set(stText, characters > 0);
    type.Set(stObject, objects > 0);
    type.Set(stMultiChar, characters > 1);
    type.Set(stMultiObject, objects > 1);
    return type;
}

int TCustomRichEditQorv::GetFirstVisibleLine() const {
    // A pixel into the view: its very top is also the bottom of the line
    // above.
    const int position = document()->documentLayout()->hitTest(
        QPointF(1, verticalScrollBar()->value() + 1), Qt::FuzzyHit);
    return document()->findBlock(std::max(position, 0)).blockNumber();
}

int TCustomRichEditQorv::CharAtPos(const QPoint& point) const {
    return cursorForPosition(point).position();
}

QString TCustomRichEditQorv::GetWordAtPos(int position, int& start, int& length) const {
    // A cursor needs a document that is not const, hence the cast; it is moved here and edits
    // nothing. In "one two", position 5 gives start 4, length 3 and the text "two".
    QTextCursor c(const_cast<QTextDocument*>(document()));
    c.setPosition(std::clamp(position, 0, TextLength()));
    c.movePosition(QTextCursor::StartOfWord);
    start = c.position();
    c.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
    length = c.position() - start;
    return c.selectedText();
}

int TCustomRichEditQorv::FindText(const QString& text, int start, int length,
                                  TSearchTypesQorv options) const {
    // The narrow text is the wide one through the code page.
    return FindRange(Langs::CharToWide(Langs::WideToChar(text, m_codePage), m_codePage), start,
                     length, options);
}

int TCustomRichEditQorv::FindWideText(const QString& text, int start, int length,
                                      TSearchTypesQorv options) const {
    return FindRange(text, start, length, options);
}

// Searches forward from start, or backward from it with stBackward, and returns where the match
// begins or -1. A length of zero or less means up to the end of the text in that direction.
int TCustomRichEditQorv::FindRange(const QString& text, int start, int length,
                                   TSearchTypesQorv options) const {
    if (text.isEmpty())
        return -1;
    QTextDocument::FindFlags flags;
    if (options.Contains(stWholeWord))
        flags |= QTextDocument::FindWholeWords;
    if (options.Contains(stMatchCase))
        flags |= QTextDocument::FindCaseSensitively;
    const int n = TextLength();
    start = std::clamp(start, 0, n);
    if (!options.Contains(stBackward)) {
        // A match must lie wholly inside the range. From 10 with length 5 the limit is 15, so a
        // match at 13 to 16 is refused; later ones would end further on still, so the first is the
        // only one looked at.
        const int upper = length <= 0 ? n : std::min(n, start + length);
        const QTextCursor hit = document()->find(text, start, flags);
        return hit.isNull() || hit.selectionEnd() > upper ? -1 : hit.selectionStart();
    }
    // Going backward the range lies to the left of start: start 20 with length 8 reaches down to
    // 12.
    const int lower = length <= 0 ? 0 : std::max(0, start - length);
    int from = start;
    // Qt's backward search can return a match that begins before the position but ends after it.
    // Such a match is passed over by searching again from its beginning. Looking for "aa" in
    // "aaaa" from 3 first gives 2 to 4, which ends too late, and then 1 to 3, which is returned.
    for (;;) {
        const QTextCursor hit = document()->find(text, from, flags | QTextDocument::FindBackward);
        if (hit.isNull() || hit.selectionStart() < lower)
            return -1;
        if (hit.selectionEnd() <= start)
            return hit.selectionStart();
        // Each new round must start further left than the last one; this check makes sure that the
        // loop ends.
        if (hit.selectionStart() >= from)
            return -1;
        from = hit.selectionStart();
    }
}

// --- update lock -------------------------------------------------------------

void TCustomRichEditQorv::BeginUpdate() {
    // While the count is above zero the viewport does not repaint and OnTextChanged does not look
    // for links. Each call needs its EndUpdate.
    ++m_updateCount;
    viewport()->setUpdatesEnabled(false);
    m_savedStart = SelStart();
    m_savedLength = SelLength();
    m_savedFirstLine = GetFirstVisibleLine();
}

void TCustomRichEditQorv::EndUpdate() {
    if (m_updateCount > 0)
        --m_updateCount;
    if (m_updateCount > 0)
        return;
    // The selection comes before the scrolling: setting the cursor can scroll the caret into view
    // and would undo a scroll position restored earlier. The view returns to the top of the
    // paragraph that was first, provided it still exists.
    Select(m_savedStart, m_savedLength);
    const QTextBlock first = document()->findBlockByNumber(m_savedFirstLine);
    if (first.isValid())
        verticalScrollBar()->setValue(
            static_cast<int>(document()->documentLayout()->blockBoundingRect(first).top()));
    viewport()->setUpdatesEnabled(true);
    viewport()->update();
}

// --- settings ----------------------------------------------------------------

void TCustomRichEditQorv::SetLanguage(Langs::TLanguage language) {
    // The two fields belong together: the code page serves the narrow text, and both are handed to
    // the RTF reader and writer. Text already in the document is not converted.
    m_language = language;
    m_codePage = Langs::CodePageFromLocale(language);
}

void TCustomRichEditQorv::SetShowSelBar(bool show) {
    if (show == m_showSelectionBar)
        return;
    m_showSelectionBar = show;
    // The bar is a margin left of the text where the rich edit selects
    // lines.
    setViewportMargins(show ? 8 : 0, 0, 0, 0);
}

bool TCustomRichEditQorv::Modified() const {
    return document()->isModified();
}

void TCustomRichEditQorv::SetModified(bool modified) {
    document()->setModified(modified);
}

void TCustomRichEditQorv::Clear() {
    CloseOLEObjects();
    clear();
    document()->clear();
    // Clearing drops Qt's undo steps. The names are found by step number, so old ones left here
    // would be given to new steps.
    m_undoNames.clear();
}

int TCustomRichEditQorv::ScreenPixelsPerInch() const {
    return logicalDpiY();
}

// --- streaming ---------------------------------------------------------------

void TCustomRichEditQorv::LoadPlainText(const QString& text, bool selection) {
    // For a whole text the cursor stands at position 0 and removes nothing; it relies on StreamIn
    // having emptied the document. For a selection the text replaces it and the caret ends after
    // it.
    QTextCursor c = selection ? textCursor() : QTextCursor(document());
    c.insertText(documentText(text));
    if (selection)
        setTextCursor(c);
}

// The low four bits of the format choose RTF or plain text; SFF_SELECTION and SF_UNICODE are flags
// on top. The result is false when RTF was asked for and the bytes are not RTF.
bool TCustomRichEditQorv::StreamIn(QByteArray& bytes, int format) {
    const bool selection = (format & SFF_SELECTION) != 0;
    rtf::Content content;
    if ((format & 0xF) == SF_RTF) {
        // The RTF is read in full before anything is touched, so a refusal leaves the document as
        // it was. On success the caller's bytes are emptied, which releases them before the
        // document is built.
        content = rtf::Read(bytes, rtf::ReadOptions{m_codePage, !selection, m_language});
        if (!content.isRtf)
            return false;
        bytes = QByteArray();
    }
    // From here on OnContentsChange records no ranges and OnTextChanged starts no link search; a
    // whole text is searched once at the end instead.
    m_loading = true;
    // A whole text comes in as one change to an empty document, so that its
    // layout lays out what is shown first and the rest a piece at a time,
    // instead of all of it before the editor can show anything. The caret
    // is out of the text meanwhile (as in Qt's own loading): one pushed to
    // the text's end would have all of it laid out to repaint it there.
    QTextCursor whole(document());
    const bool selectionEvents = m_selectionEvents;
    const bool undo = document()->isUndoRedoEnabled();
    if (!selection) {
        clear();
        m_selectionEvents = false;
        setTextCursor(QTextCursor());
        // Nothing of loading is undone: no steps are kept for it.
        document()->setUndoRedoEnabled(false);
        whole.beginEditBlock();
        document()->clear();
    }
    if ((format & 0xF) == SF_RTF) {
        QTextCursor c = selection ? textCursor() : QTextCursor(document());
        rtf::Insert(c, content, !selection);
        if (selection)
            setTextCursor(c);
    } else if (format & SF_UNICODE) {
        // Two bytes make one character, the low one first: 0x41 0x00 is 'A'. An odd last byte is
        // ignored by the halved size. The casts to unsigned char keep bytes above 0x7F from being
        // widened as negative numbers.
        QString text(bytes.size() / 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i)
            text[i] =
                QChar(static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                            static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
        LoadPlainText(text, selection);
    } else {
        LoadPlainText(Langs::CharToWide(bytes, m_codePage), selection);
    }
    if (!selection) {
        // Closing the block sends the change signals, so this must happen while m_loading is still
        // set, or the loaded text would be taken for an edit.
        whole.endEditBlock();
        document()->setUndoRedoEnabled(undo);
        m_selectionEvents = selectionEvents;
    }
    m_loading = false;
    if (!selection) {
        if (m_autoURLDetect == adExtended)
            DetectURLs(0, TextLength());
        // This comes after the link search, whose formatting would otherwise remain as undo steps
        // and leave the document marked as modified.
        document()->clearUndoRedoStacks();
        m_undoNames.clear();
        document()->setModified(false);
        // The caret at the start, with the new text's format.
        m_lastAnchor = m_lastPosition = -1;
        setTextCursor(QTextCursor(document()));
    }
    return true;
}

QByteArray TCustomRichEditQorv::StreamOut(int format) const {
    const bool selection = (format & SFF_SELECTION) != 0;
    const QTextCursor c = textCursor();
    const int from = selection ? c.selectionStart() : 0;
    // The character count includes the closing paragraph mark, which the raw text lacks. The RTF
    // writer gets this end as it is; the loop for plain text cuts it to the size of the raw text.
    const int to = selection ? c.selectionEnd() : document()->characterCount();
    const int kind = format & 0xF;
    if (kind == SF_RTF || kind == SF_RTFNOOBJS)
        return rtf::Write(*document(), from, to,
                          rtf::WriteOptions{m_codePage, m_language, kind == SF_RTF});
    const QString raw = document()->toRawText();
    QString text;
    for (qsizetype i = from; i < std::min<qsizetype>(to, raw.size()); ++i) {
        // One separator in the document becomes two characters here, so offsets in the result do
        // not match document positions. An object becomes a space with SF_TEXTIZED and is left out
        // otherwise.
        const char16_t u = raw[i].unicode();
        if (u == QChar::ParagraphSeparator || u == QChar::LineSeparator || u == 0xFDD0 ||
            u == 0xFDD1)
            text += QStringLiteral("\r\n");
        else if (u == QChar::ObjectReplacementCharacter)
            text += kind == SF_TEXTIZED ? QStringLiteral(" ") : QString();
        else
            text += raw[i];
    }
    if (format & SF_UNICODE) {
        QByteArray bytes;
        bytes.reserve(2 * text.size());
        for (const QChar ch : text) {
            // The low byte goes first, as StreamIn expects: U+20AC is written as 0xAC 0x20.
            bytes.append(static_cast<char>(ch.unicode() & 0xFF));
            bytes.append(static_cast<char>(ch.unicode() >> 8));
        }
        return bytes;
    }
    return Langs::WideToChar(text, m_codePage);
}

// --- events ------------------------------------------------------------------

void TCustomRichEditQorv::NotifyTextChanged() {
    // Unlike OnTextChanged, this does not ask m_changeEvents, so it notifies even while change
    // events are switched off.
    emit Change();
}

void TCustomRichEditQorv::OnContentsChange(int position, int, int added) {
    if (m_detecting || m_loading)
        return;
    // Several changes may come before one textChanged, so their ranges are joined; a start of -1
    // means none is waiting. A change at 10 adding 3 and one at 4 adding 1 give 4 to 13. A pure
    // deletion gives an empty range, which DetectURLs widens to the words around it.
    const int end = position + added;
    if (m_pendingStart < 0) {
        m_pendingStart = position;
        m_pendingEnd = end;
    } else {
        m_pendingStart = std::min(m_pendingStart, position);
        m_pendingEnd = std::max(m_pendingEnd, end);
    }
}

void TCustomRichEditQorv::OnTextChanged() {
    if (m_changeEvents)
        emit Change();
    if (m_detecting || m_loading || m_pendingStart < 0)
        return;
    // The range also takes in where the selection was after the last search, so that the word the
    // caret has left is judged again. A change at 20 to 21 with the caret formerly at 5 is
    // searched from 5 to 21.
    const int start = std::min(m_pendingStart, m_previousStart);
    const int end = std::max(m_pendingEnd, m_previousEnd);
    m_pendingStart = m_pendingEnd = -1;
    if (m_autoURLDetect == adNone || m_updateCount > 0 || m_customURLs.Count() == 0)
        return;
    DetectURLs(start, end);
    const QTextCursor c = textCursor();
    m_previousStart = c.selectionStart();
    m_previousEnd = c.selectionEnd();
}

void TCustomRichEditQorv::OnCursorMoved() {
    if (!m_selectionEvents)
        return;
    const QTextCursor c = textCursor();
    if (c.anchor() == m_lastAnchor && c.position() == m_lastPosition)
        return;
    m_lastAnchor = c.anchor();
    m_lastPosition = c.position();
    emit SelectionChange();
}

void TCustomRichEditQorv::keyPressEvent(QKeyEvent* event) {
    emit KeyDown(event);
    const Qt::KeyboardModifiers held =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // Shift, Ctrl and Alt are excluded because Insert combined with them can be a shortcut such as
    // copy or paste, which must go on to the text edit. The keypad modifier is not in the mask and
    // makes no difference.
    if (event->key() == Qt::Key_Insert && held == Qt::NoModifier) {
        setOverwriteMode(!overwriteMode());
        event->accept();
        return;
    }
    if (!isReadOnly() && EndsListItem(event)) {
        // Qt would take the paragraph out of its list itself and leave the
        // text where the list's marker had put it.
        m_paragraph->SetNumbering(nsNone);
        // The caret stays where it was, in a paragraph that changed.
        if (m_selectionEvents)
            emit SelectionChange();
        event->accept();
        return;
    }
    const QString typed = event->text();
    const bool printable = !typed.isEmpty() && typed[0].isPrint();
    // Typing replaces the selection, so that part is not counted. With a limit of 10, a full text
    // and 2 characters selected, one key gives 10 - 2 + 1 = 9 and is let through; with nothing
    // selected it gives 11 and is swallowed.
    if (m_maxLength > 0 && printable && !isReadOnly() &&
        TextLength() - SelLength() + typed.size() > m_maxLength) {
        event->accept();
        return;
    }
    // The name must stand before the key is handed on, since the undo step is recorded during that
    // call. Cut and paste are tested first because a shortcut such as Shift+Delete would otherwise
    // count as a plain deletion.
    if (event->matches(QKeySequence::Cut))
        m_pendingUndoName = unCut;
    else if (event->matches(QKeySequence::Paste))
        m_pendingUndoName = unPaste;
    else if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)
        m_pendingUndoName = unDelete;
    else if (printable)
        m_pendingUndoName = unTyping;
    if (m_stopGrouping && (printable || m_pendingUndoName == unDelete)) {
        // An edit block of its own is never merged with the typing before.
        m_stopGrouping = false;
        QTextCursor c = textCursor();
        c.beginEditBlock();
        QTextEdit::keyPressEvent(event);
        c.endEditBlock();
    } else {
        QTextEdit::keyPressEvent(event);
    }
    m_pendingUndoName = unUnknown;
}

bool TCustomRichEditQorv::EndsListItem(QKeyEvent* event) const {
    const QTextCursor c = textCursor();
    // A key ends a list item in two cases: Backspace at the start of the paragraph, with at most
    // Shift or the keypad modifier held, and Enter in an empty paragraph. The latter has length 1,
    // its mark alone. A selection rules out both, as the key then acts on the selected text.
    if (c.hasSelection() || !c.block().textList())
        return false;
    if (event->key() == Qt::Key_Backspace &&
        (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::NoModifier)
        return c.atBlockStart();
    return event->matches(QKeySequence::InsertParagraphSeparator) && c.block().length() == 1;
}

void TCustomRichEditQorv::paintEvent(QPaintEvent* event) {
    QTextEdit::paintEvent(event);
    // The markers of lists are the set's own (layOutParagraph).
    QPainter painter(viewport());
    const QPoint scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // drawMarkers works in document coordinates. Moving the painter back by the scroll offset and
    // the painted rectangle forward by it makes the two agree: at a scroll of 300, the view's top
    // row is row 300 of the document.
    painter.translate(-scroll);
    richtext::drawMarkers(painter, *document(), QRectF(event->rect().translated(scroll)),
                          palette().color(QPalette::Text));
}

void TCustomRichEditQorv::contextMenuEvent(QContextMenuEvent* event) {
    if (m_popupMenu) {
        m_popupMenu->popup(event->globalPos());
        event->accept();
        return;
    }
    QTextEdit::contextMenuEvent(event);
}

QString TCustomRichEditQorv::LinkAt(const QPoint& viewportPoint) const {
    const QPointF point(viewportPoint.x() + horizontalScrollBar()->value(),
                        viewportPoint.y() + verticalScrollBar()->value());
    // An exact hit is asked for, so the empty space beside or below the text gives -1 and no link.
    const int position = document()->documentLayout()->hitTest(point, Qt::ExactHit);
    if (position < 0)
        return QString();
    const QTextBlock block = document()->findBlock(position);
    const auto isLink = [&](int at) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.contains(at))
                return flag(f.charFormat(), LinkProperty);
        }
        return false;
    };
    if (!isLink(position))
        return QString();
    // Grows from the character hit to both sides while the neighbours are links, within the
    // paragraph and without its mark. For a link at 5 to 12 hit at 8, start falls to 5 and end
    // rises to 12. Going by the link property joins fragments that differ in look, so a partly
    // bold link is returned whole.
    int start = position;
    int end = position + 1;
    while (start > block.position() && isLink(start - 1))
        --start;
    while (end < block.position() + block.length() - 1 && isLink(end))
        ++end;
    return block.text().mid(start - block.position(), end - start);
}

void TCustomRichEditQorv::mouseMoveEvent(QMouseEvent* event) {
    // The text edit goes first because it may set a cursor shape of its own, which the shape for a
    // link must override.
    QTextEdit::mouseMoveEvent(event);
    const QString link = LinkAt(event->position().toPoint());
    if (link.isEmpty()) {
        // The flag limits the reset to the move that leaves a link; over plain text the cursor is
        // left alone.
        if (m_overLink) {
            viewport()->setCursor(Qt::IBeamCursor);
            m_overLink = false;
        }
        return;
    }
    const int type = notifiedType(link, m_customURLs);
    // The cursor is chosen in three steps: that of the link's type, then the control's
    // m_urlCursor, then the hand. crDefault at one step passes the choice on to the next.
    TCursor cursor = type >= 0 ? m_customURLs.Items(type).Cursor : crDefault;
    if (cursor == crDefault)
        cursor = m_urlCursor;
    if (cursor == crDefault)
        cursor = crHandPoint;
    // The cast works on the bare number, so TCursor values must be the numbers of Qt's cursor
    // shapes.
    viewport()->setCursor(static_cast<Qt::CursorShape>(cursor));
    m_overLink = true;
    if (link.size() > 1)
        emit URLMove(link);
}

void TCustomRichEditQorv::mouseReleaseEvent(QMouseEvent* event) {
    QTextEdit::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QString link = LinkAt(event->position().toPoint());
    if (link.size() > 1)
        emit URLClick(link);
}

void TCustomRichEditQorv::dragEnterEvent(QDragEnterEvent* event) {
    QTextEdit::dragEnterEvent(event);
    if (event->isAccepted()) {
        // The base class decides whether the data is welcome; the action is then replaced by the
        // one DragDropEffect gives. It is confirmed with accept(), since acceptProposedAction()
        // would bring the proposed action back.
        event->setDropAction(richole::DragDropEffect(
            false, event->modifiers(), event->possibleActions(), event->dropAction()));
        event->accept();
    }
}

void TCustomRichEditQorv::dragMoveEvent(QDragMoveEvent* event) {
    QTextEdit::dragMoveEvent(event);
    if (event->isAccepted()) {
        event->setDropAction(richole::DragDropEffect(
            false, event->modifiers(), event->possibleActions(), event->dropAction()));
        event->accept();
    }
}

void TCustomRichEditQorv::dropEvent(QDropEvent* event) {
    const Qt::DropAction effect = richole::DragDropEffect(
        false, event->modifiers(), event->possibleActions(), event->proposedAction());
    // Set before the base class runs, which reads the action: a move within the same control
    // removes the dragged text, a copy keeps it. The name unDragDrop survives insertFromMimeData,
    // which only replaces unUnknown.
    event->setDropAction(effect);
    m_pendingUndoName = unDragDrop;
    QTextEdit::dropEvent(event);
    m_pendingUndoName = unUnknown;
    if (event->isAccepted()) {
        // The source learns the effect taken, not the one it proposed.
        event->setDropAction(effect);
        event->accept();
    }
}

void TCustomRichEditQorv::changeEvent(QEvent* event) {
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        m_defAttributes->Assign(font());
}

// --- clipboard and objects ---------------------------------------------------

QMimeData* TCustomRichEditQorv::createMimeDataFromSelection() const {
    auto* data = new QMimeData;
    const QTextCursor c = textCursor();
    QString text = WideSelText();
    // Plain text for other programs gets '\n' for paragraph and line breaks and loses the
    // placeholders of objects; the objects themselves travel in the RTF below.
    text.replace(u'\r', u'\n').replace(u'\v', u'\n');
    text.remove(QChar(QChar::ObjectReplacementCharacter));
    data->setText(text);
    const QByteArray rtf = rtf::Write(*document(), c.selectionStart(), c.selectionEnd(),
                                      rtf::WriteOptions{m_codePage, m_language, true});
    for (const char* type : kRtfTypes)
        data->setData(QString::fromLatin1(type), rtf);
    if (ObjectSelected()) {
        QTextCursor one(document());
        // A cursor's character format is that of the character before it, so the cursor is placed
        // behind the single selected object to read its image format.
        one.setPosition(c.selectionEnd());
        const QTextImageFormat f = one.charFormat().toImageFormat();
        const QVariant image = document()->resource(QTextDocument::ImageResource, QUrl(f.name()));
        if (image.isValid())
            data->setImageData(image);
    }
    return data;
}

bool TCustomRichEditQorv::canInsertFromMimeData(const QMimeData* source) const {
    if (!source)
        return false;
    // The type's name is enough here and the data is not read. insertFromMimeData can therefore
    // still find that it is no RTF and go on to the picture or the text.
    for (const char* type : kRtfTypes) {
        if (source->hasFormat(QString::fromLatin1(type)))
            return true;
    }
    return (m_includeOLE && source->hasImage()) || source->hasText();
}

void TCustomRichEditQorv::insertFromMimeData(const QMimeData* source) {
    if (!source || isReadOnly())
        return;
    // Cut, paste and drop set a name before they get here, and it is kept. Whoever set it, or the
    // handler that led here, resets it afterwards.
    if (m_pendingUndoName == unUnknown)
        m_pendingUndoName = unPaste;
    for (const char* type : kRtfTypes) {
        if (!source->hasFormat(QString::fromLatin1(type)))
            continue;
        const rtf::Content content = rtf::Read(source->data(QString::fromLatin1(type)),
                                               rtf::ReadOptions{m_codePage, false, m_language});
        // Data that is not RTF despite its name is no failure: the next type is tried, and after
        // the last one the picture and then the plain text.
        if (!content.isRtf)
            continue;
        QTextCursor c = textCursor();
        rtf::Insert(c, content, false);
        setTextCursor(c);
        ensureCursorVisible();
        return;
    }
    if (m_includeOLE && source->hasImage()) {
        InsertPicture(qvariant_cast<QImage>(source->imageData()));
        return;
    }
    if (source->hasText()) {
        QTextCursor c = textCursor();
        c.insertText(documentText(source->text()));
        setTextCursor(c);
        ensureCursorVisible();
    }
}

bool TCustomRichEditQorv::ObjectSelected() const {
    const QTextCursor c = textCursor();
    if (c.selectionEnd() - c.selectionStart() != 1)
        return false;
    QTextCursor one(const_cast<QTextDocument*>(document()));
    one.setPosition(c.selectionEnd());
    return richole::IsObject(one.charFormat());
}

bool TCustomRichEditQorv::GetCanPaste() const {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard && canInsertFromMimeData(clipboard->mimeData());
}

void TCustomRichEditQorv::InsertPicture(const QImage& image) {
    if (image.isNull())
        return;
    const QString name = richpictures::newResourceName();
    // The picture is registered under its name before the image is inserted, so that the layout
    // finds it as soon as it needs it.
    document()->addResource(QTextDocument::ImageResource, QUrl(name), image);
    // boundedTo cuts each side on its own and can spoil the proportions; scaling the original size
    // into that box restores them. With a limit of 1000, a picture of 2000 by 500 gives a box of
    // 1000 by 500 and is shown at 1000 by 250. The stored picture keeps its full size.
    const QSize size =
        image.size().boundedTo(QSize(richpictures::kMaxSide, richpictures::kMaxSide));
    QTextCursor c = textCursor();
    c.insertImage(richpictures::imageFormat(name, image.size().scaled(size, Qt::KeepAspectRatio)));
    setTextCursor(c);
}

// --- links -------------------------------------------------------------------

void TCustomRichEditQorv::SetAutoURLDetect(TAutoURLDetect mode) {
    if (mode == m_autoURLDetect)
        return;
    m_autoURLDetect = mode;
    if (mode == adDefault)
        DetectURLs(0, TextLength());
}

void TCustomRichEditQorv::SetCustomURLs(const TURLCollection& types) {
    // The entries are copied in their order, which matters: a link's type is its index here, and
    // notifiedType reserves index 0 for addresses without a scheme.
    m_customURLs.Clear();
    for (int i = 0; i < types.Count(); ++i) {
        const TURLType& t = types.Items(i);
        m_customURLs.AddURLType(t.Name, t.Color, t.Cursor, t.Underline);
    }
}

void TCustomRichEditQorv::DetectURLs(int start, int end) {
    if (m_detecting)
        return;
    // Offsets in this text are used as document positions further down, so wideText must turn each
    // character into exactly one.
    const QString text = WideText();
    if (text.size() < 3)
        return;
    // An edit may touch just part of a word, while whether it is a link depends on the whole, so
    // the range is widened to full words before the scan.
    richlinks::widenToWords(text, start, end);
    if (start >= end)
        return;
    const std::vector<richlinks::Word> words = richlinks::scan(text, start, end, m_customURLs);
    // Tells whether some and whether all of a range is already a link, fragment by fragment, as a
    // word may consist of several. A fragment outside the range is skipped.
    const auto hasLink = [&](int from, int to) {
        bool any = false;
        bool all = true;
        for (QTextBlock b = document()->findBlock(from); b.isValid() && b.position() < to;
             b = b.next()) {
            for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                if (std::max(f.position(), from) >= std::min(f.position() + f.length(), to))
                    continue;
                const bool link = flag(f.charFormat(), LinkProperty);
                any = any || link;
                all = all && link;
            }
        }
        return std::pair(any, all);
    };
    // The formatting below changes the document and raises its signals again. The flag keeps them
    // from recording ranges or starting another search, so it must be cleared only after the edit
    // block has ended.
    m_detecting = true;
    QTextCursor edit(document());
    // Joining the previous block makes the link's look part of the edit that caused it, so one
    // undo takes back both.
    edit.joinPreviousEditBlock();
    for (const richlinks::Word& w : words) {
        const auto [any, all] = hasLink(w.start, w.end);
        if (w.type >= 0) {
            // A word that is a link throughout is left alone. That avoids needless changes and
            // keeps a look it was given later.
            if (all)
                continue;
            const TURLType& type = m_customURLs.Items(w.type);
            // Under adExtended a link takes the colour and underline of its type, with m_urlColor
            // where the type has no valid colour. In other modes it gets m_urlColor and a single
            // underline whatever its type says.
            const bool ownLook = m_autoURLDetect == adExtended;
            const QColor color = ownLook && type.Color.isValid() ? type.Color : m_urlColor;
            const bool underline = !ownLook || type.Underline;
            const QString word = text.mid(w.start, w.end - w.start);
            changeCharacters(document(), w.start, w.end, [&](QTextCharFormat& f) {
                setLink(f, true, word);
                richtext::setTextColor(f, color);
                setUnderlineType(f, underline ? ultSingle : ultNone);
            });
        } else if (any) {
            // What is no link any more loses the look it had as one; words
            // that never were links keep their colours and underlines.
            changeCharacters(document(), w.start, w.end, [](QTextCharFormat& f) {
                if (!flag(f, LinkProperty))
                    return;
                setLink(f, false);
                richtext::setTextColor(f, QColor());
                setUnderlineType(f, ultNone);
            });
        }
    }
    edit.endEditBlock();
    m_detecting = false;
}
