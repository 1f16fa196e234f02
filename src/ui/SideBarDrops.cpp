// Drags and drops on the side bar's tree: a link dropped on a node becomes an entry of its
// category, a node dragged within the tree moves, a browser's bookmark file is imported.
#include "ui/SideBarDrops.h"

#include "bookmarks/BookmarkFile.h"
#include "bookmarks/BookmarkImport.h"
#include "bookmarks/LinkRule.h"
#include "favorites/FavoritesCategory.h"
#include "model/Node.h"
#include "model/UndoStack.h"
#include "platform/DiskFiles.h"
#include "ui/DropRule.h"
#include "ui/DroppedLink.h"
#include "ui/ErrorBoxText.h"
#include "ui/MessageBoxes.h"
#include "ui/SideBarServices.h"
#include "ui/TreeModel.h"

#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QMimeData>
#include <QProgressDialog>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <atomic>
#include <cstdio>
#include <memory>
#include <new>

namespace linkbar::ui {

namespace {

const char kImportQuestionStart[] = "导入 ";
const char kImportQuestionEnd[] = " 个书签?";
// Told under the question when the file went beyond what is read of one.
const char kFlattenedNote[] =
    "\n文件夹嵌套超过 %1 层或多于 %2 个：更深或多出的文件夹里的书签放入外层文件夹。";
const char kCutNote[] = "\n文件中的书签多于 %1 个：其余的不导入。";
const char kTooMuchNote[] = "\n书签的名字和网址多于 %1 MB：其余的不导入。";
const char kReadingBookmarks[] = "正在读取书签文件...";
const char kCancelReading[] = "取消";
// The progress bar shows when reading a file takes longer than this (ms).
constexpr int kProgressDelay = 400;
// The steps as Undo and Redo name them.
const char kDropLinkStep[] = "拖入网址";
const char kMoveStep[] = "移动";
const char kImportFileStep[] = "导入书签";
// Set on the side bar while a bookmark file is read.
const char kImporting[] = "importingBookmarks";

// How long a drag rests on a closed category before it opens.
constexpr int kOpenDelay = 700;
// A drag this close to the tree's top or bottom edge scrolls it.
constexpr int kScrollMargin = 16;

// The row under a drop point, and where on it the point lies.
struct RowSpot
{
    QModelIndex index; // invalid below the last row
    DropRule::Spot spot;
};

RowSpot spotAt(const QTreeView* tree, const QModelIndex& index, const QPoint& pos)
{
    RowSpot at;
    at.index = index;
    if (index.isValid())
        at.spot = DropRule::spotOn(tree->visualRect(index), pos.y());
    return at;
}

// The one local file a drag carries, or "".
QString droppedFile(const QMimeData* data)
{
    if (data == nullptr || !data->hasUrls())
        return QString();
    const QUrl url = data->urls().value(0);
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

// A file that is taken as a bookmark file, or refused: a page (.htm, .html) or any file that
// starts as a bookmark file does.
bool isBookmarkCandidate(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    const QString suffix = info.suffix().toLower();
    if (suffix == QLatin1String("htm") || suffix == QLatin1String("html"))
        return true;
    QFile file(path);
    return platform::DiskFiles::openRegular(file) &&
           bookmarks::BookmarkFile::looksLikeOne(file.read(256));
}

} // namespace

SideBarDrops::SideBarDrops(Context context) : QObject(context.window), m_context(std::move(context))
{
    QTreeView* tree = m_context.tree;
    m_context.model->setDragGuard(
        [](const Node* node) { return !favorites::inFavoritesCategory(node); });
    tree->setDragDropMode(QAbstractItemView::DragDrop);
    tree->setDefaultDropAction(Qt::MoveAction);
    // The side bar marks the place itself: its rules are not the tree's.
    tree->setDropIndicatorShown(false);
    m_drop.mark = new QFrame(tree->viewport());
    m_drop.mark->setObjectName(QStringLiteral("DropMark"));
    m_drop.mark->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_drop.mark->setLineWidth(1);
    m_drop.mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_drop.mark->hide();
}

bool SideBarDrops::wouldTake(const QMimeData* mime, const QPoint& pos)
{
    return dropOn(mime, pos, DropStep::Check);
}

bool SideBarDrops::take(const QMimeData* mime, const QPoint& pos)
{
    return dropOn(mime, pos, DropStep::Take);
}

// The one place that tells the kinds of drop apart: a node of this tree, a bookmark file, or a
// link.
bool SideBarDrops::dropOn(const QMimeData* mime, const QPoint& pos, DropStep step)
{
    if (Node* node = m_context.model->draggedNode(mime))
        return dropNode(node, pos, step);
    const QString file = droppedFile(mime);
    if (!file.isEmpty() && isBookmarkCandidate(file))
        return dropBookmarkFile(file, step);
    return dropLink(mime, pos, step);
}

// A link becomes the last entry of the category at the drop point (the selected one below the
// last row), just as the Add command adds one, and is selected.
bool SideBarDrops::dropLink(const QMimeData* mime, const QPoint& pos, DropStep step)
{
    const std::optional<DroppedLink> link = DroppedLink::from(mime);
    if (!link)
        return false;
    const QByteArray address = bookmarks::linkAddress(link->url);
    if (address.isEmpty())
        return false;
    const QModelIndex under = m_context.rowAt(pos);
    Node* category = DropRule::linkCategory(under.isValid() ? m_context.model->nodeAt(under)
                                                            : m_context.selectedNode());
    if (category == nullptr)
        return false;
    if (step == DropStep::Check)
        return true;

    m_context.selectNode(category);
    m_context.tree->expand(m_context.model->indexOf(category));
    m_context.addEntry(category, bookmarks::linkName(link->title, address), address, kDropLinkStep);
    return true;
}

// The node moves where DropRule says, keeping its subtree and its lines.
bool SideBarDrops::dropNode(Node* node, const QPoint& pos, DropStep step)
{
    const RowSpot at = spotAt(m_context.tree, m_context.rowAt(pos), pos);
    DropRule::Target target;
    target.node = at.index.isValid() ? m_context.model->nodeAt(at.index) : nullptr;
    target.spot = at.spot;
    target.open = m_context.tree->isExpanded(at.index);
    const std::optional<DropRule::Landing> landing =
        DropRule::moveTo(node, target, m_context.book->categoryCount());
    if (!landing)
        return false;
    if (step == DropStep::Check)
        return true;

    const Status moved =
        m_context.undo->MoveNode(node, landing->parent, landing->row, QString::fromUtf8(kMoveStep));
    if (!moved) {
        showError(moved.message());
        return false;
    }
    m_context.showNode(node);
    return true;
}

namespace {

// What reading a bookmark file gave: the import it makes, and whether limits left part of the
// file out.
struct FileImport
{
    std::optional<bookmarks::BookmarkImport> import;
    bool flattened = false;
    bool cut = false;
};

// Reads the file and its links; the file is hostile input, and this runs on a worker thread.
void readFile(const QString& path, FileImport& out)
{
    QFile file(path);
    QByteArray bytes;
    if (!platform::DiskFiles::openRegular(file) ||
        platform::DiskFiles::readWhole(file, platform::DiskFiles::kLargestForeignFile, bytes) !=
            platform::DiskFiles::WholeRead::Read)
        return;
    const std::optional<bookmarks::BookmarkFile> parsed = bookmarks::BookmarkFile::parse(bytes);
    if (!parsed)
        return;
    out.import.emplace(*parsed, QFileInfo(path).completeBaseName());
    out.flattened = parsed->flattened;
    out.cut = parsed->cut;
}

// The same, where the memory running out gives nothing to import instead of ending the program.
void readBookmarkFile(const QString& path, FileImport& out)
{
    try {
        readFile(path, out);
    } catch (const std::bad_alloc&) {
        out = FileImport();
        std::fprintf(stderr, "linkbar: not enough memory to read %s\n",
                     QDir::toNativeSeparators(path).toLocal8Bit().constData());
    }
}

// Reads the file on a worker thread, with a progress bar under `parent` when that takes more
// than a moment; events go on being handled meanwhile. Nothing when the user cancelled: the
// worker ends on its own, and what it read is dropped.
std::shared_ptr<const FileImport> readWithProgress(QWidget* parent, const QString& path)
{
    auto read = std::make_shared<FileImport>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    QThread* worker = QThread::create([read, done, path] {
        readBookmarkFile(path, *read);
        done->store(true);
    });
    QEventLoop wait;
    QProgressDialog progress(QString::fromUtf8(kReadingBookmarks),
                             QString::fromUtf8(kCancelReading), 0, 0, parent);
    progress.setObjectName(QStringLiteral("BookmarkProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(kProgressDelay);
    progress.setAutoReset(false);
    QObject::connect(worker, &QThread::finished, &wait, &QEventLoop::quit);
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    QObject::connect(&progress, &QProgressDialog::canceled, &wait, &QEventLoop::quit);
    QTimer::singleShot(kProgressDelay, &progress, [&progress, done] {
        if (!done->load())
            progress.show();
    });
    worker->start();
    if (!done->load())
        wait.exec();
    progress.hide();
    if (!done->load())
        return nullptr;
    return read;
}

// "导入 N 个书签?", with what limits left out of the file.
QString importQuestion(const FileImport& read)
{
    QString question = QString::fromUtf8(kImportQuestionStart) +
                       QString::number(read.import->entryCount()) +
                       QString::fromUtf8(kImportQuestionEnd);
    if (read.flattened)
        question += QString::fromUtf8(kFlattenedNote)
                        .arg(bookmarks::BookmarkFile::kDeepestFolder)
                        .arg(bookmarks::BookmarkFile::kMostFolders);
    if (read.cut)
        question += QString::fromUtf8(kCutNote).arg(bookmarks::BookmarkFile::kMostLinks);
    if (read.import->cut())
        question += QString::fromUtf8(kTooMuchNote)
                        .arg(bookmarks::BookmarkImport::kLargestImport / (qsizetype{1024} * 1024));
    return question;
}

} // namespace

// A bookmark file is imported after one question; a page that is not one is refused. The bar
// goes on repainting and docking while the file is read, and takes no other file until it is
// done. Taken after the drag, the question waits until the drag has ended: the program it came
// from is waiting for the drop's answer.
bool SideBarDrops::dropBookmarkFile(const QString& path, DropStep step)
{
    QWidget* window = m_context.window;
    if (window->property(kImporting).toBool())
        return false;
    QFile file(path);
    if (!platform::DiskFiles::openRegular(file))
        return false;
    if (step != DropStep::Take) {
        const bool taken = bookmarks::BookmarkFile::looksLikeOne(file.read(256));
        if (taken && step == DropStep::TakeAfterDrag)
            QTimer::singleShot(0, this, [this, path] { dropBookmarkFile(path, DropStep::Take); });
        return taken;
    }
    file.close();

    window->setProperty(kImporting, true);
    const std::shared_ptr<const FileImport> read = readWithProgress(window, path);
    window->setProperty(kImporting, false);
    if (read == nullptr || !read->import || read->import->entryCount() == 0)
        return false;
    if (m_context.services->messageBoxes->askYesNo(window, importQuestion(*read)) !=
        MessageBoxes::Answer::Yes)
        return false;
    AddressBook& book = *m_context.book;
    const int first = book.categoryCount();
    const AddressBook::AddResult added = read->import->addTo(book);
    m_context.undo->appended(nullptr, first, QString::fromUtf8(kImportFileStep));
    if (added.node != nullptr)
        m_context.showNode(added.node);
    if (!added.status)
        showError(added.status.message());
    return true;
}

void SideBarDrops::showError(const QString& message)
{
    m_context.services->messageBoxes->showError(m_context.window, errorBoxText(message));
}

void SideBarDrops::showDropMark(const QMimeData* mime, const QPoint& pos, bool taken)
{
    QTreeView* tree = m_context.tree;
    const TreeModel* model = m_context.model;
    const RowSpot at = spotAt(tree, m_context.rowAt(pos), pos);
    const bool moving = model->draggedNode(mime) != nullptr;
    QWidget* viewport = tree->viewport();
    QRect mark;
    if (taken && at.index.isValid()) {
        const QRect row = tree->visualRect(at.index);
        const int width = viewport->width();
        if (!moving || at.spot.place == DropRule::Place::On)
            mark = QRect(0, row.top(), width, row.height());
        else if (at.spot.place == DropRule::Place::Above)
            mark = QRect(0, row.top() - 1, width, 2);
        else
            mark = QRect(0, row.bottom(), width, 2);
    } else if (taken && moving && model->rowCount() > 0) {
        // Below the last row: under the last row in sight.
        QModelIndex last = model->index(model->rowCount() - 1, 0);
        while (tree->isExpanded(last) && model->rowCount(last) > 0)
            last = model->index(model->rowCount(last) - 1, 0, last);
        mark = QRect(0, tree->visualRect(last).bottom(), viewport->width(), 2);
    }
    if (mark.isNull()) {
        m_drop.mark->hide();
        return;
    }
    m_drop.mark->setGeometry(mark);
    m_drop.mark->show();
    m_drop.mark->raise();
}

bool SideBarDrops::treeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        dragMoved(static_cast<QDragMoveEvent*>(event), event->type() == QEvent::DragEnter);
        return true;
    case QEvent::DragLeave:
        endDrag();
        return true;
    case QEvent::Drop:
        endDrag();
        dropped(static_cast<QDropEvent*>(event));
        return true;
    default:
        return false;
    }
}

void SideBarDrops::dragMoved(QDragMoveEvent* drag, bool entering)
{
    const QPoint pos = drag->position().toPoint();
    const QMimeData* mime = drag->mimeData();
    followDrag(pos);
    const bool internal = m_context.model->draggedNode(mime) != nullptr;
    const bool taken = wouldTake(mime, pos);
    showDropMark(mime, pos, taken);
    // Taking a drag at all: a node of this tree, a link, a file; where it may land is told move
    // by move.
    const bool wanted = internal || !droppedFile(mime).isEmpty() || DroppedLink::from(mime);
    if (!(entering ? wanted : taken)) {
        drag->ignore();
        return;
    }
    const Qt::DropActions possible = drag->possibleActions();
    drag->setDropAction(internal                    ? Qt::MoveAction
                        : possible & Qt::CopyAction ? Qt::CopyAction
                        : possible & Qt::LinkAction ? Qt::LinkAction
                                                    : drag->proposedAction());
    drag->accept();
    if (!taken)
        drag->setDropAction(Qt::IgnoreAction);
}

void SideBarDrops::followDrag(const QPoint& pos)
{
    // Near an edge the tree scrolls; resting on a closed branch opens it.
    QTreeView* tree = m_context.tree;
    QScrollBar* bar = tree->verticalScrollBar();
    if (pos.y() < kScrollMargin)
        bar->setValue(bar->value() - bar->singleStep());
    else if (pos.y() > tree->viewport()->height() - kScrollMargin)
        bar->setValue(bar->value() + bar->singleStep());
    const QModelIndex under = tree->indexAt(pos);
    if (under == m_drop.hover)
        return;
    m_drop.hover = under;
    const QPersistentModelIndex rest = under;
    QTimer::singleShot(kOpenDelay, this, [this, rest] {
        if (rest.isValid() && rest == m_drop.hover)
            m_context.tree->expand(rest);
    });
}

void SideBarDrops::endDrag()
{
    m_drop.mark->hide();
    m_drop.hover = QPersistentModelIndex();
}

void SideBarDrops::dropped(QDropEvent* drop)
{
    const QMimeData* mime = drop->mimeData();
    const bool internal = m_context.model->draggedNode(mime) != nullptr;
    if (!dropOn(mime, drop->position().toPoint(), DropStep::TakeAfterDrag)) {
        drop->ignore();
        return;
    }
    drop->setDropAction(internal                                   ? Qt::MoveAction
                        : drop->possibleActions() & Qt::CopyAction ? Qt::CopyAction
                                                                   : drop->proposedAction());
    drop->accept();
}

} // namespace linkbar::ui
