// The side bar's browser commands: the "收藏夹来源" submenu, which writes linkbar.ini and rebuilds
// "IE收藏夹" at once, and "从浏览器导入…". The browsers live in a home folder made here.
#include "model/Node.h"
#include "platform/TextCodec.h"
#include "support/BrowserFixtures.h"
#include "support/Files.h"
#include "support/ModalDriver.h"
#include "support/RecordingHelpViewer.h"
#include "support/RecordingOpener.h"
#include "support/ScriptedMessageBoxes.h"
#include "ui/BrowserImportDialog.h"
#include "ui/Unit1.h"

#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace linkbar;
using linkbar::platform::fromAnsi;
using linkbar::platform::toAnsi;
using namespace testsupport;

namespace {

struct Bar
{
    QTemporaryDir data;
    QTemporaryDir home;
    QTemporaryDir favorites;
    RecordingOpener opener;
    RecordingHelpViewer help;
    ScriptedMessageBoxes boxes;
    std::unique_ptr<ui::Tlinkbarfrm> bar;

    Bar()
    {
        makeFirefoxProfile(home.filePath(QStringLiteral(".mozilla/firefox/p")));
        writeFile(home.filePath(QStringLiteral(".mozilla/firefox/profiles.ini")),
                  profilesIni({QStringLiteral("默认=p")}, QString()));
        makeChromiumProfile(home.filePath(QStringLiteral(".config/chromium/Default")));
        writeFile(favorites.filePath(QStringLiteral("a.url")), "[InternetShortcut]\r\n");
        writeFile(data.filePath(QStringLiteral("eadress.ead")),
                  toAnsi(QStringLiteral("我的\r\n\t旧\r\n")));
        writeFile(data.filePath(QStringLiteral("urlmail.ead")),
                  toAnsi(QStringLiteral("我的\r\nhttps://github.com/\r\n")));
        ui::SideBarServices services;
        services.dataFolder = data.path();
        services.favoritesFolder = favorites.path();
        services.homeFolder = home.path();
        services.opener = &opener;
        services.helpViewer = &help;
        services.messageBoxes = &boxes;
        bar = std::make_unique<ui::Tlinkbarfrm>(services);
        bar->show();
    }

    // The Favorites category's entries.
    QStringList favoriteNames() const
    {
        QStringList names;
        const Node* category = bar->book().category(0);
        for (int i = 0; i < category->childCount(); ++i)
            names << fromAnsi(category->child(i)->text());
        return names;
    }

    QList<QAction*> sourceItems() const
    {
        emit bar->favoritesSourceMenu()->aboutToShow();
        return bar->favoritesSourceMenu()->actions();
    }
};

} // namespace

class TestBrowserMenu : public QObject
{
    Q_OBJECT

private slots:
    void sourceMenu();
    void importDialog();
};

void TestBrowserMenu::sourceMenu()
{
    Bar b;
    QCOMPARE(b.favoriteNames(), QStringList{QStringLiteral("a")});
    QList<QAction*> items = b.sourceItems();
    QStringList captions;
    for (const QAction* item : std::as_const(items))
        captions << item->text() + (item->isChecked() ? QStringLiteral(" *") : QString());
    QCOMPARE(captions,
             (QStringList{QStringLiteral("收藏夹文件夹 *"), QStringLiteral("Firefox - 默认"),
                          QStringLiteral("Chromium - Default")}));

    // Firefox: written and applied at once.
    items[1]->trigger();
    QCOMPARE(readFile(b.data.filePath(QStringLiteral("linkbar.ini"))),
             QByteArray("[Favorites]\nSource=firefox\n"));
    QCOMPARE(b.favoriteNames(),
             (QStringList{QStringLiteral("Qt 文档"), QStringLiteral("书签菜单/开发/GitHub"),
                          QStringLiteral("example.org/deep"), QStringLiteral("新浪"),
                          QStringLiteral("书签工具栏/GitHub"), QStringLiteral("手机")}));
    items = b.sourceItems();
    QVERIFY(items[1]->isChecked());
    QVERIFY(!items[0]->isChecked());

    // Back to the folder: the category is as it always was.
    items[0]->trigger();
    QCOMPARE(b.favoriteNames(), QStringList{QStringLiteral("a")});
    QCOMPARE(readFile(b.data.filePath(QStringLiteral("linkbar.ini"))),
             QByteArray("[Favorites]\nSource=folder\n"));
}

void TestBrowserMenu::importDialog()
{
    Bar b;
    ModalDriver driver;
    QStringList listed;
    driver.onNext([&listed](QWidget* dialog) {
        auto* import = qobject_cast<ui::BrowserImportDialog*>(dialog);
        if (import == nullptr)
            return;
        for (int i = 0; i < import->list()->count(); ++i)
            listed << import->list()->item(i)->text();
        import->list()->setCurrentRow(1);
        import->importButton()->click();
    });
    b.bar->browserImportCommand()->trigger();
    QCOMPARE(listed, (QStringList{QStringLiteral("Firefox - 默认: 6 个网址"),
                                  QStringLiteral("Chromium - Default: 6 个网址")}));
    QCOMPARE(b.boxes.shown, QStringList{QStringLiteral("notice: 导入 5 个, 跳过 1 个重复")});
    QStringList categories;
    for (int i = 0; i < b.bar->book().categoryCount(); ++i)
        categories << fromAnsi(b.bar->book().category(i)->text());
    QCOMPARE(categories, (QStringList{QStringLiteral("IE收藏夹"), QStringLiteral("我的"),
                                      QStringLiteral("书签栏"), QStringLiteral("书签栏/开发/深"),
                                      QStringLiteral("其他书签"), QStringLiteral("移动设备书签")}));
    // The last category added is selected.
    QCOMPARE(fromAnsi(b.bar->selectedNode()->text()), QStringLiteral("移动设备书签"));
}

QTEST_MAIN(TestBrowserMenu)
#include "tst_browsermenu.moc"
