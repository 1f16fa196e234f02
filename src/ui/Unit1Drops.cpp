// Drags and drops on the side bar's tree: a link dropped on a node becomes an entry of its
// category, a node dragged within the tree moves, a browser's bookmark file is imported.
#include "ui/Unit1.h"

#include "bookmarks/BookmarkFile.h"
#include "bookmarks/BookmarkImport.h"
#include "bookmarks/LinkRule.h"
#include "favorites/FavoritesCategory.h"
#include "model/Node.h"
#include "ui/DroppedLink.h"
#include "ui/MessageBoxes.h"
#include "ui/TreeModel.h"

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
#include <algorithm>
#include <atomic>
#include <memory>

namespace linkbar::ui {

namespace {

const char kImportQuestionStart[] = "导入 ";
const char kImportQuestionEnd[] = " 个书签?";
// Told under the question when the file went beyond what is read of one.
const char kFlattenedNote[] =
    "\n文件夹嵌套超过 %1 层或多于 %2 个：更深或多出的文件夹里的书签放入外层文件夹。";
const char kCutNote[] = "\n文件中的书签多于 %1 个：其余的不导入。";
const char kReadingBookmarks[] = "正在读取书签文件...";
const char kCancel[] = "取消";
// The progress bar shows when reading a file takes longer than this (ms).
constexpr int kProgressDelay = 400;
// Set on the side bar while a bookmark file is read.
const char kImporting[] = "importingBookmarks";

// A bookmark file larger than this is not read.
constexpr qint64 kLargestBookmarkFile = qint64{64} * 1024 * 1024;
// How long a drag rests on a closed category before it opens.
constexpr int kOpenDelay = 700;
// A drag this close to the tree's top or bottom edge scrolls it.
constexpr int kScrollMargin = 16;

enum class Place { On, Above, Below, Nowhere };

// Where in the tree a point lies: on a row, at its upper or lower edge, or below the last row.
struct Spot
{
    QModelIndex index;
    Place place = Place::Nowhere;
    bool upperHalf = false;
};

Spot spotAt(const QTreeView* tree, const QModelIndex& index, const QPoint& pos)
{
    Spot spot;
    spot.index = index;
    if (!spot.index.isValid())
        return spot;
    const QRect row = tree->visualRect(spot.index);
    const int margin = std::clamp(row.height() / 4, 2, 12);
    if (pos.y() < row.top() + margin)
        spot.place = Place::Above;
    else if (pos.y() > row.bottom() - margin)
        spot.place = Place::Below;
    else
        spot.place = Place::On;
    spot.upperHalf = pos.y() <= row.center().y();
    return spot;
}

Node* categoryOf(Node* node)
{
    while (node->parent() != nullptr)
        node = node->parent();
    return node;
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
    return file.open(QIODevice::ReadOnly) && bookmarks::BookmarkFile::looksLikeOne(file.read(256));
}

} // namespace

void Tlinkbarfrm::setUpDrops()
{
    m_model->setDragGuard([](const Node* node) { return !favorites::inFavoritesCategory(node); });
    TreeView1->setDragDropMode(QAbstractItemView::DragDrop);
    TreeView1->setDefaultDropAction(Qt::MoveAction);
    // The side bar marks the place itself: its rules are not the tree's.
    TreeView1->setDropIndicatorShown(false);
    m_dropMark = new QFrame(TreeView1->viewport());
    m_dropMark->setObjectName(QStringLiteral("DropMark"));
    m_dropMark->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_dropMark->setLineWidth(1);
    m_dropMark->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_dropMark->hide();
}

bool Tlinkbarfrm::TreeView1DragOver(const QMimeData* mime, const QPoint& pos)
{
    if (Node* node = m_model->draggedNode(mime))
        return dropNode(node, pos, false);
    const QString file = droppedFile(mime);
    if (!file.isEmpty() && isBookmarkCandidate(file))
        return dropBookmarkFile(file, false);
    return dropLink(mime, pos, false);
}

bool Tlinkbarfrm::TreeView1DragDrop(const QMimeData* mime, const QPoint& pos)
{
    if (Node* node = m_model->draggedNode(mime))
        return dropNode(node, pos, true);
    const QString file = droppedFile(mime);
    if (!file.isEmpty() && isBookmarkCandidate(file))
        return dropBookmarkFile(file, true);
    return dropLink(mime, pos, true);
}

// A link becomes the last entry of the category at the drop point (the selected one below the
// last row), just as the Add command adds one, and is selected.
bool Tlinkbarfrm::dropLink(const QMimeData* mime, const QPoint& pos, bool commit)
{
    const std::optional<DroppedLink> link = DroppedLink::from(mime);
    if (!link)
        return false;
    const QByteArray address = bookmarks::linkAddress(link->url);
    if (address.isEmpty())
        return false;
    const Spot spot = spotAt(TreeView1, treeRowAt(pos), pos);
    Node* target = spot.index.isValid() ? m_model->nodeAt(spot.index) : selectedNode();
    if (target == nullptr)
        return false;
    Node* category = categoryOf(target);
    if (favorites::inFavoritesCategory(category))
        return false;
    if (!commit)
        return true;

    selectNode(category);
    TreeView1->expand(m_model->indexOf(category));
    addEntry(category, bookmarks::linkName(link->title, address), address);
    return true;
}

// An entry moves onto a category (its last entry) or between two entries (that place), a
// category between two categories or below the last row (the last category). The node keeps
// its subtree and its lines.
bool Tlinkbarfrm::dropNode(Node* node, const QPoint& pos, bool commit)
{
    if (favorites::inFavoritesCategory(node))
        return false;
    const Spot spot = spotAt(TreeView1, treeRowAt(pos), pos);
    Node* target = spot.index.isValid() ? m_model->nodeAt(spot.index) : nullptr;
    Node* parent = nullptr;
    int row = 0; // counted while the node still stands in its place
    if (node->isCategory()) {
        if (target == nullptr)
            row = m_book.categoryCount();
        else if (!target->isCategory() || spot.place == Place::On)
            return false;
        else
            row = target->row() + (spot.place == Place::Below ? 1 : 0);
    } else {
        if (target == nullptr)
            return false;
        if (target->isCategory()) {
            if (spot.place == Place::On) {
                parent = target;
                row = target->childCount();
            } else if (spot.place == Place::Below && target->childCount() > 0 &&
                       TreeView1->isExpanded(spot.index)) {
                parent = target;
                row = 0;
            } else {
                return false;
            }
        } else {
            parent = target->parent();
            const bool before =
                spot.place == Place::Above || (spot.place == Place::On && spot.upperHalf);
            row = target->row() + (before ? 0 : 1);
        }
        if (favorites::inFavoritesCategory(parent))
            return false;
        for (const Node* p = parent; p != nullptr; p = p->parent()) {
            if (p == node)
                return false;
        }
    }
    if (node->parent() == parent && row > node->row())
        --row;
    if (!commit)
        return true;

    const Status moved = m_book.MoveNode(node, parent, row);
    if (!moved) {
        showException(moved.message());
        return false;
    }
    selectNode(node);
    TreeView1->scrollTo(m_model->indexOf(node));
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
void readBookmarkFile(const QString& path, FileImport& out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kLargestBookmarkFile)
        return;
    const QByteArray bytes = file.read(kLargestBookmarkFile + 1);
    if (bytes.size() > kLargestBookmarkFile)
        return;
    const std::optional<bookmarks::BookmarkFile> parsed = bookmarks::BookmarkFile::parse(bytes);
    if (!parsed)
        return;
    out.import.emplace(*parsed, QFileInfo(path).completeBaseName());
    out.flattened = parsed->flattened;
    out.cut = parsed->cut;
}

} // namespace

