/*
 * Paints the side bar's icons from plain shapes and hands them out in two lists. Each icon
 * function gives picture() a lambda that draws in 16 x 16 grid coordinates, and picture() passes
 * it on to PictureIcon. The shared shapes (folder, page, plus, arrow) set their own pen and brush
 * and leave them set. Later shapes cover earlier ones, so the order of calls inside a lambda
 * matters.
 */
#include "ui/ImageLists.h"

#include "ui/PictureIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace linkbar::ui {

namespace {

// A picture drawn by `draw` on a 16 x 16 grid, on a transparent ground, at any size.
template <typename Draw> QIcon picture(Draw draw)
{
    return PictureIcon::drawn(draw, ImageLists::kSize);
}

void drawFolder(QPainter& p)
{
    const QColor edge(150, 110, 20);
    p.setPen(QPen(edge, 1));
    p.setBrush(QColor(236, 190, 70));
    QPainterPath back;
    // Edges lie on half units: a pen 1 wide centred on 1.5 covers 1 to 2, one whole pixel at 16 x
    // 16, where 1.0 would straddle two.
    back.moveTo(1.5, 3.5);
    back.lineTo(6.5, 3.5);
    back.lineTo(8, 5.5);
    back.lineTo(14.5, 5.5);
    back.lineTo(14.5, 13.5);
    back.lineTo(1.5, 13.5);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(QColor(255, 220, 110));
    // The front covers the back from 7.5 down, leaving the tab and a darker strip visible above
    // it.
    p.drawRect(QRectF(1.5, 7.5, 13, 6));
}

void drawPage(QPainter& p)
{
    p.setPen(QPen(QColor(90, 90, 110), 1));
    p.setBrush(Qt::white);
    QPainterPath page;
    page.moveTo(3.5, 1.5);
    page.lineTo(9.5, 1.5);
    page.lineTo(12.5, 4.5);
    page.lineTo(12.5, 14.5);
    page.lineTo(3.5, 14.5);
    page.closeSubpath();
    p.drawPath(page);
    p.drawLine(QPointF(9.5, 1.5), QPointF(9.5, 4.5));
    p.drawLine(QPointF(9.5, 4.5), QPointF(12.5, 4.5));
    p.setPen(QPen(QColor(40, 110, 210), 1));
    // Three lines of writing, at 7.5, 9.5 and 11.5.
    for (int y = 7; y <= 12; y += 2)
        p.drawLine(QPointF(5, y + 0.5), QPointF(11, y + 0.5));
}

void drawPlus(QPainter& p)
{
    p.setPen(Qt::NoPen);
    // The white disc goes first, to set the green cross off from the picture beneath; it reaches
    // 16, the grid's edge.
    p.setBrush(QColor(255, 255, 255));
    p.drawEllipse(QRectF(7.5, 7.5, 8.5, 8.5));
    p.setBrush(QColor(30, 150, 40));
    // Both bars are centred on (12, 11.75), so they form an even cross.
    p.drawRect(QRectF(10.75, 8.5, 2.5, 6.5));
    p.drawRect(QRectF(8.75, 10.5, 6.5, 2.5));
}

// A right-pointing arrow filling `box`: its shaft runs from the box's left edge to the head,
// between the heights shaftTop and shaftBottom; the head takes the box's right half.
void drawArrow(QPainter& p, const QColor& colour, const QRectF& box, qreal shaftTop,
               qreal shaftBottom)
{
    // The shaft is 4 units long whatever the box: boxes 9.5 and 8.5 wide leave 5.5 and 4.5 for the
    // head.
    const qreal neck = box.left() + 4;
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The tip is at the box's middle height, so the shaft's two heights should lie evenly about
    // it: a box from 6 to 16 has its tip at 11, and its shaft runs from 9 to 13.
    p.drawPolygon(
        QPolygonF({QPointF(box.left(), shaftTop), QPointF(neck, shaftTop), QPointF(neck, box.top()),
                   QPointF(box.right(), box.center().y()), QPointF(neck, box.bottom()),
                   QPointF(neck, shaftBottom), QPointF(box.left(), shaftBottom)}));
}

QIcon category()
{
    return picture([](QPainter& p) { drawFolder(p); });
}

QIcon entry()
{
    return picture([](QPainter& p) { drawPage(p); });
}

QIcon selectedEntry()
{
    return picture([](QPainter& p) {
        drawPage(p);
        // An arrow pointing out of the page: this is the entry that opens.
        drawArrow(p, QColor(230, 110, 20), QRectF(6, 6, 9.5, 10), 9, 13);
    });
}

QIcon addEntry()
{
    return picture([](QPainter& p) {
        // The page moves 2 to the left so the plus hides less of it. The shift is undone before
        // drawPlus(), which would otherwise move as well.
        p.translate(-2, 0);
        drawPage(p);
        p.translate(2, 0);
        drawPlus(p);
    });
}

QIcon addCategory()
{
    return picture([](QPainter& p) {
        drawFolder(p);
        drawPlus(p);
    });
}

QIcon deleteImage()
{
    return picture([](QPainter& p) {
        // The round ends add half the pen's width, so the cross spans 2 to 14.
        p.setPen(QPen(QColor(200, 30, 30), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
    });
}

QIcon help()
{
    return picture([](QPainter& p) {
        p.setPen(QPen(QColor(20, 70, 160), 1));
        p.setBrush(QColor(50, 120, 220));
        p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
        // A question mark drawn as a hook and a dot, independent of any font.
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        // drawPath() fills open paths too; without a brush the hook is a stroke alone.
        p.setBrush(Qt::NoBrush);
        QPainterPath hook;
        hook.moveTo(5.5, 6);
        hook.cubicTo(5.5, 2.5, 10.5, 2.5, 10.5, 5.5);
        hook.cubicTo(10.5, 7.5, 8, 7.5, 8, 10);
        p.drawPath(hook);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // The dot begins at 11.45, just below the hook, whose round end reaches 11.
        p.drawEllipse(QPointF(8, 12.75), 1.3, 1.3);
    });
}

QIcon windowSize()
{
    return picture([](QPainter& p) {
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.drawLine(QPointF(1.5, 3), QPointF(1.5, 13));
        p.drawLine(QPointF(14.5, 3), QPointF(14.5, 13));
        p.setPen(QPen(QColor(20, 90, 180), 2));
        p.drawLine(QPointF(4, 8), QPointF(12, 8));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(20, 90, 180));
        // The two heads mirror each other about x = 8, their tips at 3 and 13, clear of the
        // upright lines.
        p.drawPolygon(QPolygonF({QPointF(3, 8), QPointF(7, 4.5), QPointF(7, 11.5)}));
        p.drawPolygon(QPolygonF({QPointF(13, 8), QPointF(9, 4.5), QPointF(9, 11.5)}));
    });
}

QIcon exitImage()
{
    return picture([](QPainter& p) {
        // A door standing open, with an arrow leaving through it.
        p.setPen(QPen(QColor(110, 70, 30), 1));
        p.setBrush(QColor(170, 120, 60));
        p.drawRect(QRectF(1.5, 1.5, 8, 13));
        p.setBrush(QColor(60, 40, 20));
        // The leaf's free edge, at x = 6, ends lower than the frame (15.5 against 14.5), which
        // makes it seem to swing towards the viewer.
        p.drawPolygon(
            QPolygonF({QPointF(1.5, 1.5), QPointF(6, 3), QPointF(6, 15.5), QPointF(1.5, 14.5)}));
        // Drawn last, so that it crosses the frame's right edge at 9.5; it starts at 7, just clear
        // of the leaf.
        drawArrow(p, QColor(200, 30, 30), QRectF(7, 4.5, 8.5, 8), 7, 10);
    });
}

} // namespace

QList<QIcon> ImageLists::treeImages()
{
    // The positions are the picture numbers callers use, so a new picture belongs at the end.
    return {category(), entry(), selectedEntry()};
}

QList<QIcon> ImageLists::toolImages()
{
    return {addEntry(), addCategory(), deleteImage(), help(), windowSize(), exitImage()};
}

} // namespace linkbar::ui
