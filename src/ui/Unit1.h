// The side bar's commands. The designer names say nothing of their roles: `kCommands` in
// Unit1Controls.cpp is the map, one row per command with its role, menu item, tool button and
// place on the tool bar, caption, key and handler. The menu, the keys and the tool bar are built
// from it, so it is the one copy; tests/ui/tst_sidebar.cpp checks what comes out. "open" also
// answers a double click and Enter (TreeView1DblClick).
#pragma once

#include "model/AddressBook.h"
#include "model/UndoStack.h"
#include "storage/DataFiles.h"
#include "ui/SideBarDocking.h"
#include "ui/SideBarDrops.h"
#include "ui/SideBarFavorites.h"
#include "ui/SideBarImports.h"
#include "ui/SideBarServices.h"

#include <QIcon>
#include <QList>
#include <QPersistentModelIndex>
#include <QPointF>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QDragMoveEvent;
class QDropEvent;
class QFrame;
class QHelpEvent;
class QItemSelection;
class QKeyEvent;
class QKeySequence;
class QLabel;
class QMenu;
class QMimeData;
class QModelIndex;
class QMouseEvent;
class QMoveEvent;
class QSessionManager;
class QTimer;
class QToolButton;
class QTreeView;

namespace linkbar::ui {

class TForm2;
class TForm3;
class TForm4;
class SideBarRecovery;
class TreeFilter;
class TreeModel;

// The side bar: a narrow, borderless, always-on-top window holding the address book's tree.
// It owns the address book for the whole run; closing it ends the program.
class Tlinkbarfrm : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = SideBarDocking::kWidth;
    // The side bar is as tall as the screen less this.
    static constexpr int kScreenMargin = SideBarDocking::kScreenMargin;

    // Runs the creation step: sets the height and loads the address book.
    explicit Tlinkbarfrm(const SideBarServices& services, QWidget* parent = nullptr);
    ~Tlinkbarfrm() override;

    // The dialogs are created after the side bar; the handlers reach them through these.
    void setDialogs(TForm2* form2, TForm3* form3, TForm4* form4);

    AddressBook& book() { return m_book; }
    // Every change the user makes to the book goes through it, to be undone and redone.
    UndoStack& undoStack() { return m_undo; }
    TreeModel* treeModel() const { return m_model.get(); }
    // Search as you type in the tree.
    TreeFilter* treeFilter() const { return m_treeFilter; }
    const SideBarServices& services() const { return m_services; }
    // The Favorites folder and its sub-folders, as the last show step found them.
    const QStringList& folderList() const { return m_favorites->folderList(); }

    // The tree's selected node, or nullptr when nothing is selected.
    Node* selectedNode() const;
    // Makes `node` the selected node; nullptr leaves the tree with none.
    void selectNode(Node* node);

    // The recovery file of the changes not yet saved.
    SideBarRecovery* recovery() const { return m_recovery; }
    // Ends the program without the close question, as a signal asks: the recovery file is
    // brought up to date first, so the next start offers the changes.
    void endWithoutAsking();

    // Shows a failure the way the error box shows any failure that no command handles.
    void showException(const QString& message);

    // Controls, named as in the designer (made in Unit1Controls.cpp).
    QLabel* Panel1 = nullptr;
    QFrame* Panel2 = nullptr;
    QWidget* ToolBar1 = nullptr;
    QToolButton* ToolButton1 = nullptr;
    QToolButton* ToolButton2 = nullptr;
    QToolButton* ToolButton3 = nullptr;
    QToolButton* ToolButton4 = nullptr;
    QToolButton* ToolButton5 = nullptr;
    QToolButton* ToolButton6 = nullptr;
    QTreeView* TreeView1 = nullptr;
    QLabel* Panel3 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* N8 = nullptr;
    QAction* N1 = nullptr;
    QAction* N3 = nullptr;
    QAction* N9 = nullptr;
    QAction* N5 = nullptr;
    QAction* N2 = nullptr;
    QAction* N4 = nullptr;
    QAction* N13 = nullptr;
    QAction* N14 = nullptr;
    QAction* N15 = nullptr;
    QAction* N6 = nullptr;
    QAction* N12 = nullptr;
    QAction* N11 = nullptr;
    QAction* N10 = nullptr;
    QAction* N7 = nullptr;
    QAction* N20 = nullptr;
    QAction* N21 = nullptr;
    QAction* N22 = nullptr;
    QAction* N23 = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    QList<QIcon> ImageList1;
    QList<QIcon> ImageList2;

    // The dialogs, created after the side bar (set by setDialogs).
    TForm2* Form2 = nullptr; // "添加", the Add dialog: a new entry's name and address (add.cpp)
    TForm3* Form3 = nullptr; // "修改", the Modify dialog: an entry's address (changeurl.cpp)
    TForm4* Form4 = nullptr; // "帮助与关于", help and about, and the backup (setup.cpp)

public slots:
    // Start-up and shutdown (Unit1.cpp).
    void FormCreate();
    void FormShow();
    // Asks whether to save; answers whether the close may go ahead.
    bool FormCloseQuery();

    // Tree commands (Unit1Commands.cpp).
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton4Click();
    void ToolButton5Click();
    void N4Click();
    void N5Click();
    void N7Click();
    void N14Click();
    void N15Click();
    void TreeView1DblClick();

    // The desktop (Unit1Desktop.cpp): starting at login, the desktop's search, the key
    // combination.
    void N21Click();
    void N22Click();
    void N23Click();

    // Docking and sizing (SideBarDocking).
    void Timer1Timer();
    void Timer2Timer();
    void ToolButton6Click();

