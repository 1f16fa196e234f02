#include "ui/Unit1.h"

#include "favorites/FavoritesCategory.h"
#include "favorites/FolderTree.h"
#include "model/Node.h"
#include "storage/Backup.h"
#include "storage/DataFiles.h"
#include "ui/ErrorBoxText.h"
#include "ui/ImageLists.h"
#include "ui/MessageBoxes.h"
#include "ui/ModalFocusReturn.h"
#include "ui/SideBarRecovery.h"
#include "ui/TreeFilter.h"
#include "ui/TreeModel.h"

#include <QAction>
#include <QApplication>
#include <QChildEvent>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSessionManager>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>
#include <QWindow>
#include <algorithm>

namespace linkbar::ui {

namespace {

const char kSaveQuestion[] = "退出时保存 e 址列表吗?";
// Data files someone else changed since the load; their names follow.
const char kChangedQuestion[] = "数据文件在读入以后被别的程序改过：\n%1\n\n要怎样保存?";
// Where the book went when both were kept; the paths follow.
const char kSavedAsideNotice[] = "别的程序改过的文件没有动，您的列表另存为：";
// At the start after both were kept: what the bar shows, and where the user's list is; the
// paths follow.
const char kUntoldAsideNotice[] =
    "现在显示的是别的程序改过的数据文件。上次退出时，您的列表另存为：";
// The files a load did not take in whole, kept beside the saved ones; their paths follow.
const char kKeptCopiesNotice[] = "数据文件没有完整读入，原来的文件已另存为：";

bool liesInside(QModelIndex index, const QModelIndex& ancestor)
{
    for (index = index.parent(); index.isValid(); index = index.parent()) {
        if (index == ancestor)
            return true;
    }
    return false;
}

// Whether the folder holds a data file or a backup of one.
bool anyDataFileIn(const QString& folder)
{
    const QDir dir(folder);
    for (const char* name : {storage::kTreeFileName, storage::kAddressFileName,
                             storage::kTreeBackupName, storage::kAddressBackupName}) {
        // A link counts, also one that leads nowhere.
        const QFileInfo entry(dir.filePath(QLatin1String(name)));
        if (entry.exists() || entry.isSymLink())
            return true;
    }
    return false;
}

} // namespace

Tlinkbarfrm::Tlinkbarfrm(const SideBarServices& services, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_services(services)
{
    setObjectName(QStringLiteral("linkbarfrm"));
    // The data files are read while the window is built (FormCreate takes the book). The first
    // start of an installed program has nothing to read.
    if (!m_services.dataFolderIsNew || anyDataFileIn(m_services.dataFolder))
        m_loadAhead =
            std::make_unique<storage::LoadAhead>(m_services.dataFolder, m_services.loadLimits);
    // A tool window does not count as the program's main window by default; this one is.
    setAttribute(Qt::WA_QuitOnClose, true);
    // A tool window, not a dock: window managers give a dock the keyboard only when they choose
    // to, and some never do. Hidden at the top edge it is a strip inside the screen
    // (SideBarDocking), which every manager allows.
    winId();
    new ModalFocusReturn(this);

    ImageList1 = ImageLists::treeImages();
    ImageList2 = ImageLists::toolImages();
    m_model = std::make_unique<TreeModel>(m_book, ImageList1);
    m_model->setEditGuard([this](const Node* node) { return TreeView1Editing(node); });
    m_model->setEditCommit(
        [this](Node* node, const QString& text) { return TreeView1Edited(node, text); });

    createControls();
    createMenu();
    createBrowserMenu();
    createDesktopMenu();
    setUpDrops();
    m_treeFilter = new TreeFilter(
        TreeView1, m_model.get(), [this] { TreeView1DblClick(); }, this);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, &Tlinkbarfrm::Timer1Timer);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    connect(Timer2, &QTimer::timeout, this, &Tlinkbarfrm::Timer2Timer);
    m_docking = new SideBarDocking({this, Panel1, Panel2, ToolBar1, Panel3, Timer1, Timer2});

    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &Tlinkbarfrm::commitData);

    FormCreate();
    m_recovery = new SideBarRecovery(m_book, *m_model, m_services, this);
    m_favorites->setRecovery(m_recovery);
    m_recovery->start(m_onDisk);

    Timer1->start();
    Timer2->start();
}

Tlinkbarfrm::~Tlinkbarfrm()
{
    // The view lets go of the model before the model and the book go.
    TreeView1->setModel(nullptr);
}