// A bookmark file is imported after one question; a page that is not one is refused. The file
// is read on a worker thread, with a progress bar when that takes more than a moment; the bar
// goes on repainting and docking meanwhile, and takes no other file until it is done.
bool Tlinkbarfrm::dropBookmarkFile(const QString& path, bool commit)
{
    if (property(kImporting).toBool())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (!commit)
        return bookmarks::BookmarkFile::looksLikeOne(file.read(256));
    file.close();

    setProperty(kImporting, true);
    auto read = std::make_shared<FileImport>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    QThread* worker = QThread::create([read, done, path] {
        readBookmarkFile(path, *read);
        done->store(true);
    });
    QEventLoop wait;
    QProgressDialog progress(QString::fromUtf8(kReadingBookmarks), QString::fromUtf8(kCancel), 0, 0,
                             this);
    progress.setObjectName(QStringLiteral("BookmarkProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(kProgressDelay);
    progress.setAutoReset(false);
    connect(worker, &QThread::finished, &wait, &QEventLoop::quit);
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    connect(&progress, &QProgressDialog::canceled, &wait, &QEventLoop::quit);
    QTimer::singleShot(kProgressDelay, &progress, [&progress, done] {
        if (!done->load())
            progress.show();
    });
    worker->start();
    if (!done->load())
        wait.exec();
    progress.hide();
    setProperty(kImporting, false);
    // Cancelled: the worker ends on its own, and what it read is dropped.
    if (!done->load() || !read->import || read->import->entryCount() == 0)
        return false;

    const bookmarks::BookmarkImport& import = *read->import;
    QString question = QString::fromUtf8(kImportQuestionStart) +
                       QString::number(import.entryCount()) + QString::fromUtf8(kImportQuestionEnd);
    if (read->flattened)
        question += QString::fromUtf8(kFlattenedNote)
                        .arg(bookmarks::BookmarkFile::kDeepestFolder)
                        .arg(bookmarks::BookmarkFile::kMostFolders);
    if (read->cut)
        question += QString::fromUtf8(kCutNote).arg(bookmarks::BookmarkFile::kMostLinks);
    if (m_services.messageBoxes->askYesNo(this, question) != MessageBoxes::Answer::Yes)
        return false;
    const AddressBook::AddResult added = import.addTo(m_book);
    if (added.node != nullptr) {
        selectNode(added.node);
        TreeView1->scrollTo(m_model->indexOf(added.node));
    }
    if (!added.status)
        showException(added.status.message());
    return true;
}

void Tlinkbarfrm::showDropMark(const QMimeData* mime, const QPoint& pos, bool taken)
{
    const Spot spot = spotAt(TreeView1, treeRowAt(pos), pos);
    const bool moving = m_model->draggedNode(mime) != nullptr;
    QWidget* viewport = TreeView1->viewport();
    QRect mark;
    if (taken && spot.index.isValid()) {
        const QRect row = TreeView1->visualRect(spot.index);
        const int width = viewport->width();
        if (!moving || spot.place == Place::On)
            mark = QRect(0, row.top(), width, row.height());
        else if (spot.place == Place::Above)
            mark = QRect(0, row.top() - 1, width, 2);
        else
            mark = QRect(0, row.bottom(), width, 2);
    } else if (taken && moving && m_model->rowCount() > 0) {
        // Below the last row: under the last row in sight.
        QModelIndex last = m_model->index(m_model->rowCount() - 1, 0);
        while (TreeView1->isExpanded(last) && m_model->rowCount(last) > 0)
            last = m_model->index(m_model->rowCount(last) - 1, 0, last);
        mark = QRect(0, TreeView1->visualRect(last).bottom(), viewport->width(), 2);
    }
    if (mark.isNull()) {
        m_dropMark->hide();
        return;
    }
    m_dropMark->setGeometry(mark);
    m_dropMark->show();
    m_dropMark->raise();
}

bool Tlinkbarfrm::treeDragEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        const QPoint pos = drag->position().toPoint();
        const QMimeData* mime = drag->mimeData();

        // Near an edge the tree scrolls; resting on a closed branch opens it.
        QScrollBar* bar = TreeView1->verticalScrollBar();
        if (pos.y() < kScrollMargin)
            bar->setValue(bar->value() - bar->singleStep());
        else if (pos.y() > TreeView1->viewport()->height() - kScrollMargin)
            bar->setValue(bar->value() + bar->singleStep());
        const QModelIndex under = TreeView1->indexAt(pos);
        if (under != m_dragHover) {
            m_dragHover = under;
            const QPersistentModelIndex rest = under;
            QTimer::singleShot(kOpenDelay, this, [this, rest] {
                if (rest.isValid() && rest == m_dragHover)
                    TreeView1->expand(rest);
            });
        }

        const bool internal = m_model->draggedNode(mime) != nullptr;
        const bool taken = TreeView1DragOver(mime, pos);
        showDropMark(mime, pos, taken);
        // Taking a drag at all: a node of this tree, a link, a file; where it may land is told
        // move by move.
        const bool wanted = internal || !droppedFile(mime).isEmpty() || DroppedLink::from(mime);
        if (event->type() == QEvent::DragEnter ? wanted : taken) {
            const Qt::DropActions possible = drag->possibleActions();
            drag->setDropAction(internal                    ? Qt::MoveAction
                                : possible & Qt::CopyAction ? Qt::CopyAction
                                : possible & Qt::LinkAction ? Qt::LinkAction
                                                            : drag->proposedAction());
            drag->accept();
            if (!taken)
                drag->setDropAction(Qt::IgnoreAction);
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::DragLeave:
        m_dropMark->hide();
        m_dragHover = QPersistentModelIndex();
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        m_dropMark->hide();
        m_dragHover = QPersistentModelIndex();
        const QMimeData* mime = drop->mimeData();
        const bool internal = m_model->draggedNode(mime) != nullptr;
        const QString file = internal ? QString() : droppedFile(mime);
        bool taken = false;
        if (!file.isEmpty() && isBookmarkCandidate(file)) {
            // The question waits until the drag has ended: the program it came from is waiting.
            taken = dropBookmarkFile(file, false);
            if (taken)
                QTimer::singleShot(0, this, [this, file] { dropBookmarkFile(file, true); });
        } else {
            taken = TreeView1DragDrop(mime, drop->position().toPoint());
        }
        if (taken) {
            drop->setDropAction(internal ? Qt::MoveAction
                                : drop->possibleActions() & Qt::CopyAction
                                    ? Qt::CopyAction
                                    : drop->proposedAction());
            drop->accept();
        } else {
            drop->ignore();
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace linkbar::ui
