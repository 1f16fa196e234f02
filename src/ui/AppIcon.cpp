#include "ui/AppIcon.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace linkbar::ui {

namespace {

// Drawn on a 32-unit grid and scaled to the requested size.
QPixmap renderIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);

    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(size / 32.0, size / 32.0);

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
    return pixmap;
}

} // namespace

QPixmap programIcon()
{
    return renderIcon(32);
}

QPixmap programIconAt(int size)
{
    return renderIcon(size);
}

QIcon programIconSet()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64})
        icon.addPixmap(renderIcon(size));
    return icon;
}

} // namespace linkbar::ui
