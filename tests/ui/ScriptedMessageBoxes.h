#pragma once

#include "ui/MessageBoxes.h"

#include <QList>
#include <QStringList>

// Records every box the side bar shows ("error: text", "notice: text", "question: text") and
// answers questions from a queue; an unexpected question is answered Cancel.
class ScriptedMessageBoxes : public linkbar::ui::MessageBoxes
{
public:
    QStringList shown;
    QList<Answer> answers;

    void showError(QWidget*, const QString& message) override
    {
        shown << QStringLiteral("error: ") + message;
    }
    void showNotice(QWidget*, const QString& text) override
    {
        shown << QStringLiteral("notice: ") + text;
    }
    Answer askYesNoCancel(QWidget*, const QString& question) override
    {
        shown << QStringLiteral("question: ") + question;
        return answers.isEmpty() ? Answer::Cancel : answers.takeFirst();
    }
    Answer askYesNo(QWidget*, const QString& question) override
    {
        shown << QStringLiteral("question: ") + question;
        return answers.isEmpty() ? Answer::No : answers.takeFirst();
    }
};
