#pragma once

#include <QIcon>
#include <QIconEngine>
#include <QPixmap>
#include <functional>
#include <map>
#include <tuple>

namespace linkbar::ui {

// An icon drawn by the program at whatever size, and for whatever screen, it is asked for: on
// a screen at 200 % a 16-pixel picture is drawn with 32 pixels, not blown up from 16.
class PictureIcon : public QIconEngine
{
public:
    // Draws the picture into `box` (in the painter's units) as it looks in `mode`.
    using Draw = std::function<void(QPainter& painter, const QRectF& box, QIcon::Mode mode)>;

    explicit PictureIcon(Draw draw);

    // An icon that draws the `grid` × `grid` picture of `draw` (which knows nothing of modes),
    // scaled to the size asked for.
    static QIcon drawn(std::function<void(QPainter&)> draw, int grid);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;

private:
    Draw m_draw;
    // Pictures drawn before, by size in screen pixels and mode: a tree paints the same few
    // pictures over and over.
    std::map<std::tuple<int, int, int>, QPixmap> m_drawn;
};

} // namespace linkbar::ui
