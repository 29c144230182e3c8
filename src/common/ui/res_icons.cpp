#include "common/ui/res_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {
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
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(20, 130, 40));
    g.drawPath(head);
    return p;
}
} // namespace

QIcon LoadResIcon(const QString &name)
{
    if (name == QLatin1String("StdForm"))
        return QIcon(drawStdForm());
    if (name == QLatin1String("CLEAR"))
        return QIcon(drawClear());
    if (name == QLatin1String("EXIT"))
        return QIcon(drawExit());
    return QIcon();
}
