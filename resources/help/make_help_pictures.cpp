// Draws the help pictures supplied with the program. Not part of the build:
// run it by hand after changing a drawing, from this folder:
//   g++ -std=c++20 -fPIC make_help_pictures.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/mkhelp
//   QT_QPA_PLATFORM=offscreen /tmp/mkhelp .
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {
// Draws a line with a filled head whose tip is at to. Line and head both take the painter's
// current pen, so set it before the call. The two points must differ, because their distance is a
// divisor here.
void arrow(QPainter &g, QPointF from, QPointF to)
{
    g.drawLine(from, to);
    const QPointF d = to - from;
    const double len = std::hypot(d.x(), d.y());
    // u is the unit vector along the line and n the same vector turned a quarter. From (220,135)
    // to (248,135), u is (1,0) and n is (0,1), so the head's rear corners fall at (239,139.5) and
    // (239,130.5).
    const QPointF u = d / len, n(-u.y(), u.x());
    QPainterPath head;
    head.moveTo(to);
    head.lineTo(to - 9 * u + 4.5 * n);
    head.lineTo(to - 9 * u - 4.5 * n);
    head.closeSubpath();
    g.fillPath(head, g.pen().color());
}

// How the two digital outputs of the positioner follow the events chosen
// for them, with the position limits on the valve travel.
QImage digitalOutputs()
{
    QImage img(720, 480, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the background must be filled before anything is
    // drawn.
    img.fill(Qt::white);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    QFont title(QStringLiteral("Arial"), 16, QFont::Bold);
    QFont text(QStringLiteral("Arial"), 10);
    QFont small(QStringLiteral("Arial"), 9);

    g.setFont(title);
    g.setPen(QColor(20, 50, 110));
    g.drawText(QRect(0, 10, 720, 30), Qt::AlignCenter, QStringLiteral("Digital Outputs"));

    // The positioner with its two output terminals.
    g.setPen(QPen(QColor(40, 40, 40), 2));
    g.setBrush(QColor(225, 232, 245));
    g.drawRoundedRect(QRectF(30, 70, 190, 170), 8, 8);
    g.setFont(text);
    g.drawText(QRectF(30, 80, 190, 20), Qt::AlignCenter, QStringLiteral("Positioner"));
    const char *events[] = {"Not IN SERVICE", "Position Below Limit1", "Position Above Limit2", "Pressure Fail (<min)",
                            "Position Error (inst.)", "Loop Current Fail"};
    g.setFont(small);
    for (int i = 0; i < 6; ++i) {
        // The two position events get the amber of the travel bands further down, which ties each
        // box to its band.
        g.setBrush(i == 1 || i == 2 ? QColor(250, 200, 60) : QColor(255, 255, 255));
        g.drawRect(QRectF(42, 108 + i * 21, 11, 11));
        g.drawText(QPointF(60, 118 + i * 21), QString::fromLatin1(events[i]));
    }
    // OR gate of the ticked events feeding each output.
    for (int k = 0; k < 2; ++k) {
        // The rows start at y 115 and 195. Their centre lines, 135 and 215, both lie within the
        // positioner's height of 70 to 240, so each arrow can leave its right edge at x 220.
        const double y = 115 + k * 80;
        g.setBrush(QColor(255, 240, 200));
        g.drawRoundedRect(QRectF(250, y, 80, 40), 6, 6);
        g.setFont(text);
        g.drawText(QRectF(250, y, 80, 40), Qt::AlignCenter, QStringLiteral("any ticked\nevent"));
        g.setPen(QPen(QColor(40, 40, 40), 2));
        arrow(g, QPointF(220, y + 20), QPointF(248, y + 20));
        g.setBrush(QColor(60, 160, 80));
        g.drawEllipse(QPointF(400, y + 20), 14, 14);
        // The tip stops 2 pixels short of the lamp, whose left edge is at 400 - 14 = 386.
        arrow(g, QPointF(330, y + 20), QPointF(384, y + 20));
        g.setFont(title);
        g.drawText(QPointF(425, y + 27), k == 0 ? QStringLiteral("OUT 1") : QStringLiteral("OUT 2"));
        g.setFont(small);
        g.drawText(QPointF(425, y + 44), QStringLiteral("switches while the event is present"));
    }

    // The valve travel with the two position limits.
    const double x0 = 60, x1 = 660, y = 330;
    g.setPen(QPen(QColor(40, 40, 40), 2));
    g.setFont(text);
    g.drawText(QPointF(x0, y - 40), QStringLiteral("Valve position (%)"));
    // The limits stand at 20 % and 80 % of the travel: 60 + 600 * 0.2 = 180 and 60 + 600 * 0.8 =
    // 540.
    const double l1 = x0 + (x1 - x0) * 0.2, l2 = x0 + (x1 - x0) * 0.8;
    // The translucent bands go down first, so that the axis, ticks and limit lines stay sharp on
    // top of them.
    g.fillRect(QRectF(x0, y - 14, l1 - x0, 28), QColor(250, 200, 60, 150));
    g.fillRect(QRectF(l2, y - 14, x1 - l2, 28), QColor(250, 200, 60, 150));
    g.drawLine(QPointF(x0, y), QPointF(x1, y));
    for (int p = 0; p <= 100; p += 10) {
        const double x = x0 + (x1 - x0) * p / 100.0;
        g.drawLine(QPointF(x, y - 5), QPointF(x, y + 5));
        // Ticks are 60 pixels apart and each label box is 40 wide, centred on its tick, so
        // neighbouring numbers cannot touch.
        g.drawText(QRectF(x - 20, y + 8, 40, 16), Qt::AlignCenter, QString::number(p));
    }
    g.setPen(QPen(QColor(200, 40, 40), 3));
    g.drawLine(QPointF(l1, y - 24), QPointF(l1, y + 24));
    g.drawLine(QPointF(l2, y - 24), QPointF(l2, y + 24));
    g.setFont(small);
    g.drawText(QRectF(l1 - 60, y + 28, 120, 16), Qt::AlignCenter, QStringLiteral("Position Limit 1"));
    g.drawText(QRectF(l2 - 60, y + 28, 120, 16), Qt::AlignCenter, QStringLiteral("Position Limit 2"));
    g.setPen(QColor(40, 40, 40));
    g.drawText(QRectF(x0, y + 50, l1 - x0, 32), Qt::AlignCenter | Qt::TextWordWrap,
               QStringLiteral("Below Limit1"));
    g.drawText(QRectF(l2, y + 50, x1 - l2, 32), Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("Above Limit2"));

    g.setFont(small);
    g.drawText(QRectF(30, 440, 660, 30), Qt::AlignLeft | Qt::TextWordWrap,
               QStringLiteral("Tick the events for each output, set the limits, then press Send. "
                              "Pressure Safety Shut Down acts at once when ticked."));
    return img;
}
} // namespace

int main(int argc, char **argv)
{
    // Drawing text needs Qt's font system, which exists only once the application object does.
    QGuiApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    // The exit code is 1 when the picture cannot be written, for example because the folder does
    // not exist.
    return digitalOutputs().save(out.filePath(QStringLiteral("HelpDigitalOutputs.jpg")), "JPG", 90) ? 0 : 1;
}