void Tlinkbarfrm::setDialogs(TForm2* form2, TForm3* form3, TForm4* form4)
{
    Form2 = form2;
    Form3 = form3;
    Form4 = form4;
}

void Tlinkbarfrm::FormCreate()
{
    resize(kWidth, m_docking->screenHeight() - kScreenMargin);
    if (!m_loadAhead) {
        // The first start of an installed program: nothing to load, nothing to report, and
        // nothing a save could overwrite.
        m_loadedWhole = true;
        return;
    }
    storage::LoadReport report;
    const Status loaded = m_loadAhead->finishInto(m_book, &report);
    m_loadAhead.reset();
    m_loadedWhole = report.whole;
    m_onDisk = std::move(report.disk);
    if (!loaded)
        showException(loaded.message());
    // Once, at the start after both were kept: the user's own list is in the pair aside.
    const QStringList aside = storage::TakeUntoldAside(m_services.dataFolder);
    if (!aside.isEmpty()) {
        QString notice = QString::fromUtf8(kUntoldAsideNotice);
        for (const QString& path : aside)
            notice += QLatin1Char('\n') + QDir::toNativeSeparators(path);
        m_services.messageBoxes->showNotice(this, notice);
    }
}

void Tlinkbarfrm::FormShow()
{
    // linkbar.ini may name a browser as the category's source instead of the Favorites folder.
    // The category is rebuilt on every show: no change of the user's.
    m_favorites->rebuild();
    if (Node* node = selectedNode())
        TreeView1->collapse(m_model->indexOf(node));
}

bool Tlinkbarfrm::FormCloseQuery()
{
    switch (m_services.messageBoxes->askYesNoCancel(this, QString::fromUtf8(kSaveQuestion))) {
    case MessageBoxes::Answer::Yes: {
        // The imports later starts asked for are saved, and the Favorites category as its
        // source gives it, never as it was loaded.
        m_imports->finish();
        m_favorites->finish();
        // Files someone else changed since the load are not overwritten without asking.
        const QStringList changed = storage::ChangedOnDisk(m_services.dataFolder, m_onDisk);
        if (!changed.isEmpty()) {
            const QString question =
                QString::fromUtf8(kChangedQuestion).arg(changed.join(QLatin1Char('\n')));
            switch (m_services.messageBoxes->askConflict(this, question)) {
            case MessageBoxes::Conflict::Overwrite:
                break;
            case MessageBoxes::Conflict::KeepTheirs:
                return true;
            case MessageBoxes::Conflict::KeepBoth:
                return saveAside();
            case MessageBoxes::Conflict::Cancel:
                return false;
            }
        }
        // Files the load did not take in whole are kept beside the new ones, not overwritten.
        QStringList kept;
        const Status saved = storage::SaveAddressBook(m_book, m_services.dataFolder,
                                                      m_loadedWhole ? storage::OldFiles::Replace
                                                                    : storage::OldFiles::KeepCopies,
                                                      &kept, m_services.loadLimits);
        if (!kept.isEmpty()) {
            QString notice = QString::fromUtf8(kKeptCopiesNotice);
            for (const QString& path : std::as_const(kept))
                notice += QLatin1Char('\n') + QDir::toNativeSeparators(path);
            m_services.messageBoxes->showNotice(this, notice);
        }
        if (!saved) {
            showException(saved.message());
            return false;
        }
        m_loadedWhole = true;
        m_onDisk = storage::DataFilesOnDisk(m_services.dataFolder);
        return true;
    }
    case MessageBoxes::Answer::Cancel:
        return false;
    default:
        return true;
    }
}

bool Tlinkbarfrm::saveAside()
{
    QStringList paths;
    const Status saved =
        storage::SaveAddressBookAside(m_book, m_services.dataFolder, &paths, m_services.loadLimits);
    if (!saved) {
        showException(saved.message());
        return false;
    }
    // The next start says it again, once. Without that word the notice below is all the user
    // gets, as before: nothing of the book is at stake.
    const Status marked = storage::MarkAsideUntold(m_services.dataFolder);
    Q_UNUSED(marked);
    QString notice = QString::fromUtf8(kSavedAsideNotice);
    for (const QString& path : std::as_const(paths))
        notice += QLatin1Char('\n') + QDir::toNativeSeparators(path);
    m_services.messageBoxes->showNotice(this, notice);
    return true;
}

