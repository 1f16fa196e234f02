/*
 * Notes each box's text under a prefix for its kind, ignores the parent widget and returns at
 * once, taking answers from the front of a queue.
 */
#include "support/ScriptedMessageBoxes.h"

namespace testsupport {

void ScriptedMessageBoxes::showError(QWidget*, const QString& message)
{
    shown << QStringLiteral("error: ") + message;
}

void ScriptedMessageBoxes::showNotice(QWidget*, const QString& text)
{
    shown << QStringLiteral("notice: ") + text;
}

ScriptedMessageBoxes::Answer ScriptedMessageBoxes::askYesNoCancel(QWidget*, const QString& question)
{
    shown << QStringLiteral("question: ") + question;
    // This queue also serves askYesNo, so answers must be queued in the order in which both kinds
    // of question come up.
    return answers.isEmpty() ? Answer::Cancel : answers.takeFirst();
}

ScriptedMessageBoxes::Answer ScriptedMessageBoxes::askYesNo(QWidget*, const QString& question)
{
    shown << QStringLiteral("question: ") + question;
    return answers.isEmpty() ? Answer::No : answers.takeFirst();
}

ScriptedMessageBoxes::Conflict ScriptedMessageBoxes::askConflict(QWidget*, const QString& question)
{
    shown << QStringLiteral("conflict: ") + question;
    // Conflicts have their own queue and do not use up the other answers.
    return conflictAnswers.isEmpty() ? Conflict::Cancel : conflictAnswers.takeFirst();
}

} // namespace testsupport
