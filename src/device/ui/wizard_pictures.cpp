#include "device/ui/wizard_pictures.h"

#include <QPainter>
#include <QPainterPath>

QPixmap actuatorHelpPicture(bool doubleActing)
{
    QPixmap pm(96, 72);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2));
    // Cylinder and piston with its rod.
    p.setBrush(QColor(220, 220, 230));
    p.drawRect(20, 10, 56, 40);
    p.setBrush(QColor(120, 120, 140));
    p.drawRect(44, 12, 8, 36);
    p.drawLine(52, 30, 92, 30);
    if (!doubleActing) {
        // Return spring on the rod side.
        QPainterPath spring;
        spring.moveTo(54, 30);
        for (int k = 0; k < 5; ++k) {
            spring.lineTo(57 + k * 4, 16);
            spring.lineTo(59 + k * 4, 44);
        }
        p.setBrush(Qt::NoBrush);
        p.drawPath(spring);
    }
    // Ports: A always, B only double acting.
    p.setPen(QPen(QColor(0, 90, 200), 3));
    p.drawLine(26, 50, 26, 66);
    if (doubleActing)
        p.drawLine(70, 50, 70, 66);
    return pm;
}
