#pragma once

#include "model/Status.h"

#include <QKeyCombination>
#include <QObject>
#include <QString>

class QWidget;

namespace linkbar::platform {
class Hotkey;
}

namespace linkbar::ui {

class MessageBoxes;

// The side bar's own key combination, which shows it with its filter open from any program: none
// by default, kept in linkbar.ini, held through the window system's hot key. Where the window
// system lets no program hold one (a Wayland session), the menu's entry says how the desktop's
// shortcut settings start "--search" instead.
class HotkeySetting : public QObject
{
    Q_OBJECT

public:
    // The key in linkbar.ini: the combination in Qt's portable text ("Ctrl+Alt+L"), empty for
    // none.
    static const char kKey[];

    // `dataFolder` holds linkbar.ini.
    HotkeySetting(const QString& dataFolder, platform::Hotkey& hotkey, QObject* parent = nullptr);

    // Holds the combination linkbar.ini names. One that cannot be held is said in one line on the
    // error output and stays the setting: the program that holds it now may be gone next time.
    void start();

    // The combination linkbar.ini names; empty for none.
    QKeyCombination keys() const;

    // The menu entry: the dialog that takes a new combination, or where the window system lets
    // no program hold one, the box that says what to do instead. A combination that cannot be
    // held (another program holds it) is said in a box naming it, and the old one stays, held
    // and kept; the failure answered is one to keep the new one in linkbar.ini.
    [[nodiscard]] Status edit(QWidget* parent, MessageBoxes& boxes);

    // The name of a combination as the boxes show it.
    static QString nameOf(QKeyCombination keys);

signals:
    // The combination was pressed, in whichever program.
    void pressed();

private:
    [[nodiscard]] Status keep(QKeyCombination keys);

    QString m_dataFolder;
    platform::Hotkey& m_hotkey;
    bool m_held = false; // the combination linkbar.ini names is held
};

} // namespace linkbar::ui
