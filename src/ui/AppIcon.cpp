#include "ui/AppIcon.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

namespace linkbar::ui {

namespace {

// The picture on a 32-unit grid.
void drawIcon(QPainter& p)
{
    // The tile, in the green of the side bar's title strip.
    p.setPen(QPen(QColor(96, 120, 20), 1));
    p.setBrush(QColor(142, 173, 37));
    p.drawRoundedRect(QRectF(0.5, 0.5, 31, 31), 5, 5);

    // "@" for the e-mail addresses.
    QFont font(QStringLiteral("Sans Serif"));
    font.setPixelSize(20);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, -1, 32, 24), Qt::AlignCenter, QStringLiteral("@"));

    // Two interlocked rings: the web link.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 236, 140), 2));
    p.drawRoundedRect(QRectF(7, 22, 11, 6), 3, 3);
    p.drawRoundedRect(QRectF(14, 22, 11, 6), 3, 3);
}

// The picture `size` pixels wide, drawn for a screen of `ratio` screen pixels to the pixel.
QPixmap renderIcon(int size, qreal ratio = 1.0)
{
    const int pixels = qRound(size * ratio);
    QPixmap pixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    {
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(pixels / 32.0, pixels / 32.0);
        drawIcon(p);
    }
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

} // namespace

QPixmap programIcon()
{
    return renderIcon(32, qGuiApp ? qGuiApp->devicePixelRatio() : 1.0);
}

QPixmap programIconAt(int size)
{
    return renderIcon(size);
}

QIcon programIconSet()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 96, 128})
        icon.addPixmap(renderIcon(size));
    return icon;
}

} // namespace linkbar::ui
