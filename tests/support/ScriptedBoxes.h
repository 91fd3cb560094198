#pragma once

#include "platform/MessageBoxes.h"

#include <QQueue>
#include <QVector>

// Answers the program's message boxes in tests. Every box is recorded. A
// question takes the next scripted answer; a question nobody scripted fails
// the test (and is answered No), so no test ever blocks on a real box.
class ScriptedBoxes {
public:
    static ScriptedBoxes& instance();

    void install();
    void reset();
    void answer(msgbox::Result result) { m_answers.enqueue(result); }
    void answerYes() { answer(msgbox::Result::Yes); }
    void answerNo() { answer(msgbox::Result::No); }

    const QVector<msgbox::Request>& shown() const { return m_shown; }
    int count() const { return static_cast<int>(m_shown.size()); }
    const msgbox::Request& last() const { return m_shown.last(); }
    void verifyAllAnswersUsed() const;

private:
    msgbox::Result handle(const msgbox::Request& request);
    QVector<msgbox::Request> m_shown;
    QQueue<msgbox::Result> m_answers;
};

// Puts the test default for the program's modal windows and folder
// browser back: a dialog closes without a choice, the browser is cancelled.
void RefuseUnscriptedWindows();
