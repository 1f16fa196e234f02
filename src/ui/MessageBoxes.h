#pragma once

#include <QString>

class QWidget;

namespace linkbar::ui {

// Every message box the program shows goes through here, so tests can script the answers.
class MessageBoxes
{
public:
    enum class Answer { Yes, No, Cancel, Ok };
    // What to do with data files someone else changed since they were loaded.
    enum class Conflict { Overwrite, KeepTheirs, KeepBoth, Cancel };

    virtual ~MessageBoxes() = default;
    // The framework-style error box: error icon, OK. `message` is shown as given.
    virtual void showError(QWidget* parent, const QString& message) = 0;
    // A plain notice with an OK button.
    virtual void showNotice(QWidget* parent, const QString& text) = 0;
    // Information-style question, Yes (default) / No / Cancel; Esc or closing answers Cancel.
    virtual Answer askYesNoCancel(QWidget* parent, const QString& question) = 0;
    // Information-style question, Yes (default) / No; Esc answers No.
    virtual Answer askYesNo(QWidget* parent, const QString& question) = 0;
    // Information-style question with the buttons "用我的覆盖" (overwrite with mine),
    // "保留他们的" (keep theirs) and "两份都保留" (keep both, the default); Esc answers Cancel.
    virtual Conflict askConflict(QWidget* parent, const QString& question) = 0;
};

} // namespace linkbar::ui
