/*
 * Draws a fixed set of 32 by 32 icons in code with QPainter. LoadResIcon picks a drawing function
 * by name; that function takes a cleared pixmap from canvas(), paints its shapes and returns it to
 * be wrapped in a QIcon. Later shapes cover earlier ones, so the order of the calls is part of
 * each picture. Nothing is cached: each call draws anew, and because pixmaps are used a
 * QGuiApplication must exist first.
 */
#include "common/ui/res_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {
// A new QPixmap holds undefined pixels until it is filled, so the fill must come before a painter
// starts on it. Whatever a drawing leaves untouched stays see-through.
QPixmap canvas()
{
    QPixmap p(32, 32);
    p.fill(Qt::transparent);
    return p;
}

// A small positioner: a round gauge over a valve body.
QPixmap drawStdForm()
{
    QPixmap p = canvas();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(30, 60, 110), 1.5));
    g.setBrush(QColor(70, 130, 200));
    g.drawRoundedRect(QRectF(4, 18, 24, 10), 2, 2);
    g.setBrush(QColor(240, 240, 240));
    // The gauge spans y 2 to 18, so it rests on the body's top edge at 18. The needle starts at
    // its centre: 8 + 16 / 2 = 16 across, 2 + 16 / 2 = 10 down.
    g.drawEllipse(QRectF(8, 2, 16, 16));
    g.setPen(QPen(QColor(200, 40, 40), 2));
    g.drawLine(QPointF(16, 10), QPointF(21, 6));
    return p;
}

// A broom-like eraser: a sheet with a red diagonal cross.
QPixmap drawClear()
{
    QPixmap p = canvas();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(90, 90, 90), 1.5));
    g.setBrush(Qt::white);
    g.drawRect(QRectF(6, 3, 18, 24));
    g.setPen(QPen(QColor(160, 160, 160), 1));
    for (int y = 8; y <= 22; y += 4)
        g.drawLine(9, y, 21, y);
    g.setPen(QPen(QColor(210, 30, 30), 3));
    g.drawLine(QPointF(14, 14), QPointF(28, 28));
    g.drawLine(QPointF(28, 14), QPointF(14, 28));
    return p;
}

// An open door with an arrow leaving it.
QPixmap drawExit()
{
    QPixmap p = canvas();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(100, 60, 20), 1.5));
    g.setBrush(QColor(190, 140, 80));
    g.drawRect(QRectF(4, 3, 14, 26));
    g.setPen(QPen(QColor(20, 130, 40), 3));
    g.drawLine(QPointF(12, 16), QPointF(27, 16));
    QPainterPath head;
    head.moveTo(29, 16);
    head.lineTo(22, 10);
    head.lineTo(22, 22);
    head.closeSubpath();
    // Without a pen the head keeps the exact size of its path; the shaft's 3 wide pen would add
    // 1.5 on each side and push the tip towards the canvas edge.
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(20, 130, 40));
    g.drawPath(head);
    return p;
}

// "START": a green play triangle.
QPixmap drawStart()
{
    QPixmap p = canvas();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    QPainterPath tri;
    tri.moveTo(8, 4);
    tri.lineTo(28, 16);
    tri.lineTo(8, 28);
    tri.closeSubpath();
    g.setPen(QPen(QColor(20, 100, 30), 1.5));
    g.setBrush(QColor(40, 170, 60));
    g.drawPath(tri);
    return p;
}

// "STOP": a red square.
QPixmap drawStop()
{
    QPixmap p = canvas();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(120, 10, 10), 1.5));
    g.setBrush(QColor(210, 30, 30));
    g.drawRoundedRect(QRectF(6, 6, 20, 20), 2, 2);
    return p;
}

// "OPEN": an open yellow folder.
QPixmap drawOpen()
{
    QPixmap p = canvas();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(130, 90, 10), 1.5));
    g.setBrush(QColor(230, 190, 70));
    g.drawRect(QRectF(3, 9, 22, 17));
    g.drawRect(QRectF(3, 6, 9, 4));
    // The flap's lower corners, (3, 26) and (25, 26), are those of the folder's back (3 + 22 = 25,
    // 9 + 17 = 26), so the two must be moved together. It is painted last to cover the back's
    // lower part.
    QPainterPath flap;
    flap.moveTo(7, 14);
    flap.lineTo(30, 14);
    flap.lineTo(25, 26);
    flap.lineTo(3, 26);
    flap.closeSubpath();
    g.setBrush(QColor(250, 215, 110));
    g.drawPath(flap);
    return p;
}

