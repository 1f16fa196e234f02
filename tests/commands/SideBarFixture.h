#pragma once

// A side bar as the program sets it up (its three dialogs included), with a program folder of
// small data files, a Favorites folder, a recording opener and scripted message boxes, plus a
// helper that answers the next modal dialog the way a user would.

#include "model/Node.h"
#include "platform/AddressOpener.h"
#include "platform/TextCodec.h"
#include "ui/ScriptedMessageBoxes.h"
#include "ui/TreeModel.h"
#include "ui/Unit1.h"
#include "ui/add.h"
#include "ui/changeurl.h"
#include "ui/setup.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <functional>
#include <memory>

using linkbar::Node;
using linkbar::platform::fromAnsi;
using linkbar::platform::toAnsi;
using linkbar::ui::MessageBoxes;
using linkbar::ui::Tlinkbarfrm;

// Remembers every address handed to the desktop, byte for byte.
class RecordingOpener : public linkbar::platform::AddressOpener
{
public:
    QList<QByteArray> opened;
    void open(const QByteArray& address) override { opened << address; }
};

// Acts on the next modal dialog once it is on the screen, and records its name.
class ModalDriver : public QObject
{
public:
    QStringList driven;

    ModalDriver()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || !modal->isVisible())
                return;
            // Keys go to the dialog once it is the active window (or after a second at most).
            if (!modal->isActiveWindow() && ++m_waited < 200)
                return;
            m_timer.stop();
            m_waited = 0;
            driven << modal->objectName();
            const auto act = std::move(m_act);
            act(modal);
        });
    }

    void onNext(std::function<void(QWidget*)> act)
    {
        m_act = std::move(act);
        m_timer.start();
    }

private:
    QTimer m_timer;
    std::function<void(QWidget*)> m_act;
    int m_waited = 0;
};

// Types text into the widget key by key (Chinese included), as a keyboard or input method does.
inline void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// The dialog's focused control gets the keys; Return and Esc reach the buttons through it.
inline void typeInto(QWidget* dialog, const QString& text)
{
    typeText(dialog->focusWidget(), text);
}
inline void press(QWidget* dialog, Qt::Key key)
{
    QTest::keyClick(dialog->focusWidget(), key);
}

// A small book: two categories with one entry each.
inline const QByteArray kTreeFile =
    toAnsi(QStringLiteral("常用网站\r\n\t新浪网\r\n邮件\r\n\t张三\r\n"));
inline const QByteArray kAddressFile = toAnsi(QStringLiteral(
    "常用网站\r\nhttp://www.sina.com.cn\r\n邮件\r\nmailto:zhangsan@example.com\r\n"));

struct SideBarFixture
{
    QTemporaryDir program;
    QTemporaryDir favorites;
    ScriptedMessageBoxes boxes;
    RecordingOpener opener;
    ModalDriver dialogs;
    std::unique_ptr<Tlinkbarfrm> bar;
    QTreeView* tree = nullptr;

    // The data files hold `treeFile` and `addressFile`; the Favorites folder starts empty.
    explicit SideBarFixture(const QByteArray& treeFile = kTreeFile,
                            const QByteArray& addressFile = kAddressFile)
    {
        write(program.filePath(QStringLiteral("eadress.ead")), treeFile);
        write(program.filePath(QStringLiteral("urlmail.ead")), addressFile);

        linkbar::ui::SideBarServices services;
        services.programFolder = program.path();
        services.favoritesFolder = favorites.path();
        services.opener = &opener;
        services.messageBoxes = &boxes;
        bar = std::make_unique<Tlinkbarfrm>(services);
        bar->setDialogs(new linkbar::ui::TForm2(bar.get()), new linkbar::ui::TForm3(bar.get()),
                        new linkbar::ui::TForm4(services, bar.get()));
        tree = bar->TreeView1;
        bar->show();
    }

    // Shows the side bar active with the keyboard focus in the tree, as a user finds it.
    bool activate()
    {
        QApplication::setActiveWindow(bar.get());
        if (!QTest::qWaitForWindowActive(bar.get()))
            return false;
        tree->setFocus();
        return tree->hasFocus();
    }

    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    Node* node(const QString& text) const { return bar->book().FindLastByText(toAnsi(text)); }
    QModelIndex index(const QString& text) const { return bar->treeModel()->indexOf(node(text)); }
    void select(const QString& text) { bar->selectNode(text.isEmpty() ? nullptr : node(text)); }

    // The selected node's text, or "" when nothing is selected.
    QString selected() const
    {
        const Node* n = bar->selectedNode();
        return n ? fromAnsi(n->text()) : QString();
    }

    // The tree as the tree file writes it: one node a line, indented by tabs.
    QStringList treeLines() const
    {
        QStringList lines;
        bar->book().forEachPreOrder([&](const Node* n, int depth) {
            lines << QString(depth, QLatin1Char('\t')) + fromAnsi(n->text());
        });
        return lines;
    }

    // The address list.
    QStringList addressLines() const
    {
        QStringList lines;
        for (const QByteArray& line : bar->book().lines())
            lines << fromAnsi(line);
        return lines;
    }

    // The in-place editor, while a node's text is being edited.
    QLineEdit* editor() const
    {
        auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return edit && tree->isAncestorOf(edit) ? edit : nullptr;
    }
};

// The fixture's book as loaded and shown, with the Favorites category first.
inline const QStringList kTreeLines{"IE收藏夹", "常用网站", "\t新浪网", "邮件", "\t张三"};
inline const QStringList kAddressLines{"IE收藏夹", "常用网站", "http://www.sina.com.cn", "邮件",
                                       "mailto:zhangsan@example.com"};
