#include "ui/Unit1.h"

#include "favorites/FavoritesCategory.h"
#include "favorites/FolderTree.h"
#include "model/Node.h"
#include "storage/DataFiles.h"
#include "ui/ErrorBoxText.h"
#include "ui/Fonts.h"
#include "ui/ImageLists.h"
#include "ui/MessageBoxes.h"
#include "ui/TreeModel.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSessionManager>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

namespace linkbar::ui {

namespace {

const char kTitle[] = "Orvane网址邮件收藏";
const char kDragCaption[] = "拖动调整高度";
const char kSaveQuestion[] = "退出时保存 e 址列表吗?";

const QColor kStripColour(142, 173, 37);
const QColor kTreeColour(206, 232, 255);

constexpr int kTitleHeight = 25;
constexpr int kToolBarHeight = 24;
constexpr int kToolButtonWidth = 25;
constexpr int kToolButtonHeight = 22;
constexpr int kBottomHeight = 23;
constexpr int kIndent = 19;
constexpr int kStripFontHeight = 12;
constexpr int kWindowFontHeight = 13;

QLabel* makeStrip(QWidget* parent, const char* name, const QString& caption, int height)
{
    auto* strip = new QLabel(caption, parent);
    strip->setObjectName(QLatin1String(name));
    strip->setAlignment(Qt::AlignCenter);
    strip->setFixedHeight(height);
    strip->setFont(songTi(kStripFontHeight));
    strip->setAutoFillBackground(true);
    QPalette pal = strip->palette();
    pal.setColor(QPalette::Window, kStripColour);
    pal.setColor(QPalette::WindowText, Qt::black);
    strip->setPalette(pal);
    return strip;
}

bool liesInside(QModelIndex index, const QModelIndex& ancestor)
{
    for (index = index.parent(); index.isValid(); index = index.parent()) {
        if (index == ancestor)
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
    setWindowTitle(QString::fromUtf8(kTitle));
    // A tool window does not count as the program's main window by default; this one is.
    setAttribute(Qt::WA_QuitOnClose, true);

    ImageList1 = ImageLists::treeImages();
    ImageList2 = ImageLists::toolImages();
    m_model = std::make_unique<TreeModel>(m_book, ImageList1);
    m_model->setEditGuard([this](const Node* node) { return TreeView1Editing(node); });
    m_model->setEditCommit(
        [this](Node* node, const QString& text) { return TreeView1Edited(node, text); });

    createControls();
    createMenu();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kPollInterval);
    connect(Timer1, &QTimer::timeout, this, &Tlinkbarfrm::Timer1Timer);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(kPollInterval);
    connect(Timer2, &QTimer::timeout, this, &Tlinkbarfrm::Timer2Timer);

    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &Tlinkbarfrm::commitData);

    FormCreate();

    Timer1->start();
    Timer2->start();
}

Tlinkbarfrm::~Tlinkbarfrm()
{
    // The view lets go of the model before the model and the book go.
    TreeView1->setModel(nullptr);
}

void Tlinkbarfrm::createControls()
{
    setFont(songTi(kWindowFontHeight));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window sizes itself (height strip, width toggle): the layout does not hold it back.
    layout->setSizeConstraint(QLayout::SetNoConstraint);

    Panel1 = makeStrip(this, "Panel1", QString::fromUtf8(kTitle), kTitleHeight);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(1);
    Panel1->installEventFilter(this);
    layout->addWidget(Panel1);

    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel2->setLineWidth(1);
    layout->addWidget(Panel2, 1);
    auto* inner = new QVBoxLayout(Panel2);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);

    ToolBar1 = new QWidget(Panel2);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(kToolBarHeight);
    auto* bar = new QHBoxLayout(ToolBar1);
    const int pad = (kToolBarHeight - kToolButtonHeight) / 2;
    bar->setContentsMargins(0, pad, 0, kToolBarHeight - kToolButtonHeight - pad);
    bar->setSpacing(0);
    auto makeButton = [&](QToolButton*& button, const char* name, int image, const char* tip,
                          void (Tlinkbarfrm::*handler)()) {
        button = new QToolButton(ToolBar1);
        button->setObjectName(QLatin1String(name));
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setIconSize(QSize(ImageLists::kSize, ImageLists::kSize));
        button->setIcon(QIcon(ImageList2.value(image)));
        button->setToolTip(QString::fromUtf8(tip));
        button->setFixedSize(kToolButtonWidth, kToolButtonHeight);
        connect(button, &QToolButton::clicked, this, handler);
        bar->addWidget(button);
    };
    makeButton(ToolButton2, "ToolButton2", 1, "添加分类", &Tlinkbarfrm::ToolButton2Click);
    makeButton(ToolButton1, "ToolButton1", 0, "添加网址邮件", &Tlinkbarfrm::ToolButton1Click);
    makeButton(ToolButton3, "ToolButton3", 2, "删除", &Tlinkbarfrm::ToolButton3Click);
    makeButton(ToolButton4, "ToolButton4", 3, "帮助与关于", &Tlinkbarfrm::ToolButton4Click);
    makeButton(ToolButton6, "ToolButton6", 4, "窗口大小", &Tlinkbarfrm::ToolButton6Click);
    makeButton(ToolButton5, "ToolButton5", 5, "退出", &Tlinkbarfrm::ToolButton5Click);
    bar->addStretch(1);
    inner->addWidget(ToolBar1);

