// The side bar's controls, built once by the constructor: the title strip, the tool bar, the
// tree with its pop-up menu, and the bottom strip. The tool bar and the menu come from one table
// of commands, the only place where a command meets its button, menu item and key.
#include "ui/Unit1.h"

#include "ui/Fonts.h"
#include "ui/ImageLists.h"
#include "ui/StripCaptions.h"
#include "ui/TreeModel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

namespace linkbar::ui {

namespace {

const char kTitle[] = "Orvane网址邮件收藏";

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

using Form = Tlinkbarfrm;

// One command of the side bar. The menu lists the rows with a menu item in table order (a row
// without a caption is a separator); the tool bar lists the rows with a tool button in the
// order of their `toolSlot`. A tool button shows `caption` as its tool tip.
struct Command
{
    const char* role;
    const char* menuItem;
    QAction* Form::*menuField;
    const char* toolButton;
    QToolButton* Form::*toolField;
    int toolSlot;  // place on the tool bar, from the left
    int toolImage; // picture in ImageList2
    const char* caption;
    const char* key; // portable key texts, separated by "; "; "" for none
    void (Form::*handler)();
};

// clang-format off
const Command kCommands[] = {
//   role              menu item            tool button                            slot img caption          key       handler
    {"open",           "N8",  &Form::N8,  nullptr,       nullptr,             -1, -1, "打开网址邮件", "Ctrl+Z", &Form::TreeView1DblClick},
    {nullptr,          "N1",  &Form::N1,  nullptr,       nullptr,             -1, -1, nullptr,        "",       nullptr},
    {"add entry",      "N3",  &Form::N3,  "ToolButton1", &Form::ToolButton1,   1,  0, "添加网址邮件", "Ctrl+A", &Form::ToolButton1Click},
    {"add category",   "N9",  &Form::N9,  "ToolButton2", &Form::ToolButton2,   0,  1, "添加分类",     "Ctrl+F", &Form::ToolButton2Click},
    {"modify address", "N5",  &Form::N5,  nullptr,       nullptr,             -1, -1, "修改",         "F4",     &Form::N5Click},
    {"delete",         "N2",  &Form::N2,  "ToolButton3", &Form::ToolButton3,   2,  2, "删除",         "Del",    &Form::ToolButton3Click},
    {"rename",         "N4",  &Form::N4,  nullptr,       nullptr,             -1, -1, "重命名",       "F2",     &Form::N4Click},
    {"undo",           "N14", &Form::N14, nullptr,       nullptr,             -1, -1, "撤销",         "Alt+Backspace; Ctrl+Shift+Z", &Form::N14Click},
    {"redo",           "N15", &Form::N15, nullptr,       nullptr,             -1, -1, "重做",         "Ctrl+Y", &Form::N15Click},
    {"window width",   "N13", &Form::N13, "ToolButton6", &Form::ToolButton6,   4,  4, "窗口大小",     "F3",     &Form::ToolButton6Click},
    {nullptr,          "N6",  &Form::N6,  nullptr,       nullptr,             -1, -1, nullptr,        "",       nullptr},
    {"refresh",        "N12", &Form::N12, nullptr,       nullptr,             -1, -1, "刷新收藏夹",   "F5",     &Form::FormShow},
    {"help and about", "N11", &Form::N11, "ToolButton4", &Form::ToolButton4,   3,  3, "帮助与关于",   "F1",     &Form::ToolButton4Click},
    {nullptr,          "N20", &Form::N20, nullptr,       nullptr,             -1, -1, nullptr,        "",       nullptr},
    {"desktop search", "N22", &Form::N22, nullptr,       nullptr,             -1, -1, "在桌面搜索中显示", "",   &Form::N22Click},
    {"start at login", "N21", &Form::N21, nullptr,       nullptr,             -1, -1, "登录时启动",   "",       &Form::N21Click},
    {"hotkey",         "N23", &Form::N23, nullptr,       nullptr,             -1, -1, "快捷键…",      "",       &Form::N23Click},
    {nullptr,          "N10", &Form::N10, nullptr,       nullptr,             -1, -1, nullptr,        "",       nullptr},
    {"exit",           "N7",  &Form::N7,  nullptr,       nullptr,             -1, -1, "退出",         "",       &Form::N7Click},
    {"exit",           nullptr, nullptr,  "ToolButton5", &Form::ToolButton5,   5,  5, "退出",         "",       &Form::ToolButton5Click},
};
// clang-format on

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

// The command whose tool button stands in `slot` on the tool bar, or nullptr past the last.
const Command* toolCommandAt(int slot)
{
    for (const Command& command : kCommands) {
        if (command.toolButton != nullptr && command.toolSlot == slot)
            return &command;
    }
    return nullptr;
}

QToolButton* makeToolButton(Form& form, QWidget* toolBar, const Command& command)
{
    auto* button = new QToolButton(toolBar);
    button->setObjectName(QLatin1String(command.toolButton));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIconSize(QSize(ImageLists::kSize, ImageLists::kSize));
    button->setIcon(form.ImageList2.value(command.toolImage));
    button->setToolTip(QString::fromUtf8(command.caption));
    button->setFixedSize(kToolButtonWidth, kToolButtonHeight);
    QObject::connect(button, &QToolButton::clicked, &form, command.handler);
    return button;
}

// The tool bar: the tool buttons of kCommands, in the order of their slots.
QWidget* makeToolBar(Form& form, QWidget* parent)
{
    auto* toolBar = new QWidget(parent);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setFixedHeight(kToolBarHeight);
    auto* bar = new QHBoxLayout(toolBar);
    const int pad = (kToolBarHeight - kToolButtonHeight) / 2;
    bar->setContentsMargins(0, pad, 0, kToolBarHeight - kToolButtonHeight - pad);
    bar->setSpacing(0);
    for (int slot = 0; const Command* command = toolCommandAt(slot); ++slot) {
        form.*command->toolField = makeToolButton(form, toolBar, *command);
        bar->addWidget(form.*command->toolField);
    }
    bar->addStretch(1);
    return toolBar;
}

// The tree as it looks and takes the mouse, before it shows the book.
QTreeView* makeTree(QWidget* parent)
{
    auto* tree = new QTreeView(parent);
    tree->setObjectName(QStringLiteral("TreeView1"));
    tree->setHeaderHidden(true);
    tree->setIndentation(kIndent);
    tree->setIconSize(QSize(ImageLists::kSize, ImageLists::kSize));
    tree->setUniformRowHeights(true);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // F2 reaches the editor through the Rename command's shortcut, with no modifier held.
    tree->setEditTriggers(QAbstractItemView::SelectedClicked);
    tree->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    // Texts wider than the tree scroll sideways; the tool tip shows a text that does not fit.
    tree->setTextElideMode(Qt::ElideNone);
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The column is as wide as the rows in sight need: measuring every row of a large book
    // would cost more than the whole rest of the start.
    tree->header()->setResizeContentsPrecision(0);
    QPalette pal = tree->palette();
    pal.setColor(QPalette::Base, kTreeColour);
    tree->setPalette(pal);
    // Only the selected node's text is highlighted, not its row's indentation and picture.
    tree->setStyleSheet(QStringLiteral("QTreeView { show-decoration-selected: 0; }"));
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // When the side bar gets low the tree gives up its room first, down to nothing.
    tree->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    return tree;
}

} // namespace

void Tlinkbarfrm::createControls()
{
    setWindowTitle(QString::fromUtf8(kTitle));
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

    ToolBar1 = makeToolBar(*this, Panel2);
    inner->addWidget(ToolBar1);

    TreeView1 = makeTree(Panel2);
    TreeView1->setModel(m_model.get());
    // The menu key opens the menu over the tree; a right click opens it at the pointer.
    connect(TreeView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { showPopupMenu(TreeView1->viewport()->mapToGlobal(pos)); });
    connect(TreeView1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &Tlinkbarfrm::singleExpand);
    TreeView1->installEventFilter(this);
    TreeView1->viewport()->installEventFilter(this);
    inner->addWidget(TreeView1, 1);

    Panel3 = makeStrip(Panel2, "Panel3", QString::fromUtf8(kDragCaption), kBottomHeight);
    Panel3->setFrameStyle(QFrame::NoFrame);
    Panel3->setMouseTracking(true);
    Panel3->installEventFilter(this);
    inner->addWidget(Panel3);
}

void Tlinkbarfrm::createMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    for (const Command& command : kCommands) {
        if (command.menuItem == nullptr)
            continue;
        auto* action = new QAction(this);
        action->setObjectName(QLatin1String(command.menuItem));
        if (command.caption == nullptr) {
            action->setSeparator(true);
        } else {
            action->setText(QString::fromUtf8(command.caption));
            action->setShortcuts(QKeySequence::listFromString(QLatin1String(command.key),
                                                              QKeySequence::PortableText));
            // The keys act while the tree has the focus (and not while a text is being edited
            // in it).
            action->setShortcutContext(Qt::WidgetShortcut);
            TreeView1->addAction(action);
            connect(action, &QAction::triggered, this, command.handler);
        }
        PopupMenu1->addAction(action);
        this->*command.menuField = action;
    }
    m_undo.setChanged([this] { undoStackChanged(); });
    undoStackChanged();
}

void Tlinkbarfrm::undoStackChanged()
{
    // "撤销 <the step>", or the caption alone, disabled, when there is nothing to take back.
    auto show = [this](QAction* Form::*field, bool can, const QString& step) {
        const Command* command =
            std::find_if(std::begin(kCommands), std::end(kCommands),
                         [&](const Command& c) { return c.menuField == field; });
        QString text = QString::fromUtf8(command->caption);
        if (can)
            text += QLatin1Char(' ') + step;
        (this->*field)->setText(text);
        (this->*field)->setEnabled(can);
    };
    show(&Form::N14, m_undo.canUndo(), m_undo.undoName());
    show(&Form::N15, m_undo.canRedo(), m_undo.redoName());
}

} // namespace linkbar::ui