    // Brings the side bar into view, at its monitor's top edge when it is docked there, and
    // gives it the keyboard. A docked side bar stays in view until the pointer has been over it
    // and left, or for a few seconds when the pointer does not come.
    void bringIntoView();

public:
    // Tree events (Unit1Commands.cpp). The key and mouse hooks answer whether they consumed the
    // event.
    bool TreeView1KeyDown(QKeyEvent* event);
    bool TreeView1MouseDown(QMouseEvent* event);
    // Whether the node's text may be edited in place.
    bool TreeView1Editing(const Node* node);
    // The user ended an in-place edit with `text`; answers whether the text was taken.
    bool TreeView1Edited(Node* node, const QString& text);

    // Drags and drops on the tree (SideBarDrops), at a point of the tree's viewport. A link
    // becomes an entry of the category there, a node of this tree moves there, a bookmark file
    // is imported after a question. DragOver answers whether a drop there would be taken;
    // DragDrop takes it and answers whether it was taken.
    bool TreeView1DragOver(const QMimeData* mime, const QPoint& pos)
    {
        return m_drops->wouldTake(mime, pos);
    }
    bool TreeView1DragDrop(const QMimeData* mime, const QPoint& pos)
    {
        return m_drops->take(mime, pos);
    }

    // Docking and sizing events (SideBarDocking).
    void Panel1MouseDown(QMouseEvent* event);
    void Panel3MouseMove(QMouseEvent* event);
    void Panel3MouseUp(QMouseEvent* event);
    // The component name of the program's window under a screen point, or "" for none.
    QString TopLevelControlNameAt(const QPoint& screenPoint) const;
    // Docked and hidden: the side bar is shrunk to a strip at its monitor's top edge that shows
    // its bottom rows (DockingRule::kVisibleWhenHidden).
    bool hiddenAtTheEdge() const { return m_docking->hidden(); }
    // The side bar's height, also while it is hidden.
    int barHeight() const { return m_docking->barHeight(); }
    // The monitor the side bar docks on: the one that holds its top edge.
    QRect monitorArea() const { return m_docking->monitorArea(); }

    // Imports the browser profile or bookmark file at `path` without a question, as a later
    // start asks (SideBarImports::importForRequest).
    void importForRequest(const QString& path, const std::function<void(const QByteArray&)>& answer)
    {
        m_imports->importForRequest(path, answer);
    }
    // The pop-up menu's "收藏夹来源" submenu and "从浏览器导入…" command.
    QMenu* favoritesSourceMenu() const { return m_favorites->sourceMenu(); }
    QAction* browserImportCommand() const { return m_importCommand; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Start-up, closing, the tree's events and its selection (Unit1.cpp).
    void commitData(QSessionManager& manager);
    // Saves the book beside data files someone else changed, and says where.
    bool saveAside();
    void singleExpand(const QItemSelection& selected, const QItemSelection& deselected);
    bool showTreeToolTip(QHelpEvent* event);
    void showPopupMenu(const QPoint& globalPos);
    // A drop arrives while a row's name is being edited in place: the edit ends as Esc ends it.
    void endEditForDrop();
    // Gives the side bar the keyboard focus, in its tree (at start-up; ModalFocusReturn gives it
    // back after a dialog or message box).
    void takeFocus();
    SideBarServices m_services;
    AddressBook m_book;
    UndoStack m_undo{m_book};
    std::unique_ptr<TreeModel> m_model; // destroyed before the book it presents
    TreeFilter* m_treeFilter = nullptr;
    bool m_sessionEnding = false; // the log-out question was answered: close without asking
    bool m_endedBySignal = false; // ended without a question, the changes in the recovery file
    SideBarRecovery* m_recovery = nullptr;
    std::unique_ptr<storage::LoadAhead> m_loadAhead; // the start's load, until FormCreate
    bool m_loadedWhole = false;                      // the load took in both data files whole
    storage::DiskState m_onDisk;                     // the data files as loaded or last saved

    // The controls, the tool bar and the pop-up menu (Unit1Controls.cpp).
    void createControls();
    void createMenu();

    // The tree's commands (Unit1Commands.cpp).
    // Adds an entry as the Add command does: selected, or a notice when the address list cannot
    // take its line. `what` names the step for Undo.
    void addEntry(Node* category, const QByteArray& name, const QByteArray& address,
                  const char* what);
    // Undo and Redo: their menu items name the step they would take, and are disabled when there
    // is none; the node a step touched is selected and shown.
    void undoStackChanged();
    void showStepTaken(Node* node);
    // The tree's row at a point of its viewport, counted across the whole width of the row.
    QModelIndex treeRowAt(const QPoint& pos) const;

    // Docking, moving and sizing.
    SideBarDocking* m_docking = nullptr;

    // Drags and drops on the tree.
    void setUpDrops();
    SideBarDrops* m_drops = nullptr;

    // The desktop's ways to the side bar (Unit1Desktop.cpp): the menu's check items show what
    // the desktop's settings hold each time the menu opens.
    void createDesktopMenu();
    void showDesktopStates();

    // Browsers' bookmarks: the Favorites category's source and the imports. The submenu and
    // the import command join the pop-up menu here, beside the rows of kCommands.
    void createBrowserMenu();
    // Selects a node the user has just added (an import's last category) and scrolls to it.
    void showAdded(Node* node);
    SideBarFavorites* m_favorites = nullptr;
    SideBarImports* m_imports = nullptr;
    QAction* m_importCommand = nullptr;
};

} // namespace linkbar::ui
