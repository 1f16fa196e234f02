#pragma once

#include "ui/MessageBoxes.h"

namespace linkbar::ui {

// The message boxes as QMessageBox shows them.
class WidgetMessageBoxes : public MessageBoxes
{
public:
    void showError(QWidget* parent, const QString& message) override;
    void showNotice(QWidget* parent, const QString& text) override;
    Answer askYesNoCancel(QWidget* parent, const QString& question) override;
    Answer askYesNo(QWidget* parent, const QString& question) override;
    Conflict askConflict(QWidget* parent, const QString& question) override;

    // The program's title: the executable's file name without its folder, cut at its first
    // ".", every letter after the first in lower case.
    static QString programTitle(const QString& executablePath);
    // The title of the error box and the notices: programTitle of the running executable.
    static QString programTitle();
};

} // namespace linkbar::ui
