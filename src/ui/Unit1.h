// The side bar's commands. The designer names say nothing of their roles: `kCommands` in
// Unit1Controls.cpp is the map, one row per command with its role, menu item, tool button and
// place on the tool bar, caption, key and handler. The menu, the keys and the tool bar are built
// from it, so it is the one copy; tests/ui/tst_sidebar.cpp checks what comes out. "open" also
// answers a double click and Enter (TreeView1DblClick).
#pragma once

#include "browsers/BackgroundFavorites.h"
#include "browsers/BackgroundImport.h"
#include "browsers/BrowserImport.h"
#include "model/AddressBook.h"
#include "model/UndoStack.h"
#include "storage/DataFiles.h"
#include "ui/DockingRule.h"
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
    static constexpr int kWidth = 152;
    // The side bar is as tall as the screen less this.
    static constexpr int kScreenMargin = 100;
    // How often the pointer is watched while the side bar is docked: often enough to look
    // immediate, and only a few times a second once nothing has changed for a while.
    static constexpr int kPollInterval = 15;
    static constexpr int kQuietPollInterval = 250;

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
    const QStringList& folderList() const { return FolderList; }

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

    // Docking and sizing.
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

    // Drags and drops on the tree (Unit1Drops.cpp), at a point of the tree's viewport. A link
    // becomes an entry of the category there, a node of this tree moves there, a bookmark file
    // is imported after a question. DragOver answers whether a drop there would be taken;
    // DragDrop takes it and answers whether it was taken.
    bool TreeView1DragOver(const QMimeData* mime, const QPoint& pos);
    bool TreeView1DragDrop(const QMimeData* mime, const QPoint& pos);

    // Docking and sizing events.
    void Panel1MouseDown(QMouseEvent* event);
    void Panel3MouseMove(QMouseEvent* event);
    void Panel3MouseUp(QMouseEvent* event);
    // The component name of the program's window under a screen point, or "" for none.
    QString TopLevelControlNameAt(const QPoint& screenPoint) const;
    // Docked and hidden: the side bar is shrunk to a strip at its monitor's top edge that shows
    // its bottom 5 pixels.
    bool hiddenAtTheEdge() const { return m_hidden; }
    // The side bar's height, also while it is hidden.
    int barHeight() const;
    // The monitor the side bar docks on: the one that holds its top edge.
    QRect monitorArea() const;

    // Imports the browser profile or bookmark file at `path` without a question, as a later
    // start asks (Unit1Browsers.cpp). The file is read in the background and put into the book
    // when it has been read; `answer` then receives "imported N M" (imported, skipped as
    // duplicates) or "failed " and the reason, before any box shows why an import failed.
    void importForRequest(const QString& path,
                          const std::function<void(const QByteArray&)>& answer);
    // The pop-up menu's "收藏夹来源" submenu and "从浏览器导入…" command.
    QMenu* favoritesSourceMenu() const { return m_sourceMenu; }
    QAction* browserImportCommand() const { return m_importCommand; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Start-up, closing, the tree's events and its selection (Unit1.cpp).
    void commitData(QSessionManager& manager);
    // Saves the book beside data files someone else changed, and says where.
    bool saveAside();
    int screenHeight() const;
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
    QStringList FolderList;
    bool m_placed = false;        // centred on the screen at the first show
    bool m_sessionEnding = false; // the log-out question was answered: close without asking
    bool m_endedBySignal = false; // ended without a question, the changes in the recovery file
    SideBarRecovery* m_recovery = nullptr;
    bool m_loadedWhole = false;  // the load took in both data files whole
    storage::DiskState m_onDisk; // the data files as loaded or last saved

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
    // The Favorites category is about to be rebuilt: the undo steps learn which node goes.
    void favoritesRebuilding();
    // The tree's row at a point of its viewport, counted across the whole width of the row.
    QModelIndex treeRowAt(const QPoint& pos) const;

    // Docking, moving and sizing (Unit1Docking.cpp).
    // Moves and the release of the title strip while it drags the window itself.
    void followTitleDrag(QMouseEvent* event);
    // The lowest height that still shows the title strip, the tool bar and the bottom strip.
    int smallestHeight() const;
    // Where the window is: its top edge as the window system reports it, and its rectangle.
    int windowTop() const;
    QRect windowRect() const;
    bool pointerOver(const QPoint& pointer) const;
    void applyDocking(DockingRule::Move decision, const QRect& monitor);
    // Shrinks the side bar to its strip at `edge`, or gives it back its height with its top at
    // `top`.
    void hideToStrip(int edge);
    void showFromStrip(int top);
    // Makes the window system's idea of where the window is the program's own, where they differ.
    void checkPosition();
    void windowSystemMoved(const QPoint& pos);
    void windowSystemPointer(QEvent* event);
    // The pointer's position, in the pixel it lies in.
    QPoint pointerPosition() const;
    // Back to watching closely, from now on.
    void watchPointerClosely();
    void endHold();
    // A drag by the title strip.
    struct TitleDrag
    {
        Qt::MouseButton button = Qt::NoButton; // the button dragging, none between drags
        QPoint start;                          // where the pointer was pressed
        QPoint offset;                         // pointer position less the window's
        bool systemMove = false;               // the window manager was asked to move it
    };
    TitleDrag m_titleDrag;
    // Where the window system has the window. A move the program asks for is only a request: a
    // window manager may place the window elsewhere, or leave it where it is.
    struct WindowPlace
    {
        std::optional<int> reportedTop; // the top edge as the window system last reported it
        // The native window's position is worth reading: the window system has answered a
        // look at it (checkPosition), or keeps no position apart from the toolkit's. Before
        // that, a window manager that is still placing the new window may have left it at 0, 0.
        bool known = false;
        QTimer* check = nullptr; // the next look
        int fixes = 0;           // in a row, since the last docking move
    };
    WindowPlace m_place;
    // The pointer watch (Timer1): the pointer as the window system last reported it inside the
    // side bar, to a fraction of a pixel (nothing once it has left); ticks in a row that found
    // nothing changed, and what the last one found.
    struct PointerWatch
    {
        std::optional<QPointF> inside;
        int quietTicks = 0;
        bool wasOver = false;
        int lastTop = 0;
    };
    PointerWatch m_watch;
    // Docked at the edge.
    bool m_hidden = false; // shrunk to the strip at the top edge
    int m_shownHeight = 0; // the height to give back when it shows again
    // Brought into view by a later start: held there until the pointer has come and gone, or
    // until the hold times out without it.
    struct Hold
    {
        bool on = false;
        bool pointerCame = false;
        QTimer* timeout = nullptr;
    };
    Hold m_hold;

    // Drags and drops (Unit1Drops.cpp).
    // How far a drop goes: whether it would be taken there, or taking it. Taken after the drag,
    // a question it asks waits until the drag has ended.
    enum class DropStep { Check, Take, TakeAfterDrag };
    void setUpDrops();
    // The tree's drag and drop events; answers whether the event was handled.
    bool treeDragEvent(QEvent* event);
    void dragMoved(QDragMoveEvent* drag, bool entering);
    void followDrag(const QPoint& pos);
    void endDrag();
    void dropped(QDropEvent* drop);
    void showDropMark(const QMimeData* mime, const QPoint& pos, bool taken);
    // Every drop goes through here, the dragged node, the bookmark file and the link alike.
    bool dropOn(const QMimeData* mime, const QPoint& pos, DropStep step);
    bool dropLink(const QMimeData* mime, const QPoint& pos, DropStep step);
    bool dropNode(Node* node, const QPoint& pos, DropStep step);
    bool dropBookmarkFile(const QString& path, DropStep step);
    // The drag over the tree.
    struct DropState
    {
        QFrame* mark = nullptr;      // where a drop would land
        QPersistentModelIndex hover; // opened when a drag rests on it
    };
    DropState m_drop;

    // The desktop's ways to the side bar (Unit1Desktop.cpp): the menu's check items show what
    // the desktop's settings hold each time the menu opens.
    void createDesktopMenu();
    void showDesktopStates();

    // Browsers' bookmarks (Unit1Browsers.cpp).
    void createBrowserMenu();
    void fillSourceMenu();
    void chooseFavoritesSource(const QString& source);
    // The show step's rebuild when the Favorites category comes from a browser: starts reading
    // the browser in the background; answers false when the category comes from the Favorites
    // folder.
    bool rebuildFavoritesFromBrowser();
    // The reading's result arrived; it goes into the book as soon as nothing holds on to a node.
    void browserFavoritesRead(browsers::BackgroundFavorites::Result result);
    void applyBrowserFavorites();
    // Before a save: the reading still running is waited for, and its result put in the book;
    // so are the imports later starts asked for.
    void finishBrowserFavorites();
    void importRead(browsers::BackgroundImport::Result read,
                    const std::function<void(const QByteArray&)>& answer);
    void importFromBrowser();
    // Shows what an import added (the last category it added, selected), or why it failed.
    void showImported(const AddressBook::AddResult& added);
    QMenu* m_sourceMenu = nullptr;
    QAction* m_importCommand = nullptr;
    std::unique_ptr<browsers::BackgroundFavorites> m_browserFavorites;
    std::unique_ptr<browsers::BackgroundImport> m_requestedImports;
    std::optional<std::vector<std::pair<QByteArray, QByteArray>>> m_readFavorites;
};

} // namespace linkbar::ui
