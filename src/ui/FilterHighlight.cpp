/*
 * Draws a filtered row in two passes: the style paints the row without its text, then a text
 * layout paints the name with the matched ranges in bold. Rows with no match, and every row while
 * no filter is set, go to the base delegate. The ranges are found in the node's text but applied
 * to the option's text, so the model must display the node's text unchanged.
 */
#include "ui/FilterHighlight.h"

#include "model/Node.h"
#include "search/NodeMatcher.h"
#include "ui/TreeModel.h"

#include <QApplication>
#include <QPainter>
#include <QTextLayout>

namespace linkbar::ui {

FilterHighlight::FilterHighlight(const TreeModel* model, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model)
{
}

void FilterHighlight::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const
{
    const Node* node = m_model->isFiltered() ? m_model->nodeAt(index) : nullptr;
    const std::vector<std::pair<int, int>> parts =
        node ? search::NodeMatcher::highlights(node->text(), m_model->filter().query())
             : std::vector<std::pair<int, int>>();
    if (parts.empty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    // Asked for before the text is cleared, because the style works out this rectangle from the
    // item's contents.
    QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    const QString text = opt.text;
    // The row as always (background, picture, selection), then its text with the bold parts.
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    // The inset Qt's common style gives item text, so these names line up with rows the base
    // delegate draws.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    textRect.adjust(margin, 0, -margin, 0);
    QList<QTextLayout::FormatRange> formats;
    for (const auto& [first, last] : parts) {
        QTextLayout::FormatRange range;
        range.start = first;
        // The second number is one past the end: (2, 5) becomes start 2, length 3.
        range.length = last - first;
        range.format.setFontWeight(QFont::Bold);
        formats.append(range);
    }
    QTextLayout layout(text, opt.font);
    layout.setFormats(formats);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Wide enough that the name never wraps; the clip below cuts off what the row cannot show.
    line.setLineWidth(1e6);
    layout.endLayout();

    const QPalette::ColorGroup group =
        opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    const QPalette::ColorRole role =
        opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text;
    painter->save();
    painter->setPen(opt.palette.color(group, role));
    painter->setClipRect(textRect);
    // Centred vertically: a 14-pixel line in a 20-pixel row starts 3 pixels down.
    const qreal top = textRect.top() + (textRect.height() - line.height()) / 2;
    layout.draw(painter, QPointF(textRect.left(), top));
    painter->restore();
}

QSize FilterHighlight::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!m_model->isFiltered())
        return QStyledItemDelegate::sizeHint(option, index);
    // Room for a name drawn bold.
    QStyleOptionViewItem bold = option;
    bold.font.setBold(true);
    return QStyledItemDelegate::sizeHint(bold, index);
}

} // namespace linkbar::ui
