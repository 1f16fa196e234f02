/*
 * Lets the user press one key combination, which an event filter catches before the key field can
 * record it. Each press goes from eventFilter() to editKey(), which stores it, empties the field,
 * passes it to the dialog or drops it. The field is the only place the combination is kept:
 * setKeys() writes it and keys() reads it back, so a caller asks for keys() once exec() has
 * answered Accepted.
 */
#include "ui/HotkeyDialog.h"

#include "platform/Hotkey.h"

#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace linkbar::ui {

namespace {

const char kHotkeyCaption[] = "快捷键";
const char kPrompt[] = "在任何程序中按它就显示侧栏并打开筛选框：";
const char kHint[] = "须含 Ctrl、Alt 或 Win 键；功能键 F1 至 F12 可单独用。";
const char kOk[] = "确定";
const char kClear[] = "清除";
const char kHotkeyCancel[] = "取消";
// What the empty field shows.
const char kNone[] = "（无）";

constexpr int kHotkeyWidth = 300;
constexpr int kHotkeyHeight = 118;

// Shift is left out, since Shift with a letter still types text; editKey() keeps it only as an
// addition.
constexpr Qt::KeyboardModifiers kCommandModifiers =
    Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

bool isModifierKey(int key)
{
    // Ctrl+Alt+L arrives as three presses, Ctrl and Alt first; these must not be stored as
    // combinations of their own.
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
           key == Qt::Key_Meta || key == Qt::Key_Super_L || key == Qt::Key_Super_R ||
           key == Qt::Key_AltGr || key == Qt::Key_CapsLock || key == Qt::Key_NumLock ||
           key == Qt::Key_unknown || key == 0;
}

} // namespace

HotkeyDialog::HotkeyDialog(QKeyCombination keys, QWidget* parent)
    : FixedDialog(QString::fromUtf8(kHotkeyCaption), kHotkeyWidth, kHotkeyHeight, parent)
{
    setObjectName(QStringLiteral("HotkeyDialog"));
    m_label = addControl<QLabel>("PromptLabel", 8, 10, kHotkeyWidth - 16, 12);
    setLabelText(m_label, QString::fromUtf8(kPrompt));
    m_edit = addControl<QKeySequenceEdit>("KeyEdit", 8, 28, kHotkeyWidth - 16, 22);
    m_edit->installEventFilter(this);
    setKeys(keys);
    m_hint = addControl<QLabel>("HintLabel", 8, 56, kHotkeyWidth - 16, 12);
    setLabelText(m_hint, QString::fromUtf8(kHint));
    // The three buttons start at 124, 182 and 240, each 52 wide: gaps of 6 and a margin of 8 on
    // the right, with 8 below as well (85 + 25 = 110 of 118).
    m_ok = addControl<QPushButton>("OkButton", kHotkeyWidth - 176, kHotkeyHeight - 33, 52, 25);
    m_ok->setText(QString::fromUtf8(kOk));
    m_ok->setDefault(true);
    m_clear =
        addControl<QPushButton>("ClearButton", kHotkeyWidth - 118, kHotkeyHeight - 33, 52, 25);
    m_clear->setText(QString::fromUtf8(kClear));
    m_cancel =
        addControl<QPushButton>("CancelButton", kHotkeyWidth - 60, kHotkeyHeight - 33, 52, 25);
    m_cancel->setText(QString::fromUtf8(kHotkeyCancel));
    setCancelButton(m_cancel);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    // The click took the focus to the button; giving it back lets the next press be recorded at
    // once.
    connect(m_clear, &QPushButton::clicked, this, [this] {
        setKeys(QKeyCombination());
        m_edit->setFocus();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_edit->setFocus();
}

QKeyCombination HotkeyDialog::keys() const
{
    const QKeySequence keys = m_edit->keySequence();
    return keys.isEmpty() ? QKeyCombination() : keys[0];
}

// The field takes the keys itself: one combination, never a sequence of them, and none that
// types text by itself.
bool HotkeyDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress)
        return editKey(static_cast<QKeyEvent*>(event));
    // Releases are swallowed too, so that the field's own recording sees neither half of a key
    // stroke.
    if (watched == m_edit && event->type() == QEvent::KeyRelease)
        return true;
    return FixedDialog::eventFilter(watched, event);
}

bool HotkeyDialog::editKey(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ShiftModifier | kCommandModifiers);
    const int key = event->key();
    // Without Ctrl, Alt or the logo key these keys keep their usual meaning in a dialog. With one
    // of them they can be chosen: Ctrl+Delete is stored, Delete alone empties the field.
    if (!(modifiers & kCommandModifiers)) {
        switch (key) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Called directly because the filter consumes the event: Esc then clicks the cancel
            // button and Enter the default one.
            keyPressEvent(event);
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // Not consumed, so Tab and Shift+Tab still move the focus.
            return false;
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            setKeys(QKeyCombination());
            return true;
        default:
            break;
        }
    }
    if (isModifierKey(key))
        return true;
    const bool functionKey = key >= Qt::Key_F1 && key <= Qt::Key_F35;
    // F5, Shift+F5 and Ctrl+Shift+A are stored, each replacing the last; A or Shift+A is dropped
    // and leaves the field as it was.
    if ((modifiers & kCommandModifiers) || functionKey)
        setKeys(QKeyCombination(modifiers, Qt::Key(key)));
    return true;
}

void HotkeyDialog::setKeys(QKeyCombination keys)
{
    // "No keys" becomes an empty sequence, which leaves the field blank so that its placeholder
    // shows.
    m_edit->setKeySequence(platform::isNoKeys(keys) ? QKeySequence() : QKeySequence(keys));
    // The field's own words are the toolkit's, in English.
    if (auto* field = m_edit->findChild<QLineEdit*>())
        field->setPlaceholderText(QString::fromUtf8(kNone));
}

} // namespace linkbar::ui
