// The rich edit's text as lines, and the loading and saving of its text.
#include "print/richtext/RichEditStrings.h"

#include "core/Errorfromsystem.h"
#include "core/ReadableFile.h"
#include "platform/LargeBuffers.h"
#include "platform/TStringList.h"
#include "print/richtext/Langs.h"
#include "print/richtext/RichTextErrors.h"
#include "print/richtext/Richeditqorv.h"

#include <QFile>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Presents the text of a rich edit control as a list of lines, in a narrow form limited to the
// control's code page and a wide one in Unicode. Neither list keeps text of its own: the narrow
// one converts each line and passes it to the wide one, which edits the control's document through
// cursors. Loading and saving go the other way, from the wide list to the narrow one, which moves
// the bytes in blocks of this size and hands them to the control as a whole.
constexpr qint64 kBlock = 4096;

// Converts there and back, so that a narrow line holds what the code page can carry, both when it
// is read and when it is written.
QString throughCodePage(const QString& text, int codePage) {
    return Langs::CharToWide(Langs::WideToChar(text, codePage), codePage);
}

QString streamError(const char* what, const QString& fileName, const QString& reason) {
    // All three parts go into one arg call, so a "%1" inside a file name is not taken for a
    // placeholder.
    return QStringLiteral("%1 \"%2\". %3").arg(QLatin1String(what), fileName, reason);
}

int loadFormat(const TCustomRichEditQorv& c) {
    int format = TCustomRichEditQorv::SF_RTF;
    if (c.InputFormat() == ifText)
        format = TCustomRichEditQorv::SF_TEXT;
    else if (c.InputFormat() == ifUnicode)
        format = TCustomRichEditQorv::SF_TEXT | TCustomRichEditQorv::SF_UNICODE;
    if (c.SelectedInOut() || c.SelectionStreaming())
        format |= TCustomRichEditQorv::SFF_SELECTION;
    if (c.PlainRTF())
        format |= TCustomRichEditQorv::SFF_PLAINRTF;
    return format;
}

// Like loadFormat, picks one base format and adds the selection and plain flags to it; an output
// format without a case of its own is saved as RTF.
int saveFormat(const TCustomRichEditQorv& c) {
    int format = TCustomRichEditQorv::SF_RTF;
    switch (c.OutputFormat()) {
    case ofText:
        format = TCustomRichEditQorv::SF_TEXT;
        break;
    case ofRTFNoObjs:
        format = TCustomRichEditQorv::SF_RTFNOOBJS;
        break;
    case ofTextized:
        format = TCustomRichEditQorv::SF_TEXTIZED;
        break;
    case ofUnicode:
        format = TCustomRichEditQorv::SF_TEXT | TCustomRichEditQorv::SF_UNICODE;
        break;
    default:
        break;
    }
    if (c.SelectedInOut() || c.SelectionStreaming())
        format |= TCustomRichEditQorv::SFF_SELECTION;
    if (c.PlainRTF())
        format |= TCustomRichEditQorv::SFF_PLAINRTF;
    return format;
}

} // namespace

// --- narrow lines -----------------------------------------------------------

TRichEditStringsQorv::TRichEditStringsQorv(TCustomRichEditQorv& control) : m_control(control) {}

QString TRichEditStringsQorv::Get(int index) const {
    return throughCodePage(m_control.WideLines().Get(index), m_control.CodePage());
}

int TRichEditStringsQorv::GetCount() const {
    return m_control.WideLines().GetCount();
}

void TRichEditStringsQorv::Put(int index, const QString& text) {
    m_control.WideLines().Put(index, throughCodePage(text, m_control.CodePage()));
}

int TRichEditStringsQorv::Add(const QString& text) {
    // Taken before the insertion, the count is the index the new line will have. An empty last
    // paragraph is not counted, so the new line goes in front of it.
    const int index = GetCount();
    Insert(index, text);
    return index;
}

void TRichEditStringsQorv::Insert(int index, const QString& text) {
    m_control.WideLines().Insert(index, throughCodePage(text, m_control.CodePage()));
}

void TRichEditStringsQorv::Delete(int index) {
    m_control.WideLines().Delete(index);
}

void TRichEditStringsQorv::Clear() {
    m_control.Clear();
}

// Each line gets a CR LF, the last one too: a single line "a" reads as "a\r\n".
QString TRichEditStringsQorv::Text() const {
    QString text;
    const int n = GetCount();
    for (int i = 0; i < n; ++i)
        text += Get(i) + QStringLiteral("\r\n");
    return text;
}

void TRichEditStringsQorv::SetTextStr(const QString& text) {
    m_control.SetChangeEventsEnabled(false);
    try {
        TStringList lines;
        lines.setText(text);
        // Painting stops before the old text goes, so the emptied control is not shown while the
        // lines are added one by one.
        BeginUpdate();
        Clear();
        for (int i = 0; i < lines.count(); ++i)
            Add(lines.at(i));
        EndUpdate();
    } catch (...) {
        m_control.SetChangeEventsEnabled(true);
        throw;
    }
    m_control.SetChangeEventsEnabled(true);
}

