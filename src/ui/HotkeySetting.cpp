/*
 * Keeps the combination in the ini file and the one held through platform::Hotkey in step. start()
 * holds what the file names; edit() lets go of it, runs the dialog, holds the choice and only then
 * writes it, so one that cannot be held does not reach the file. If holding or writing fails, the
 * old one is taken again where possible. The Hotkey is used by reference, not owned, and must stay
 * valid as long as this object is used.
 */
#include "ui/HotkeySetting.h"

#include "platform/Hotkey.h"
#include "storage/DataFiles.h"
#include "ui/HotkeyDialog.h"
#include "ui/MessageBoxes.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QKeySequence>
#include <QSettings>

namespace linkbar::ui {

const char HotkeySetting::kKey[] = "Desktop/Hotkey";

namespace {

// "无法使用快捷键 Ctrl+Alt+L：它已被另一个程序占用。", then what stays.
const char kCannotHold[] = "无法使用快捷键 %1：%2。";
const char kKeepsOld[] = "仍使用原来的快捷键 %1。";
const char kKeepsNone[] = "仍不设快捷键。";
const char kNoHotkeyHere[] =
    "在 Wayland 会话中，程序不能自己占用快捷键。请在桌面的快捷键设置中为下面的命令设一个"
    "快捷键，按它就会显示侧栏并打开筛选框：\n\n%1 --search";

QString cannotHold(QKeyCombination keys, const QString& reason)
{
    // One call fills both places, so a "%2" inside the combination's name is not taken for a place
    // to fill.
    return QString::fromUtf8(kCannotHold).arg(HotkeySetting::nameOf(keys), reason);
}

// The program as a command line names it.
QString programCommand()
{
    const QString program = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
    // Quoted only when the path has a space, which would otherwise split the command in two.
    return program.contains(QLatin1Char(' ')) ? QLatin1Char('"') + program + QLatin1Char('"')
                                              : program;
}

} // namespace

HotkeySetting::HotkeySetting(const QString& dataFolder, platform::Hotkey& hotkey, QObject* parent)
    : QObject(parent), m_dataFolder(dataFolder), m_hotkey(hotkey)
{
    m_hotkey.setAction([this] { emit pressed(); });
}

QString HotkeySetting::nameOf(QKeyCombination keys)
{
    return QKeySequence(keys).toString(QKeySequence::NativeText);
}

QKeyCombination HotkeySetting::keys() const
{
    const QSettings settings(storage::settingsFilePath(m_dataFolder), QSettings::IniFormat);
    const QKeySequence keys = QKeySequence::fromString(
        settings.value(QLatin1String(kKey)).toString(), QKeySequence::PortableText);
    // Only the first combination counts: from "Ctrl+K, Ctrl+L" this takes Ctrl+K.
    return keys.isEmpty() ? QKeyCombination() : keys[0];
}

void HotkeySetting::start()
{
    const QKeyCombination keys = this->keys();
    if (platform::isNoKeys(keys) || !m_hotkey.available())
        return;
    const Status held = m_hotkey.hold(keys);
    m_held = held.ok();
    if (!held)
        qWarning("linkbar: %s", qPrintable(cannotHold(keys, held.message())));
}

Status HotkeySetting::edit(QWidget* parent, MessageBoxes& boxes)
{
    if (!m_hotkey.available()) {
        boxes.showNotice(parent, QString::fromUtf8(kNoHotkeyHere).arg(programCommand()));
        return Status::success();
    }
    const QKeyCombination old = keys();
    // While the dialog is open the combination held reaches it as any other key does. Letting
    // go cannot fail.
    (void)m_hotkey.hold(QKeyCombination());
    HotkeyDialog dialog(old, parent);
    // Cancelling chooses the old combination, so the code below takes it back the same way as a
    // new one.
    const QKeyCombination chosen = dialog.exec() == QDialog::Accepted ? dialog.keys() : old;

    const Status held = m_hotkey.hold(chosen);
    if (!held) {
        // The old one back, as it was before the dialog.
        const bool oldHeld = m_held && m_hotkey.hold(old).ok();
        QString message = cannotHold(chosen, held.message());
        // When the old combination itself could not be taken back, there is no other one to name.
        if (chosen != old)
            message += platform::isNoKeys(old) ? QString::fromUtf8(kKeepsNone)
                                               : QString::fromUtf8(kKeepsOld).arg(nameOf(old));
        m_held = oldHeld;
        boxes.showNotice(parent, message);
        // The user has already been told, so the caller gets no failure to report.
        return Status::success();
    }
    // Holding "none" succeeds as well, but leaves nothing held.
    m_held = !platform::isNoKeys(chosen);
    // Nothing changed, so the file is not written.
    if (chosen == old)
        return Status::success();
    Status kept = keep(chosen);
    if (!kept) {
        // Held as the setting says, which is the old one still.
        m_held = m_hotkey.hold(old).ok() && !platform::isNoKeys(old);
    }
    return kept;
}

Status HotkeySetting::keep(QKeyCombination keys)
{
    const QString path = storage::settingsFilePath(m_dataFolder);
    QSettings settings(path, QSettings::IniFormat);
    // No combination is stored as an empty string, which keys() reads back as none.
    settings.setValue(QLatin1String(kKey),
                      platform::isNoKeys(keys)
                          ? QString()
                          : QKeySequence(keys).toString(QKeySequence::PortableText));
    // Written now rather than when the object is destroyed, so that status() can tell whether it
    // worked.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return Status::failure(
            QStringLiteral("Cannot create file %1").arg(QDir::toNativeSeparators(path)));
    return Status::success();
}

} // namespace linkbar::ui