// "SAVE": a blue diskette.
QPixmap drawSave()
{
    QPixmap p = canvas();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(20, 40, 90), 1.5));
    g.setBrush(QColor(50, 90, 170));
    g.drawRect(QRectF(4, 4, 24, 24));
    g.setBrush(Qt::white);
    g.drawRect(QRectF(9, 4, 14, 9));
    g.setBrush(QColor(200, 200, 200));
    g.drawRect(QRectF(8, 18, 16, 10));
    return p;
}

// "REPORT": a sheet with text lines and a small chart.
QPixmap drawReport()
{
    QPixmap p = canvas();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(90, 90, 90), 1.5));
    g.setBrush(Qt::white);
    g.drawRect(QRectF(6, 2, 20, 28));
    g.setPen(QPen(QColor(150, 150, 150), 1));
    for (int y = 7; y <= 13; y += 3)
        g.drawLine(9, y, 23, y);
    g.setPen(QPen(QColor(40, 90, 200), 2));
    // y grows downwards, so 16 is the chart's highest point; it stays below the last text line at
    // 13.
    g.drawPolyline(QPolygonF({QPointF(9, 26), QPointF(13, 19), QPointF(17, 23), QPointF(23, 16)}));
    return p;
}

// "TESTEDIT": a sheet with a pencil across it.
QPixmap drawTestEdit()
{
    QPixmap p = canvas();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(90, 90, 90), 1.5));
    g.setBrush(Qt::white);
    g.drawRect(QRectF(4, 3, 18, 25));
    g.setPen(QPen(QColor(150, 150, 150), 1));
    for (int y = 8; y <= 20; y += 4)
        g.drawLine(7, y, 19, y);
    // The flat cap ends the pencil's body right at (13, 25), where the dark tip begins. Qt's
    // default square cap would run 2 further, half the pen width, over a tip only about 3.6 long.
    g.setPen(QPen(QColor(200, 140, 20), 4, Qt::SolidLine, Qt::FlatCap));
    g.drawLine(QPointF(13, 25), QPointF(28, 8));
    g.setPen(QPen(QColor(60, 60, 60), 2));
    g.drawLine(QPointF(11, 28), QPointF(13, 25));
    return p;
}

// "GRAPH": axes with a curve.
QPixmap drawGraph()
{
    QPixmap p = canvas();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.fillRect(QRectF(3, 3, 26, 26), Qt::white);
    g.setPen(QPen(Qt::black, 1.5));
    g.drawLine(5, 4, 5, 27);
    g.drawLine(5, 27, 29, 27);
    g.setPen(QPen(QColor(210, 30, 30), 2));
    g.drawPolyline(QPolygonF({QPointF(6, 24), QPointF(11, 10), QPointF(16, 20), QPointF(21, 7), QPointF(28, 14)}));
    return p;
}

// "LOG": a notebook with lines and a spiral.
QPixmap drawLog()
{
    QPixmap p = canvas();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(70, 70, 110), 1.5));
    g.setBrush(QColor(250, 250, 225));
    g.drawRect(QRectF(7, 3, 20, 26));
    g.setPen(QPen(QColor(120, 120, 160), 1));
    for (int y = 8; y <= 24; y += 4)
        g.drawLine(11, y, 24, y);
    g.setPen(QPen(QColor(60, 60, 60), 1.5));
    // The sheet's brush is switched off so that the rings stay open; they span x 4 to 9 and so
    // straddle the sheet's left edge at 7.
    g.setBrush(Qt::NoBrush);
    for (int y = 6; y <= 26; y += 5)
        g.drawEllipse(QRectF(4, y - 1.5, 5, 3));
    return p;
}
} // namespace

// Names are compared exactly, case included: "CLEAR" matches, "Clear" gives the empty icon. Each
// icon holds a single 32 by 32 pixmap, which Qt scales down for smaller sizes but does not
// enlarge.
QIcon LoadResIcon(const QString &name)
{
    if (name == QLatin1String("StdForm"))
        return QIcon(drawStdForm());
    if (name == QLatin1String("CLEAR"))
        return QIcon(drawClear());
    if (name == QLatin1String("EXIT"))
        return QIcon(drawExit());
    if (name == QLatin1String("START"))
        return QIcon(drawStart());
    if (name == QLatin1String("STOP"))
        return QIcon(drawStop());
    if (name == QLatin1String("OPEN"))
        return QIcon(drawOpen());
    if (name == QLatin1String("SAVE"))
        return QIcon(drawSave());
    if (name == QLatin1String("REPORT"))
        return QIcon(drawReport());
    if (name == QLatin1String("TESTEDIT"))
        return QIcon(drawTestEdit());
    if (name == QLatin1String("GRAPH"))
        return QIcon(drawGraph());
    if (name == QLatin1String("LOG"))
        return QIcon(drawLog());
    return QIcon();
}