void TRichEditStringsQorv::AddStrings(const TStringList& strings) {
    m_control.SetSelectionEventsEnabled(false);
    try {
        BeginUpdate();
        for (int i = 0; i < strings.count(); ++i)
            Add(strings.at(i));
        EndUpdate();
    } catch (...) {
        m_control.SetSelectionEventsEnabled(true);
        throw;
    }
    m_control.SetSelectionEventsEnabled(true);
}

void TRichEditStringsQorv::BeginUpdate() {
    // Pairs may be nested: over two Begin and two End calls the count runs 1, 2, 1, 0, and the
    // state changes at the first and the last call alone.
    if (m_updateCount++ == 0)
        SetUpdateState(true);
}

void TRichEditStringsQorv::EndUpdate() {
    // The test for a positive count makes a surplus EndUpdate do nothing instead of driving the
    // count below zero.
    if (m_updateCount > 0 && --m_updateCount == 0)
        SetUpdateState(false);
}

void TRichEditStringsQorv::SetUpdateState(bool updating) {
    // Updates have to be on again before update() is called, because a widget with updates
    // disabled ignores it.
    m_control.viewport()->setUpdatesEnabled(!updating);
    if (!updating) {
        m_control.viewport()->update();
        m_control.NotifyTextChanged();
    }
}

void TRichEditStringsQorv::LoadFromFile(const QString& fileName) {
    QFile file(fileName);
    // A pipe would hold the window until something wrote into it, and a
    // device may give bytes without end.
    if (const int code = OpenRegularFile(file); code != 0)
        throw EFileError(streamError("Cannot open file", fileName, SystemErrorMessage(code)), code);
    LoadFromStream(file);
}

void TRichEditStringsQorv::SaveToFile(const QString& fileName) {
    SaveStreamToFile(fileName, [this](QIODevice& stream) { SaveToStream(stream); });
}

// Gathers everything from the stream's current position to its end before StreamIn is called, so a
// failed read is reported without any of the bytes having reached the control.
void TRichEditStringsQorv::LoadFromStream(QIODevice& stream) {
    const int format = loadFormat(m_control);
    const qint64 start = stream.pos();
    const qint64 size = stream.isSequential() ? -1 : stream.size();
    QByteArray bytes;
    // Read in place, into room for all of it: a large report is not copied
    // again each time the bytes outgrow their room.
    if (size > start) {
        // The extra block is for the last turn, which grows the buffer before it learns that
        // nothing is left. With 10000 bytes that turn resizes to 14096, just the room reserved
        // here.
        bytes.reserve(size - start + kBlock);
        AdviseLargePages(bytes.data(), bytes.capacity());
    }
    bool ok = true;
    try {
        for (;;) {
            // Sent before each read and counted from where the stream stood: 10000 bytes report 0,
            // 4096, 8192 and 10000. A total of -1 means that the size is not known.
            emit m_control.LoadProgress(stream.pos() - start, size < 0 ? -1 : size - start);
            const qsizetype at = bytes.size();
            bytes.resize(at + kBlock);
            const qint64 read = stream.read(bytes.data() + at, kBlock);
            // Cuts the block back to the bytes really read; an error result of -1 counts as none.
            bytes.resize(at + std::max<qint64>(read, 0));
            if (read <= 0) {
                // An empty read before the end is the device failing.
                ok = stream.isSequential() || stream.atEnd();
                break;
            }
        }
    } catch (...) {
        ok = false; // a progress handler failed: the stream ends there
    }
    if (ok && !m_control.StreamIn(bytes, format) && (format & TCustomRichEditQorv::SF_RTF)) {
        // Not RTF: the same bytes as text, from where the stream stood.
        const int flags =
            format & (TCustomRichEditQorv::SFF_SELECTION | TCustomRichEditQorv::SFF_PLAINRTF);
        ok = m_control.StreamIn(bytes, TCustomRichEditQorv::SF_TEXT | flags);
    }
    if (!ok)
        throw EOutOfResources(QStringLiteral("Failed to Load Stream"));
}

void TRichEditStringsQorv::SaveToStream(QIODevice& stream) {
    // The whole output is built before the first byte is written.
    const QByteArray bytes = m_control.StreamOut(saveFormat(m_control));
    bool ok = true;
    try {
        for (qint64 at = 0; at < bytes.size(); at += kBlock) {
            const qint64 n = std::min(kBlock, bytes.size() - at);
            // A short write counts as a failure. Blocks written before it stay in the stream.
            if (stream.write(bytes.constData() + at, n) != n) {
                ok = false;
                break;
            }
            emit m_control.SaveProgress(at + n, bytes.size());
        }
    } catch (...) {
        // An exception from the device or from a progress handler ends the saving and is reported
        // as the same error as a short write.
        ok = false;
    }
    if (!ok)
        throw EOutOfResources(QStringLiteral("Failed to Save Stream"));
}

// --- wide lines -------------------------------------------------------------

TWideRichEditStringsQorv::TWideRichEditStringsQorv(TCustomRichEditQorv& control)
    : m_control(control) {}

