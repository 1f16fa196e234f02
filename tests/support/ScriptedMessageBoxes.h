#pragma once

#include "ui/MessageBoxes.h"

#include <QList>
#include <QStringList>

namespace testsupport {

// Shows nothing: records every box ("error: text", "notice: text", "question: text") and answers
// questions from a queue. With the queue empty a question gets what Esc would give: Cancel, or No
// where there is no Cancel.
class ScriptedMessageBoxes : public linkbar::ui::MessageBoxes
{
public:
    QStringList shown;
    QList<Answer> answers;
    // Answers to the question about files changed on disk; Esc (Cancel) when empty.
    QList<Conflict> conflictAnswers;

    void showError(QWidget* parent, const QString& message) override;
    void showNotice(QWidget* parent, const QString& text) override;
    Answer askYesNoCancel(QWidget* parent, const QString& question) override;
    Answer askYesNo(QWidget* parent, const QString& question) override;
    Conflict askConflict(QWidget* parent, const QString& question) override;
};

} // namespace testsupport