void Tlinkbarfrm::commitData(QSessionManager& manager)
{
    // Logging out or shutting down: the same question as closing the side bar.
    if (!manager.allowsInteraction())
        return;
    const bool goAhead = FormCloseQuery();
    manager.release();
    if (goAhead) {
        m_sessionEnding = true;
        m_recovery->discard();
    } else
        manager.cancel();
}

void Tlinkbarfrm::showException(const QString& message)
{
    m_services.messageBoxes->showError(this, errorBoxText(message));
}

void Tlinkbarfrm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    FormShow();
    // The keys go to the side bar from the start.
    if (m_docking->placeAtFirstShow())
        takeFocus();
}

void Tlinkbarfrm::endEditForDrop()
{
    // The rename ends as Esc ends it: the name stays as it was.
    QWidget* editor = QApplication::focusWidget();
    if (editor == nullptr || editor == TreeView1->viewport() ||
        !TreeView1->viewport()->isAncestorOf(editor))
        return;
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(editor, &escape);
}

void Tlinkbarfrm::takeFocus()
{
    activateWindow();
    TreeView1->setFocus();
}

void Tlinkbarfrm::closeEvent(QCloseEvent* event)
{
    if (m_endedBySignal) {
        event->accept();
    } else if (m_sessionEnding || FormCloseQuery()) {
        // Saved or let go: nothing is left to recover.
        m_recovery->discard();
        event->accept();
    } else {
        event->ignore();
    }
}

void Tlinkbarfrm::endWithoutAsking()
{
    m_recovery->flush();
    m_endedBySignal = true;
    // Every event loop ends, those of a dialog or a box too; nothing more is asked.
    QCoreApplication::exit(0);
}

Node* Tlinkbarfrm::selectedNode() const
{
    const QModelIndex current = TreeView1->currentIndex();
    if (!current.isValid() || !TreeView1->selectionModel()->isSelected(current))
        return nullptr;
    return m_model->nodeAt(current);
}

void Tlinkbarfrm::selectNode(Node* node)
{
    if (node == nullptr) {
        TreeView1->selectionModel()->clear();
        return;
    }
    TreeView1->setCurrentIndex(m_model->indexOf(node));
}

void Tlinkbarfrm::singleExpand(const QItemSelection& selected, const QItemSelection& deselected)
{
    // Driven by the selection, not the current index: the tree makes a node current without
    // selecting it when it gets the focus, and that must not open it.
    const QModelIndexList now = selected.indexes();
    // While a search shows its matches, every category stays open.
    if (now.isEmpty() || m_treeFilter->isOpen())
        return;
    const QModelIndex current = now.first();
    TreeView1->expand(current);
    // The node selected before closes, unless the new one lies inside it.
    for (const QModelIndex& previous : deselected.indexes()) {
        if (previous != current && !liesInside(current, previous))
            TreeView1->collapse(previous);
    }
}

void Tlinkbarfrm::showPopupMenu(const QPoint& globalPos)
{
    PopupMenu1->popup(globalPos);
}

bool Tlinkbarfrm::showTreeToolTip(QHelpEvent* event)
{
    QWidget* viewport = TreeView1->viewport();
    const QModelIndex index = TreeView1->indexAt(event->pos());
    if (index.isValid()) {
        const QRect rect = TreeView1->visualRect(index);
        QStyleOptionViewItem option;
        option.initFrom(TreeView1);
        option.font = TreeView1->font();
        option.decorationSize = TreeView1->iconSize();
        option.rect = rect;
        const int needed = TreeView1->itemDelegateForIndex(index)->sizeHint(option, index).width();
        const int visible =
            std::min(rect.right() + 1, viewport->width()) - std::max(rect.left(), 0);
        if (rect.left() < 0 || needed > visible) {
            QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), viewport,
                               rect);
            return true;
        }
    }
    QToolTip::hideText();
    event->ignore();
    return true;
}