QString TWideRichEditStringsQorv::Get(int index) const {
    // A line here is a whole paragraph, not a row on the screen. Breaks inside the paragraph come
    // out as '\v', so they don't look like the end of a line.
    const QTextBlock block = m_control.document()->findBlockByNumber(index);
    if (!block.isValid())
        return QString();
    QString text = block.text();
    text.replace(QChar(QChar::LineSeparator), QLatin1Char('\v'));
    return text;
}

int TWideRichEditStringsQorv::GetCount() const {
    const QTextDocument* doc = m_control.document();
    int count = doc->blockCount();
    // A block's length includes its separator, so 1 means an empty paragraph. An empty document
    // therefore has 0 lines, and "a" followed by an empty paragraph has 1.
    if (doc->lastBlock().length() <= 1)
        --count;
    return count;
}

void TWideRichEditStringsQorv::Put(int index, const QString& text) {
    const int start = m_control.LineIndex(index);
    if (index < 0 || start < 0)
        return;
    QTextCursor c(m_control.document());
    c.setPosition(start);
    // The selection covers the line's text without its paragraph end, so the new text replaces the
    // old and the next line stays a separate paragraph.
    c.setPosition(start + m_control.LineLength(index), QTextCursor::KeepAnchor);
    c.insertText(richtext::documentText(text));
}

void TWideRichEditStringsQorv::SetTextStr(const QString& text) {
    m_control.SetChangeEventsEnabled(false);
    try {
        TWideStrings::SetTextStr(text);
    } catch (...) {
        m_control.SetChangeEventsEnabled(true);
        throw;
    }
    m_control.SetChangeEventsEnabled(true);
}

void TWideRichEditStringsQorv::SetUpdateState(bool updating) {
    m_control.viewport()->setUpdatesEnabled(!updating);
    if (!updating) {
        m_control.viewport()->update();
        m_control.NotifyTextChanged();
    }
}

void TWideRichEditStringsQorv::SetLanguage(Langs::TLanguage language) {
    m_control.SetLanguage(language);
}

Langs::TLanguage TWideRichEditStringsQorv::GetLanguage() const {
    return m_control.Language();
}

void TWideRichEditStringsQorv::AddStrings(const TWideStrings& strings) {
    m_control.SetSelectionEventsEnabled(false);
    try {
        TWideStrings::AddStrings(strings);
    } catch (...) {
        m_control.SetSelectionEventsEnabled(true);
        throw;
    }
    m_control.SetSelectionEventsEnabled(true);
}

void TWideRichEditStringsQorv::Clear() {
    m_control.Clear();
}

void TWideRichEditStringsQorv::Delete(int index) {
    if (index < 0)
        return;
    const int start = m_control.LineIndex(index);
    if (start < 0)
        return;
    // Reaching to the start of the next line takes the separator along, and the following lines
    // move up by one. The last line has no next one: only its text goes, and the empty paragraph
    // left behind is not counted by GetCount.
    int end = m_control.LineIndex(index + 1);
    if (end < 0)
        end = start + m_control.LineLength(index);
    QTextCursor c(m_control.document());
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    c.removeSelectedText();
}

void TWideRichEditStringsQorv::Insert(int index, const QString& text) {
    if (index < 0)
        return;
    const QString line = richtext::documentText(text);
    int position = m_control.LineIndex(index);
    QString inserted;
    if (position >= 0) {
        // In front of an existing line the separator follows the new text and pushes the old line
        // down.
        inserted = line + QChar(QChar::ParagraphSeparator);
    } else {
        position = m_control.LineIndex(index - 1);
        // Without a previous line, or with an empty one, nothing is inserted and no error is
        // raised.
        if (position < 0 || m_control.LineLength(index - 1) == 0)
            return;
        position += m_control.LineLength(index - 1);
        // Behind the last line the separator comes first. Adding "cd" after a sole line "ab"
        // inserts three characters at position 2.
        inserted = QChar(QChar::ParagraphSeparator) + line;
    }
    QTextCursor c(m_control.document());
    c.setPosition(position);
    c.insertText(inserted);
    // The cursor moves along with what it inserts, so in that example it must end at 5; any other
    // position means the document did not take the text as given.
    if (c.position() != position + inserted.size())
        throw EOutOfResources(QStringLiteral("RichEdit line insertion error"));
}

void TWideRichEditStringsQorv::LoadFromFile(const QString& fileName) {
    // The narrow list's loader serves both lists. It fills the control through StreamIn and not
    // line by line, so the code page conversion of Add is not involved.
    m_control.Lines().LoadFromFile(fileName);
}

void TWideRichEditStringsQorv::LoadFromStream(QIODevice& stream) {
    m_control.Lines().LoadFromStream(stream);
}

void TWideRichEditStringsQorv::SaveToFile(const QString& fileName) {
    m_control.Lines().SaveToFile(fileName);
}

void TWideRichEditStringsQorv::SaveToStream(QIODevice& stream) {
    m_control.Lines().SaveToStream(stream);
}
