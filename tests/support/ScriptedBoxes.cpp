/*
 * Records each message box request the program makes in a test and answers it from a queue, with
 * fallbacks once the queue is empty.
 */
#include "support/ScriptedBoxes.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

ScriptedBoxes& ScriptedBoxes::instance() {
    static ScriptedBoxes boxes;
    return boxes;
}

void ScriptedBoxes::install() {
    testenv::setBoxHandler([this](const msgbox::Request& r) { return handle(r); });
}

void ScriptedBoxes::reset() {
    m_shown.clear();
    m_answers.clear();
}

void ScriptedBoxes::verifyAllAnswersUsed() const {
    EXPECT_TRUE(m_answers.isEmpty()) << m_answers.size() << " scripted answer(s) left unused";
}

msgbox::Result ScriptedBoxes::handle(const msgbox::Request& request) {
    m_shown.append(request);
    // The queue comes before the look at the buttons, so a plain OK notice also uses up a scripted
    // answer.
    if (!m_answers.isEmpty())
        return m_answers.dequeue();
    if (request.buttons == msgbox::Buttons::Ok)
        return msgbox::Result::Ok;
    ADD_FAILURE() << "unscripted question: " << request.caption.toStdString() << ": "
                  << request.text.toStdString();
    return msgbox::Result::No;
}