bool Tlinkbarfrm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TreeView1) {
        if (event->type() == QEvent::KeyPress)
            return TreeView1KeyDown(static_cast<QKeyEvent*>(event));
    } else if (watched == TreeView1->viewport()) {
        if (event->type() == QEvent::ChildPolished) {
            // A row's in-place editor takes no drops of its own: they go to the tree, and a link
            // dropped there never ends up inside a name being typed.
            if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
                child->setAcceptDrops(false);
        } else if (event->type() == QEvent::Drop) {
            endEditForDrop();
        }
        // The drops part is made after the tree, which sends events while it is set up.
        if (m_drops != nullptr && m_drops->treeEvent(event))
            return true;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            return TreeView1MouseDown(static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonDblClick:
            // The press before a right or middle double click has already done its work.
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
                return true;
            TreeView1DblClick();
            // The tree takes the second click as a press too.
            return TreeView1MouseDown(static_cast<QMouseEvent*>(event));
        case QEvent::ContextMenu:
            // A right click opens the menu itself, when the button goes down.
            if (static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Mouse)
                return true;
            break;
        case QEvent::ToolTip:
            return showTreeToolTip(static_cast<QHelpEvent*>(event));
        default:
            break;
        }
    } else if (watched == Panel1) {
        if (event->type() == QEvent::MouseButtonPress)
            Panel1MouseDown(static_cast<QMouseEvent*>(event));
        else if (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonRelease)
            m_docking->titleDragged(static_cast<QMouseEvent*>(event));
    } else if (watched == Panel3) {
        if (event->type() == QEvent::MouseMove)
            Panel3MouseMove(static_cast<QMouseEvent*>(event));
        else if (event->type() == QEvent::MouseButtonRelease)
            Panel3MouseUp(static_cast<QMouseEvent*>(event));
    }
    return QWidget::eventFilter(watched, event);
}

// Docking and sizing: SideBarDocking holds the state and the rules.

void Tlinkbarfrm::Timer1Timer()
{
    m_docking->watchTick();
}

void Tlinkbarfrm::Timer2Timer()
{
    m_docking->hideTick();
}

void Tlinkbarfrm::ToolButton6Click()
{
    m_docking->toggleWidth();
}

void Tlinkbarfrm::bringIntoView()
{
    m_docking->bringIntoView();
    TreeView1->setFocus();
}

void Tlinkbarfrm::Panel1MouseDown(QMouseEvent* event)
{
    m_docking->titlePressed(event);
}

void Tlinkbarfrm::Panel3MouseMove(QMouseEvent* event)
{
    m_docking->bottomDragged(event);
}

void Tlinkbarfrm::Panel3MouseUp(QMouseEvent* event)
{
    m_docking->bottomReleased(event);
}

QString Tlinkbarfrm::TopLevelControlNameAt(const QPoint& screenPoint) const
{
    return SideBarDocking::windowNameAt(screenPoint);
}

// Browsers' bookmarks: SideBarFavorites and SideBarImports hold the state and the rules.

void Tlinkbarfrm::createBrowserMenu()
{
    SideBarFavorites::Context favorites;
    favorites.services = &m_services;
    favorites.book = &m_book;
    favorites.undo = &m_undo;
    favorites.window = this;
    favorites.editArea = TreeView1->viewport();
    favorites.refresh = [this] { FormShow(); };
    favorites.rebuiltLater = [this] {
        if (Node* node = selectedNode())
            TreeView1->collapse(m_model->indexOf(node));
    };
    m_favorites = new SideBarFavorites(std::move(favorites));
    PopupMenu1->insertMenu(N11, m_favorites->sourceMenu());

    SideBarImports::Context imports;
    imports.services = &m_services;
    imports.book = &m_book;
    imports.undo = &m_undo;
    imports.window = this;
    imports.showNode = [this](Node* node) { showAdded(node); };
    m_imports = new SideBarImports(std::move(imports));
    m_importCommand = new QAction(SideBarImports::commandCaption(), this);
    m_importCommand->setObjectName(QStringLiteral("BrowserImport"));
    connect(m_importCommand, &QAction::triggered, m_imports, &SideBarImports::importFromBrowser);
    PopupMenu1->insertAction(N11, m_importCommand);
}

void Tlinkbarfrm::showAdded(Node* node)
{
    selectNode(node);
    TreeView1->scrollTo(m_model->indexOf(node));
}

void Tlinkbarfrm::setUpDrops()
{
    SideBarDrops::Context drops;
    drops.services = &m_services;
    drops.book = &m_book;
    drops.undo = &m_undo;
    drops.tree = TreeView1;
    drops.model = m_model.get();
    drops.window = this;
    drops.selectedNode = [this] { return selectedNode(); };
    drops.selectNode = [this](Node* node) { selectNode(node); };
    drops.rowAt = [this](const QPoint& pos) { return treeRowAt(pos); };
    drops.addEntry = [this](Node* category, const QByteArray& name, const QByteArray& address,
                            const char* what) { addEntry(category, name, address, what); };
    drops.showNode = [this](Node* node) { showAdded(node); };
    m_drops = new SideBarDrops(std::move(drops));
}

} // namespace linkbar::ui
