/*
 * Renders a picture through a drawing function at the exact pixel size asked for and keeps the
 * result. paint() turns its rectangle into screen pixels and goes through pixmap(), which looks
 * among the kept pictures first and draws only on a miss. Since size and mode alone make up the
 * key, the drawing function must give the same picture each time for the same size and mode.
 */
#include "ui/PictureIcon.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <utility>

namespace linkbar::ui {

namespace {

// Sizes and modes a few pictures are shown in; more means screens coming and going.
constexpr std::size_t kMostDrawn = 32;

} // namespace

PictureIcon::PictureIcon(Draw draw) : m_draw(std::move(draw)) {}

QIcon PictureIcon::drawn(std::function<void(QPainter&)> draw, int grid)
{
    return QIcon(new PictureIcon(
        [draw = std::move(draw), grid](QPainter& p, const QRectF& box, QIcon::Mode) {
            p.save();
            p.translate(box.topLeft());
            // With a grid of 16 and a box 32 wide the scale is 2, so x = 8 lands at 16; the grid
            // must not be 0.
            p.scale(box.width() / grid, box.height() / grid);
            draw(p);
            p.restore();
        }));
}

void PictureIcon::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    // Drawn for the screen pixels the rectangle covers, then put in place.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QPixmap picture = pixmap((QSizeF(rect.size()) * ratio).toSize(), mode, state);
    picture.setDevicePixelRatio(ratio);
    painter->drawPixmap(rect, picture);
}

QPixmap PictureIcon::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State /*state*/)
{
    if (size.isEmpty())
        return QPixmap();
    const auto key = std::make_tuple(size.width(), size.height(), int(mode));
    if (const auto it = m_drawn.find(key); it != m_drawn.end())
        return it->second;

    QPixmap picture(size);
    picture.fill(Qt::transparent);
    {
        // The painter's block ends the painting before the picture is greyed or copied.
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        m_draw(p, QRectF(QPointF(0, 0), QSizeF(size)), mode);
    }
    if (mode == QIcon::Disabled) {
        // Greyed the way the style greys any picture.
        QStyleOption option;
        if (const QStyle* style = QApplication::style())
            picture = style->generatedIconPixmap(mode, picture, &option);
    }
    // The 33rd distinct key empties the whole map and is then stored alone.
    if (m_drawn.size() >= kMostDrawn)
        m_drawn.clear();
    m_drawn.emplace(key, picture);
    return picture;
}

QIconEngine* PictureIcon::clone() const
{
    // The copy shares no drawn pictures; it starts with an empty map.
    return new PictureIcon(m_draw);
}

QString PictureIcon::key() const
{
    return QStringLiteral("linkbar.PictureIcon");
}

} // namespace linkbar::ui
