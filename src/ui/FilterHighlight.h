#pragma once

#include <QStyledItemDelegate>

namespace linkbar::ui {

class TreeModel;

// Draws the tree's rows; while the tree is filtered, the parts of a name that the search
// matched are drawn in bold.
class FilterHighlight : public QStyledItemDelegate
{
    Q_OBJECT

public:
    FilterHighlight(const TreeModel* model, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const TreeModel* m_model;
};

} // namespace linkbar::ui
