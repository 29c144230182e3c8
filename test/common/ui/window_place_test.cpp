// Windows are placed by their frame on the available screen area.
#include "common/ui/window_place.h"
#include "common/ui/forms.h"
#include "common/ui/frm_nm_log.h"
#include "mainwin/ui/frm_main.h"
#include "test_support.h"
#include "valvetests/ui/frm_step_gen.h"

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

// A window opens where it was last, for the whole run: also a window made
// anew and a dialog; the first time centred on the main window; always with
// its whole frame on the available area.
TEST_F(NmqzTest, AWindowOpensWhereItWasLast)
{
    const QRect area(0, 0, 1600, 900);
    setAvailableAreaForTest(area);
    frmMain &main = form<frmMain>();
    main.resize(800, 500);
    placeWindow(main, QPoint(100, 50));
    main.show();
    QCoreApplication::processEvents();
    auto frameOf = [](const QWidget &w) { return w.geometry().marginsAdded(windowFrameMargins(w)); };
    auto centreOf = [&](const QWidget &w) { return frameOf(w).center(); };

    // The log window: centred on the main window, then moved by the user.
    FrmNMLog &log = form<FrmNMLog>();
    log.show();
    QCoreApplication::processEvents();
    EXPECT_LE((centreOf(log) - centreOf(main)).manhattanLength(), 2);
    log.move(area.right() - log.width() - 20, 300);
    const QRect moved = frameOf(log);
    log.hide();
    unloadForm<FrmNMLog>();
    FrmNMLog &again = form<FrmNMLog>();
    again.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(frameOf(again), moved) << "made anew";
    again.hide();

    // The step generator, a dialog: centred on the main window the first
    // time, then where it was, also after the main window moved.
    FrmStepGen &gen = form<FrmStepGen>();
    gen.show();
    QCoreApplication::processEvents();
    EXPECT_LE((centreOf(gen) - centreOf(main)).manhattanLength(), 2);
    const QRect genFrame = frameOf(gen);
    gen.hide();
    placeWindow(main, QPoint(500, 300));
    gen.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(frameOf(gen), genFrame);
    gen.hide();

    // A place off the screen now (a smaller screen): whole on the area.
    setAvailableAreaForTest(QRect(0, 0, 900, 600));
    again.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(QRect(0, 0, 900, 600).contains(frameOf(again)));
    again.hide();
    setAvailableAreaForTest(QRect());
}