    TreeView1 = new QTreeView(Panel2);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setIndentation(kIndent);
    TreeView1->setIconSize(QSize(ImageLists::kSize, ImageLists::kSize));
    TreeView1->setUniformRowHeights(true);
    TreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    // F2 reaches the editor through the Rename command's shortcut, with no modifier held.
    TreeView1->setEditTriggers(QAbstractItemView::SelectedClicked);
    TreeView1->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    // Texts wider than the tree scroll sideways; the tool tip shows a text that does not fit.
    TreeView1->setTextElideMode(Qt::ElideNone);
    TreeView1->header()->setStretchLastSection(false);
    TreeView1->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The column is as wide as the rows in sight need: measuring every row of a large book
    // would cost more than the whole rest of the start.
    TreeView1->header()->setResizeContentsPrecision(0);
    QPalette treePal = TreeView1->palette();
    treePal.setColor(QPalette::Base, kTreeColour);
    TreeView1->setPalette(treePal);
    // Only the selected node's text is highlighted, not its row's indentation and picture.
    TreeView1->setStyleSheet(QStringLiteral("QTreeView { show-decoration-selected: 0; }"));
    TreeView1->setModel(m_model.get());
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TreeView1, &QWidget::customContextMenuRequested, this, &Tlinkbarfrm::showPopupMenu);
    connect(TreeView1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &Tlinkbarfrm::singleExpand);
    TreeView1->installEventFilter(this);
    TreeView1->viewport()->installEventFilter(this);
    // When the side bar gets low the tree gives up its room first, down to nothing.
    TreeView1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    inner->addWidget(TreeView1, 1);

    Panel3 = makeStrip(Panel2, "Panel3", QString::fromUtf8(kDragCaption), kBottomHeight);
    Panel3->setFrameStyle(QFrame::NoFrame);
    Panel3->setMouseTracking(true);
    Panel3->installEventFilter(this);
    inner->addWidget(Panel3);
}

QAction* Tlinkbarfrm::addMenuItem(const char* name, const QString& caption,
                                  const QKeySequence& shortcut)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    // The keys act while the tree has the focus (and not while a text is being edited in it).
    action->setShortcutContext(Qt::WidgetShortcut);
    PopupMenu1->addAction(action);
    TreeView1->addAction(action);
    return action;
}

QAction* Tlinkbarfrm::addMenuSeparator(const char* name)
{
    auto* action = new QAction(this);
    action->setObjectName(QLatin1String(name));
    action->setSeparator(true);
    PopupMenu1->addAction(action);
    return action;
}

