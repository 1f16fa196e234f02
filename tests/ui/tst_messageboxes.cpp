#include "ui/ErrorBoxText.h"
#include "ui/WidgetMessageBoxes.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <functional>

using linkbar::ui::MessageBoxes;
using linkbar::ui::WidgetMessageBoxes;

// Opens one kind of box and gives its answer.
using ShowBox = std::function<MessageBoxes::Answer(MessageBoxes&)>;

Q_DECLARE_METATYPE(MessageBoxes::Answer)
Q_DECLARE_METATYPE(ShowBox)
Q_DECLARE_METATYPE(QMessageBox::Icon)

namespace {

// What the box looked like while it was open.
struct Seen
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;
    QRect where;
};

QString buttonName(QMessageBox* box, QAbstractButton* button)
{
    switch (box->standardButton(button)) {
    case QMessageBox::Yes:
        return QStringLiteral("Yes");
    case QMessageBox::No:
        return QStringLiteral("No");
    case QMessageBox::Cancel:
        return QStringLiteral("Cancel");
    case QMessageBox::Ok:
        return QStringLiteral("OK");
    default:
        return QStringLiteral("?");
    }
}

// Waits for the box to open, notes what it shows, then presses `key` in it.
void answerWhenOpen(Seen& seen, Qt::Key key)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, &seen, key] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.where = box->frameGeometry();
        seen.icon = box->icon();
        for (QAbstractButton* b : box->buttons())
            seen.buttons << buttonName(box, b);
        seen.buttons.sort();
        if (box->defaultButton())
            seen.defaultButton = buttonName(box, box->defaultButton());
        QTest::keyClick(box, key);
    });
    timer->start();
}

} // namespace

class TestMessageBoxes : public QObject
{
    Q_OBJECT

private slots:
    void programTitle_data();
    void programTitle();
    void errorBoxText_data();
    void errorBoxText();
    void boxes_data();
    void boxes();
    void centredOnTheScreen_data();
    void centredOnTheScreen();
};

void TestMessageBoxes::programTitle_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");

    // clang-format off
    //                                            path                       title
    QTest::newRow("plain")                     << "/opt/linkbar/linkbar"  << "linkbar";
    QTest::newRow("upper case with extension") << "C:/Tools/LINKBAR.EXE"  << "Linkbar";
    QTest::newRow("cut at the first dot")      << "/usr/bin/link.bar.exe" << "link";
    QTest::newRow("first letter kept")         << "/usr/bin/linkBar"      << "linkbar";
    QTest::newRow("leading dot")               << "/usr/bin/.linkbar"     << "";
    // clang-format on
}

void TestMessageBoxes::programTitle()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(WidgetMessageBoxes::programTitle(path), title);
}

void TestMessageBoxes::errorBoxText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");

    // clang-format off
    //                                                message                               shown
    QTest::newRow("letter")                        << "Cannot open file eadress.ead"     << "Cannot open file eadress.ead.";
    QTest::newRow("period")                        << "Done."                            << "Done.";
    QTest::newRow("space")                         << "Done "                            << "Done ";
    QTest::newRow("closing parenthesis")           << "List index out of bounds (3)"     << "List index out of bounds (3)";
    QTest::newRow("double quote")                  << "Invalid level (2) for item \"x\"" << "Invalid level (2) for item \"x\"";
    QTest::newRow("hyphen, just below the period") << "a-"                               << "a-";
    QTest::newRow("slash, just above the period")  << "a/"                               << "a/.";
    QTest::newRow("digit")                         << "error 5"                          << "error 5.";
    QTest::newRow("Chinese")                       << QStringLiteral("备份错误")         << QStringLiteral("备份错误.");
    QTest::newRow("empty")                         << ""                                 << "";
    // clang-format on
}

void TestMessageBoxes::errorBoxText()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(linkbar::ui::errorBoxText(message), shown);
}

