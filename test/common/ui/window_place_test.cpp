// Windows are placed by their frame on the available screen area.
#include "common/ui/window_place.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>

TEST(WindowPlace, FrameIsMovedInsideTheArea)
{
    const QRect area(0, 30, 1000, 700); // a panel above
    struct Case {
        const char *name;
        QPoint wanted;
        QSize frame;
        QPoint expect;
    } cases[] = {
        {"inside stays", {100, 100}, {300, 200}, {100, 100}},
        {"title bar above the area", {100, 0}, {300, 200}, {100, 30}},
        {"past the right and bottom edges", {900, 650}, {300, 200}, {700, 530}},
        {"left of the area", {-50, 100}, {300, 200}, {0, 100}},
        {"taller than the area keeps its top", {100, 400}, {300, 900}, {100, 30}},
        {"exactly the area", {0, 30}, {1000, 700}, {0, 30}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(frameTopLeftInArea(c.wanted, c.frame, area), c.expect) << c.name;
}

// A window not shown yet, asked to go partly off the screen, lands with
// its whole frame (title bar included) on the available area; one larger
// than the area is made to fit.
TEST_F(NmqzTest, WindowsAreKeptOnTheAvailableArea)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (QSize size : {QSize(300, 200), QSize(area.width() + 100, area.height() + 100)}) {
        for (QPoint wanted : {QPoint(area.left() - 40, area.top() - 40), QPoint(area.right() - 10, area.bottom() - 10)}) {
            QDialog w;
            w.resize(size);
            placeWindow(w, wanted);
            const QRect frame = w.geometry().marginsAdded(windowFrameMargins(w));
            EXPECT_TRUE(area.contains(frame)) << size.width() << " " << wanted.x() << ": " << frame.x() << ","
                                              << frame.y() << " " << frame.width() << "x" << frame.height();
            w.show();
            QCoreApplication::processEvents(); // placed again by its real frame
            EXPECT_TRUE(area.contains(w.frameGeometry())) << "shown";
            placeWindow(w, wanted);
            EXPECT_TRUE(area.contains(w.frameGeometry())) << "shown and placed";
        }
    }
}