void Tlinkbarfrm::createMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));

    N8 = addMenuItem("N8", QStringLiteral("打开网址邮件"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    N1 = addMenuSeparator("N1");
    N3 = addMenuItem("N3", QStringLiteral("添加网址邮件"), QKeySequence(Qt::CTRL | Qt::Key_A));
    N9 = addMenuItem("N9", QStringLiteral("添加分类"), QKeySequence(Qt::CTRL | Qt::Key_F));
    N5 = addMenuItem("N5", QStringLiteral("修改"), QKeySequence(Qt::Key_F4));
    N2 = addMenuItem("N2", QStringLiteral("删除"), QKeySequence(Qt::Key_Delete));
    N4 = addMenuItem("N4", QStringLiteral("重命名"), QKeySequence(Qt::Key_F2));
    N13 = addMenuItem("N13", QStringLiteral("窗口大小"), QKeySequence(Qt::Key_F3));
    N6 = addMenuSeparator("N6");
    N12 = addMenuItem("N12", QStringLiteral("刷新收藏夹"), QKeySequence(Qt::Key_F5));
    N11 = addMenuItem("N11", QStringLiteral("帮助与关于"), QKeySequence(Qt::Key_F1));
    N10 = addMenuSeparator("N10");
    N7 = addMenuItem("N7", QStringLiteral("退出"), QKeySequence());

    connect(N8, &QAction::triggered, this, &Tlinkbarfrm::TreeView1DblClick);
    connect(N3, &QAction::triggered, this, &Tlinkbarfrm::ToolButton1Click);
    connect(N9, &QAction::triggered, this, &Tlinkbarfrm::ToolButton2Click);
    connect(N5, &QAction::triggered, this, &Tlinkbarfrm::N5Click);
    connect(N2, &QAction::triggered, this, &Tlinkbarfrm::ToolButton3Click);
    connect(N4, &QAction::triggered, this, &Tlinkbarfrm::N4Click);
    connect(N13, &QAction::triggered, this, &Tlinkbarfrm::ToolButton6Click);
    connect(N12, &QAction::triggered, this, &Tlinkbarfrm::FormShow);
    connect(N11, &QAction::triggered, this, &Tlinkbarfrm::ToolButton4Click);
    connect(N7, &QAction::triggered, this, &Tlinkbarfrm::N7Click);
}

void Tlinkbarfrm::setDialogs(TForm2* form2, TForm3* form3, TForm4* form4)
{
    Form2 = form2;
    Form3 = form3;
    Form4 = form4;
}

int Tlinkbarfrm::screenHeight() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 0;
}

void Tlinkbarfrm::FormCreate()
{
    FolderList.clear();
    resize(kWidth, screenHeight() - kScreenMargin);
    storage::LoadReport report;
    const Status loaded = storage::LoadAddressBook(m_book, m_services.programFolder, &report);
    m_loadedWhole = report.whole;
    if (!loaded)
        showException(loaded.message());
}

void Tlinkbarfrm::FormShow()
{
    FolderList = favorites::CollectFavoritesFolders(m_services.favoritesFolder);
    favorites::RebuildFavoritesCategory(m_book, FolderList);
    if (Node* node = selectedNode())
        TreeView1->collapse(m_model->indexOf(node));
}

bool Tlinkbarfrm::FormCloseQuery()
{
    switch (m_services.messageBoxes->askYesNoCancel(this, QString::fromUtf8(kSaveQuestion))) {
    case MessageBoxes::Answer::Yes: {
        // Files the load did not take in whole are kept beside the new ones, not overwritten.
        const Status saved = storage::SaveAddressBook(
            m_book, m_services.programFolder,
            m_loadedWhole ? storage::OldFiles::Replace : storage::OldFiles::KeepCopies);
        if (!saved) {
            showException(saved.message());
            return false;
        }
        m_loadedWhole = true;
        return true;
    }
    case MessageBoxes::Answer::Cancel:
        return false;
    default:
        return true;
    }
}

void Tlinkbarfrm::commitData(QSessionManager& manager)
{
    // Logging out or shutting down: the same question as closing the side bar.
    if (!manager.allowsInteraction())
        return;
    const bool goAhead = FormCloseQuery();
    manager.release();
    if (goAhead)
        m_sessionEnding = true;
    else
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
    if (!m_placed) {
        // Centred on the primary screen the first time, before it becomes visible.
        m_placed = true;
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->geometry() : QRect();
        const int left = std::max(0, (area.width() - width()) / 2);
        const int top = std::max(0, (area.height() - height()) / 2);
        move(area.left() + left, area.top() + top);
    }
}

void Tlinkbarfrm::closeEvent(QCloseEvent* event)
{
    if (m_sessionEnding || FormCloseQuery())
        event->accept();
    else
        event->ignore();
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
    if (now.isEmpty())
        return;
    const QModelIndex current = now.first();
    TreeView1->expand(current);
    // The node selected before closes, unless the new one lies inside it.
    for (const QModelIndex& previous : deselected.indexes()) {
        if (previous != current && !liesInside(current, previous))
            TreeView1->collapse(previous);
    }
}

void Tlinkbarfrm::showPopupMenu(const QPoint& viewportPos)
{
    PopupMenu1->popup(TreeView1->viewport()->mapToGlobal(viewportPos));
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
            followTitleDrag(static_cast<QMouseEvent*>(event));
    } else if (watched == Panel3) {
        if (event->type() == QEvent::MouseMove)
            Panel3MouseMove(static_cast<QMouseEvent*>(event));
        else if (event->type() == QEvent::MouseButtonRelease)
            Panel3MouseUp(static_cast<QMouseEvent*>(event));
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace linkbar::ui