void TestMessageBoxes::boxes_data()
{
    QTest::addColumn<ShowBox>("show");
    QTest::addColumn<int>("key");
    QTest::addColumn<MessageBoxes::Answer>("answer");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::addColumn<QStringList>("buttons");

    const ShowBox error = [](MessageBoxes& m) {
        m.showError(nullptr, QStringLiteral("text"));
        return MessageBoxes::Answer::Ok;
    };
    const ShowBox notice = [](MessageBoxes& m) {
        m.showNotice(nullptr, QStringLiteral("text"));
        return MessageBoxes::Answer::Ok;
    };
    const ShowBox yesNoCancel = [](MessageBoxes& m) {
        return m.askYesNoCancel(nullptr, QStringLiteral("text"));
    };
    const ShowBox yesNo = [](MessageBoxes& m) {
        return m.askYesNo(nullptr, QStringLiteral("text"));
    };
    const QString program = QStringLiteral("tst_messageboxes");
    const QString information = QStringLiteral("Information");
    const QStringList yesNoCancelButtons{"Cancel", "No", "Yes"};
    const QStringList yesNoButtons{"No", "Yes"};

    QTest::newRow("error") << error << int(Qt::Key_Return) << MessageBoxes::Answer::Ok << program
                           << QMessageBox::Critical << QStringList{"OK"};
    QTest::newRow("notice") << notice << int(Qt::Key_Return) << MessageBoxes::Answer::Ok << program
                            << QMessageBox::NoIcon << QStringList{"OK"};
    QTest::newRow("save question, Enter")
        << yesNoCancel << int(Qt::Key_Return) << MessageBoxes::Answer::Yes << information
        << QMessageBox::Information << yesNoCancelButtons;
    QTest::newRow("save question, Esc")
        << yesNoCancel << int(Qt::Key_Escape) << MessageBoxes::Answer::Cancel << information
        << QMessageBox::Information << yesNoCancelButtons;
    QTest::newRow("yes/no question, Enter")
        << yesNo << int(Qt::Key_Return) << MessageBoxes::Answer::Yes << information
        << QMessageBox::Information << yesNoButtons;
    QTest::newRow("yes/no question, Esc")
        << yesNo << int(Qt::Key_Escape) << MessageBoxes::Answer::No << information
        << QMessageBox::Information << yesNoButtons;
}

void TestMessageBoxes::boxes()
{
    QFETCH(ShowBox, show);
    QFETCH(int, key);
    QFETCH(MessageBoxes::Answer, answer);
    QFETCH(QString, title);
    QFETCH(QMessageBox::Icon, icon);
    QFETCH(QStringList, buttons);

    WidgetMessageBoxes boxes;
    Seen seen;
    answerWhenOpen(seen, Qt::Key(key));
    QCOMPARE(show(boxes), answer);
    QCOMPARE(seen.title, title);
    QCOMPARE(seen.text, QStringLiteral("text"));
    QCOMPARE(seen.icon, icon);
    QCOMPARE(seen.buttons, buttons);
    if (buttons.size() > 1)
        QCOMPARE(seen.defaultButton, QStringLiteral("Yes"));
}

void TestMessageBoxes::centredOnTheScreen_data()
{
    QTest::addColumn<bool>("withParent");
    QTest::addColumn<bool>("parentShown");
    QTest::newRow("no parent") << false << false;
    // The first start's error box comes before the side bar is shown.
    QTest::newRow("parent not shown yet") << true << false;
    QTest::newRow("parent at the left edge") << true << true;
}

// Wherever the side bar is, and whether or not it is shown yet, a box stands in the middle of
// the screen.
void TestMessageBoxes::centredOnTheScreen()
{
    QFETCH(bool, withParent);
    QFETCH(bool, parentShown);

    QWidget parent;
    parent.setGeometry(0, 0, 152, 300);
    if (parentShown) {
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
    }
    WidgetMessageBoxes boxes;
    Seen seen;
    answerWhenOpen(seen, Qt::Key_Return);
    boxes.showError(withParent ? &parent : nullptr, QStringLiteral("text"));
    const QPoint centre = QGuiApplication::primaryScreen()->geometry().center();
    QVERIFY2((seen.where.center() - centre).manhattanLength() <= 2,
             qPrintable(QStringLiteral("box at %1,%2").arg(seen.where.x()).arg(seen.where.y())));
}

QTEST_MAIN(TestMessageBoxes)
#include "tst_messageboxes.moc"
