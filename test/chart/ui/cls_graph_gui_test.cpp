// The chart object on a real plot surface: mouse gestures, arrow keys, the
// report binding on a hidden surface, and review pictures.
#include "chart/cls_graph.h"
#include "chart/mouse_state.h"
#include "chart/recording_canvas.h"
#include "chart/ui/graph_controls.h"
#include "chart/ui/plot_surface.h"
#include "common/rtf_writer.h"
#include "common/ui/clipboard_ut.h"
#include "common/vb.h"
#include "test_support.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QKeyEvent>
#include <cmath>

namespace {

// A small graph window: the plot, two caption pictures, cursor labels, the
// measuring tool tips and the status-row boxes, as the graph windows bind
// them. Keys pressed on the plot go to KeyMng as the windows forward them.
class ChartForm : public QWidget {
public:
    ChartForm()
    {
        resize(760, 460);
        plot = new PlotSurface(this);
        plot->setGeometry(40, 10, 700, 400);
        picX = new QWidget(this);
        picX->setGeometry(40, 412, 700, 24);
        picY = new QWidget(this);
        picY->setGeometry(10, 10, 28, 400);
        lbX = new QLabel(this);
        lbX->setGeometry(40, 438, 120, 20);
        lbY = new QLabel(this);
        lbY->setGeometry(170, 438, 120, 20);
        tipX = new QLineEdit(this);
        tipY = new QLineEdit(this);
        tipX->hide();
        tipY->hide();
        for (int i = 0; i < 4; ++i) {
            status[i] = new QLineEdit(this);
            status[i]->setGeometry(44, 0, 60, 18);
            status[i]->setText(QStringLiteral("Trip %1").arg(i + 1));
            status[i]->hide();
        }
        combo = new QComboBox(this);
        combo->setGeometry(300, 436, 120, 22);
        cx = std::make_unique<LogoCaptionControl>(picX);
        cy = std::make_unique<LogoCaptionControl>(picY);
        lx = std::make_unique<LabelControl>(lbX);
        ly = std::make_unique<LabelControl>(lbY);
        tx = std::make_unique<TextBoxControl>(tipX);
        ty = std::make_unique<TextBoxControl>(tipY);
        list = std::make_unique<UnitListControl>(combo);
        for (int i = 0; i < 4; ++i)
            st[i] = std::make_unique<TextBoxControl>(status[i]);
        QObject::connect(plot, &PlotSurface::keyDown, plot, [this](int key, int) { g.KeyMng(key); });
    }
    void bind()
    {
        g.SetPicture(plot);
        g.SetCoordPicture(cx.get(), cy.get(), 0);
        g.SetMUCombo(list.get());
        g.SetCoordLabel(lx.get(), ly.get());
        g.SetToolTipX(tx.get());
        g.SetToolTipY(ty.get());
        for (int i = 0; i < 4; ++i)
            g.SetLabelStatus(st[i].get(), i);
        g.SetMUName(0, QStringLiteral("Position"));
        g.SetMUNameExt(0, QStringLiteral(" Position (%)"));
        g.SetMUScale(0, 0.01);
        g.SetMUForm(0, QStringLiteral("0.0"), QStringLiteral("%"));
    }
    // Mouse events at user coordinates of the plot.
    QPointF at(double x, double y) const { return QPointF(plot->toPixelX(x), plot->toPixelY(y)); }
    void press(Qt::MouseButton b, double x, double y, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QMouseEvent e(QEvent::MouseButtonPress, at(x, y), plot->mapToGlobal(at(x, y)), b, b, m);
        QApplication::sendEvent(plot, &e);
        held = b;
    }
    void move(double x, double y, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QMouseEvent e(QEvent::MouseMove, at(x, y), plot->mapToGlobal(at(x, y)), Qt::NoButton, held, m);
        QApplication::sendEvent(plot, &e);
    }
    void release(Qt::MouseButton b, double x, double y, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QMouseEvent e(QEvent::MouseButtonRelease, at(x, y), plot->mapToGlobal(at(x, y)), b, Qt::NoButton, m);
        held = Qt::NoButton;
        QApplication::sendEvent(plot, &e);
    }
    void dblClick(double x, double y)
    {
        press(Qt::LeftButton, x, y);
        release(Qt::LeftButton, x, y);
        QMouseEvent e(QEvent::MouseButtonDblClick, at(x, y), plot->mapToGlobal(at(x, y)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(plot, &e);
        release(Qt::LeftButton, x, y);
    }
    void key(int qtKey)
    {
        QKeyEvent e(QEvent::KeyPress, qtKey, Qt::NoModifier);
        QApplication::sendEvent(plot, &e);
    }

    clsGraph g;
    PlotSurface *plot;
    QWidget *picX, *picY;
    QLabel *lbX, *lbY;
    QLineEdit *tipX, *tipY, *status[4];
    QComboBox *combo;
    std::unique_ptr<LogoCaptionControl> cx, cy;
    std::unique_ptr<LabelControl> lx, ly;
    std::unique_ptr<TextBoxControl> tx, ty, st[4];
    std::unique_ptr<UnitListControl> list;
    Qt::MouseButtons held = Qt::NoButton;
};

// 30000 samples of a valve following a slow square set-point: curve 1 the
// position, 2 the set-point (with a dead band), 3 a pressure, 4 status bits.
void fill(clsGraph &g, int nSet, int32_t shift)
{
    for (int32_t i = 0; i < 30000; ++i) {
        const int32_t t = i * 16;
        const int32_t sp = ((i / 5000) % 2) ? 7000 : 3000;
        const double phase = std::fmod(double(i % 5000), 5000.0);
        const int32_t pos = int32_t(sp + (((i / 5000) % 2) ? -4000 : 4000) * std::exp(-phase / 300.0)) + shift;
        const int32_t press = 2000 + int32_t(1500 * std::sin(i / 900.0));
        const int32_t status = ((i / 3000) % 3 == 0 ? 1 : 0) | ((i / 7000) % 2 ? 2 : 0);
        g.AddPoint({t, pos, sp, press, status}, nSet);
    }
}

void setUpCurves(clsGraph &g)
{
    g.MaxPunti(30000);
    g.SetNumCurve(4);
    g.SetCurveName(1, QStringLiteral("Position"));
    g.SetCurveColor(1, RGB(0, 0, 200));
    g.SetCurveColor(2, RGB(200, 0, 0));
    g.SetCurveColor(3, RGB(0, 140, 0));
    g.SetCurveScale(1, 1);
    g.SetCurveScale(2, 1);
    g.SetCurveScale(3, 1);
    for (int n = 1; n <= 4; ++n)
        g.SetCurveEnabled(n, true);
    g.SetCurveType(4, 3, 0, 0);
    g.SetCurveDeadBand(2, 300);
    g.SetCurveVisibleMask(3);
}

// A plot surface that notes where every text is printed and where every
// horizontal line is drawn.
class NotingSurface : public PlotSurface {
public:
    std::vector<std::pair<double, QString>> printed; // Y, text
    std::vector<double> rows;                        // Y of horizontal lines
protected:
    void drawText(double x, double y, const QString &text) override
    {
        printed.emplace_back(y, text);
        PlotSurface::drawText(x, y, text);
    }
    void drawLine(double x1, double y1, double x2, double y2, uint32_t color) override
    {
        if (y1 == y2)
            rows.push_back(y1);
        PlotSurface::drawLine(x1, y1, x2, y2, color);
    }
};

class ChartGuiTest : public NmqzTest {
protected:
    void SetUp() override
    {
        NmqzTest::SetUp();
        gMouseX = gMouseY = gMouseUpX = gMouseUpY = 0;
        gMouseUp = false;
        f.show();
        f.bind();
        setUpCurves(f.g);
        f.g.EnableInterface();
        f.plot->ScaleLeft(0);
        f.plot->ScaleTop(10500);
        f.plot->ScaleWidth(35000);
        f.plot->ScaleHeight(-11000);
        f.g.RefreshView();
    }
    ChartForm f;
};

} // namespace

TEST_F(ChartGuiTest, ZoomDragShowsTheWindowAfterTheRelease)
{
    const QImage before = f.plot->image();
    f.press(Qt::LeftButton, 7000, 8000);
    f.move(12000, 7000);
    const QImage bandA = f.plot->image();
    EXPECT_NE(bandA, before); // the rubber band
    f.move(21000, 6000);
    EXPECT_NE(f.plot->image(), bandA);
    // Moving back leaves no trace of the larger band.
    f.move(12000, 7000);
    EXPECT_EQ(f.plot->image(), bandA);
    f.move(21000, 6000);
    f.release(Qt::LeftButton, 21000, 6000);
    EXPECT_NEAR(f.plot->ScaleLeft(), 7000, 60);
    EXPECT_NEAR(f.plot->ScaleWidth(), 14000, 120);
    EXPECT_NEAR(f.plot->ScaleTop(), 8000, 30);
    EXPECT_NEAR(f.plot->ScaleHeight(), -2000, 60);
    EXPECT_FALSE(f.g.BtnDown());
}

TEST_F(ChartGuiTest, MeasuringDragShowsToolTips)
{
    f.press(Qt::RightButton, 5000, 2000);
    f.move(9000, 6000);
    EXPECT_TRUE(f.tipX->isVisible());
    EXPECT_TRUE(f.tipY->isVisible());
    EXPECT_EQ(f.tipX->text(), f.g.DeltaXText(0));
    EXPECT_EQ(f.tipY->text(), f.g.DeltaYText(0));
    EXPECT_TRUE(f.tipY->text().endsWith(u'%'));
    // The whole text fits in the tip, measured in its own font.
    EXPECT_GE(f.tipX->width(), QFontMetrics(f.tipX->font()).horizontalAdvance(f.tipX->text()));
    // Both tips stay inside the plot.
    EXPECT_GE(f.tipX->x(), f.plot->x());
    EXPECT_LE(f.tipX->x() + f.tipX->width(), f.plot->x() + f.plot->width());
    f.grab().save(picturePath(QStringLiteral("chart_measuring.png")));
    f.release(Qt::RightButton, 9000, 6000);
    EXPECT_FALSE(f.tipX->isVisible());
    EXPECT_FALSE(f.tipY->isVisible());
    EXPECT_EQ(f.lbX->text(), f.g.TxtX());
}

TEST_F(ChartGuiTest, ShiftRightDragMovesTheComparisonSet)
{
    // 50 units a pixel: 1000 and 3500 lie on pixel columns.
    f.plot->ScaleWidth(35000);
    f.press(Qt::RightButton, 1000, 5000, Qt::ShiftModifier);
    f.move(3500, 5000, Qt::ShiftModifier);
    f.release(Qt::RightButton, 3500, 5000, Qt::ShiftModifier);
    EXPECT_EQ(f.g.CurveSet(1)->TimeOffset(), 2500);
    EXPECT_EQ(f.g.CurveSet(0)->TimeOffset(), 0);
}

TEST_F(ChartGuiTest, MiddleDragPans)
{
    f.press(Qt::MiddleButton, 10000, 5000);
    f.move(15000, 4000);
    EXPECT_NEAR(f.plot->ScaleLeft(), -5000, 60);
    EXPECT_NEAR(f.plot->ScaleTop(), 11500, 30);
    // The cursor stays where it is: the grabbed point is under it.
    f.move(10000, 5000);
    EXPECT_NEAR(f.plot->ScaleLeft(), -5000, 60);
    f.release(Qt::MiddleButton, 10000, 5000);
    EXPECT_NEAR(f.plot->ScaleLeft(), -5000, 60);
}

TEST_F(ChartGuiTest, DoubleClickTogglesTheMarker)
{
    f.move(17500, 5000);
    f.dblClick(17500, 5000);
    EXPECT_TRUE(f.g.CurveSet(0)->Marker(0).Visible);
    EXPECT_NEAR(f.g.CurveSet(0)->Marker(0).X, 17500, 60);
    // The marker is a black line over the full plot height.
    const QImage img = f.plot->image();
    const int col = int(std::lround(f.plot->toPixelX(f.g.CurveSet(0)->Marker(0).X)));
    const int row = int(std::lround(f.plot->toPixelY(5000)));
    EXPECT_EQ(QColor(img.pixel(col, row)), QColor(Qt::black));
    f.dblClick(17500, 5000);
    EXPECT_FALSE(f.g.CurveSet(0)->Marker(0).Visible);
}

TEST_F(ChartGuiTest, ArrowKeysMoveTheView)
{
    const double step = f.plot->TextWidth(QStringLiteral("00000"));
    f.key(Qt::Key_Right);
    EXPECT_DOUBLE_EQ(f.plot->ScaleLeft(), step);
    f.key(Qt::Key_Left);
    f.key(Qt::Key_Left);
    EXPECT_DOUBLE_EQ(f.plot->ScaleLeft(), -step);
    const double top = f.plot->ScaleTop();
    f.key(Qt::Key_Down);
    // Three text lines down, but the bottom edge no lower than a tenth of
    // the view height below 0.
    EXPECT_DOUBLE_EQ(f.plot->ScaleTop(), std::max(top + 3 * f.plot->TextHeight(QStringLiteral("0")), 9900.0));
}

TEST_F(ChartGuiTest, LosingTheMouseMidDragUnblocksDrawing)
{
    f.press(Qt::LeftButton, 7000, 8000);
    f.move(12000, 7000);
    EXPECT_TRUE(f.g.BtnDown());
    f.hide();
    EXPECT_FALSE(f.g.BtnDown());
}

TEST_F(ChartGuiTest, ReportPictureOnAHiddenSurface)
{
    fill(f.g, 0, 0);
    f.g.StopGraf();
    f.g.ZoomAll();
    const double l = f.plot->ScaleLeft(), t = f.plot->ScaleTop(), w = f.plot->ScaleWidth(),
                 h = f.plot->ScaleHeight();

    PlotSurface report;
    report.resize(600, 350);
    ASSERT_FALSE(report.isVisible());
    f.g.SetPicture(&report);
    f.g.ZoomAll(30000);
    f.g.Cornice(0);
    const QImage img = report.image();
    ASSERT_EQ(img.size(), QSize(600, 350));
    EXPECT_EQ(QColor(img.pixel(0, 0)), QColor(Qt::black));      // the frame
    EXPECT_EQ(QColor(img.pixel(599, 349)), QColor(Qt::black));
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(img.save(&buf, "PNG"));
    RtfWriter rtf;
    EXPECT_TRUE(rtf.picturePng(png));
    EXPECT_TRUE(rtf.rtf().contains(QStringLiteral("\\pngblip")));
    img.save(picturePath(QStringLiteral("chart_report.png")));
    // Samples drawn while the report holds the chart.
    for (int32_t i = 0; i < 500; ++i)
        f.g.AddPoint({480000 + i * 16, 9500, 9500, 9500, 0});
    f.g.DisegnaCurve();

    // Back to the window's plot: its view is unchanged and it draws again.
    f.g.SetPicture(f.plot);
    EXPECT_EQ(report.eventSink(), nullptr);
    EXPECT_EQ(f.plot->eventSink(), &f.g);
    EXPECT_DOUBLE_EQ(f.plot->ScaleLeft(), l);
    EXPECT_DOUBLE_EQ(f.plot->ScaleTop(), t);
    EXPECT_DOUBLE_EQ(f.plot->ScaleWidth(), w);
    EXPECT_DOUBLE_EQ(f.plot->ScaleHeight(), h);
    // They are not lost on the plot: its next pass draws everything.
    f.g.DisegnaCurve();
    const QImage next = f.plot->image();
    f.g.RefreshView();
    EXPECT_EQ(next, f.plot->image());
}

TEST_F(ChartGuiTest, ReviewPicture)
{
    f.g.SetDxMUName(0, QStringLiteral("Pressure"));
    f.g.SetDxMUScale(0, 0.1);
    f.g.SetDxMUForm(0, QStringLiteral("0"), QStringLiteral("mbar"));
    f.g.MUDxEnabled(true);
    f.g.SetSxUm(0);
    f.g.SetCurveHor(0, 9000, QStringLiteral("High limit"));
    f.g.SetCurveHorEn(0, true);
    f.g.SetCurveHor(1, 1000, QStringLiteral("Low limit"), false);
    f.g.SetCurveHorEn(1, true);
    f.g.SetCurveVer(0, 240000, QStringLiteral("Test end"));
    f.g.SetCurveVerEn(0, true);
    fill(f.g, 0, 0);
    f.g.CopyCurveSet(1, 0);
    f.g.SetCurveVisibleMask(3, 1);
    fill(f.g, 1, -600);
    f.g.StopGraf();
    f.g.ZoomAll();
    EXPECT_TRUE(f.status[0]->isVisible());
    EXPECT_TRUE(f.status[1]->isVisible());
    f.plot->image().save(picturePath(QStringLiteral("chart_review_plot.png")));
    f.grab().save(picturePath(QStringLiteral("chart_review_window.png")));
    // Curves drawn in their colours over the grid.
    const QImage img = f.plot->image();
    int blue = 0;
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            blue += QColor(img.pixel(x, y)) == QColor(0, 0, 200);
    EXPECT_GT(blue, 500);
}

TEST_F(ChartGuiTest, UnitListPicksTheUnitAndCaptionsTheAxis)
{
    f.g.SetMUName(1, QStringLiteral("Pressure"));
    f.g.SetMUScale(1, 0.1);
    f.g.SetMUForm(1, QStringLiteral("0"), QStringLiteral("mbar"));
    ASSERT_EQ(f.combo->count(), 2);
    EXPECT_EQ(f.combo->itemText(0), "Position");
    EXPECT_EQ(f.combo->currentIndex(), -1); // filling the list chooses nothing
    EXPECT_EQ(f.g.IdxL(), 0);
    f.combo->setCurrentIndex(1);
    EXPECT_EQ(f.g.IdxL(), 1);
    EXPECT_EQ(f.cy->lastCaption(), "Pressure");
    EXPECT_FALSE(cLogo::surfaceImage(f.picY).isNull());
    f.combo->setCurrentIndex(-1); // no selection: the unit stays
    EXPECT_EQ(f.g.IdxL(), 1);
    f.move(1000, 5000);
    EXPECT_EQ(f.lbY->text(), "500mbar");
}

TEST_F(ChartGuiTest, CtrlRightReleaseCopiesTheWindow)
{
    EXPECT_EQ(gChartCopyWindowHook, &CopyActiveWindowToClipboard);
    f.press(Qt::RightButton, 1000, 5000, Qt::ControlModifier);
    f.release(Qt::RightButton, 3500, 5000, Qt::ControlModifier);
    EXPECT_EQ(f.g.CurveSet(1)->TimeOffset(), 2500);
    EXPECT_FALSE(f.g.BtnDown());
}

TEST_F(ChartGuiTest, GridRowsLeftOutOfALowViewTouchNoPixel)
{
    // Views 150 and 60 units high put a thousand grid rows (0.01 steps) on
    // the range; the grid draws those near the view. Each row it leaves out
    // (no line), drawn as the grid draws a row (line, left and right value)
    // on a blank picture of the same scale, leaves the picture blank: the
    // grid's pixels are those of every row drawn.
    struct Case {
        double top, height;
    } cases[] = {{100, -150}, {5075, -150}, {10050, -150}, {3030, -60}};
    for (const Case &c : cases) {
        NotingSurface a, blank;
        for (PlotSurface *s : {static_cast<PlotSurface *>(&a), static_cast<PlotSurface *>(&blank)}) {
            s->resize(700, 400);
            s->ScaleLeft(-500);
            s->ScaleTop(c.top);
            s->ScaleWidth(30000);
            s->ScaleHeight(c.height);
        }
        clsGraph g;
        g.SetPicture(&a);
        g.SetMUScale(0, 0.01);
        g.SetMUForm(0, QStringLiteral("0.00"), QStringLiteral("%"));
        g.SetDxMUScale(0, 0.1);
        g.SetDxMUForm(0, QStringLiteral("0"), QStringLiteral("mbar"));
        g.MUDxEnabled(true);
        g.RefreshView();
        EXPECT_LT(a.printed.size(), 80u) << c.top;

        blank.Cls();
        const double h = -blank.TextHeight(QStringLiteral("1"));
        const double right = blank.ScaleLeft() + blank.ScaleWidth();
        int leftOut = 0;
        for (float y = 0; y <= 10; y = float(y + 0.01f)) {
            const double v = double(1000 * y);
            const QString value = Format(v * 0.01, QStringLiteral("0.00")) + u'%';
            const bool drawn = std::find(a.rows.begin(), a.rows.end(), v) != a.rows.end();
            if (drawn)
                continue;
            ++leftOut;
            blank.DrawStyle(0);
            blank.Line(-500, v, right, v, RGB(220, 220, 220));
            blank.CurrentX(blank.ScaleLeft() + blank.TextWidth(QStringLiteral(" ")));
            blank.CurrentY(v + h);
            blank.Print(value);
            const QString r = Format(v * 0.1, QStringLiteral("0")) + QStringLiteral("mbar ");
            blank.CurrentX(right - blank.TextWidth(r));
            blank.CurrentY(v + h);
            blank.Print(r);
        }
        EXPECT_GT(leftOut, 900) << c.top;
        const QImage img = blank.image();
        int touched = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                touched += (img.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu;
        EXPECT_EQ(touched, 0) << c.top;
    }
}

namespace {

// The pixel rectangle of each text a grid printed on a recording canvas,
// worked out from the canvas's scale and the recorded print position.
struct PrintedText {
    QString text;
    QRectF rect;
};
std::vector<PrintedText> printedTexts(const RecordingCanvas &c, const std::function<double(const QString &)> &widthOf,
                                      double lineHeight)
{
    std::vector<PrintedText> out;
    for (const PlotOp &op : c.opsOf(PlotOp::Print)) {
        if (op.text.isEmpty())
            continue;
        const double x = (op.x1 - c.ScaleLeft()) * c.pixelWidth() / c.ScaleWidth();
        const double y = (op.y1 - c.ScaleTop()) * c.pixelHeight() / c.ScaleHeight();
        // A trailing blank paints nothing.
        QString shown = op.text;
        while (shown.endsWith(u' '))
            shown.chop(1);
        out.push_back({op.text, QRectF(x, y, widthOf(shown), lineHeight)});
    }
    return out;
}

} // namespace

// A report picture is 600 x 350 pixels with a one-pixel frame. Whatever the
// view (a step zoomed in, the whole run, a view whose edge falls on a grid
// line), every value and label the grid prints lies inside the frame and
// clear of every other: none is cut, none is printed over another.
TEST(ReportPictureLabels, StayInsideTheFrameAndApart)
{
    // The picture's own font, one width per character, on a canvas that
    // records where each text goes.
    PlotSurface surface;
    surface.resize(600, 350);
    RecordingCanvas c(600, 350);
    const QString chars = QStringLiteral("0123456789.,-+:% abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    for (QChar ch : chars)
        c.setCharWidth(ch, surface.TextWidth(QString(ch)));
    const double lineHeight = surface.TextHeight(QStringLiteral("0"));
    c.setLineHeight(lineHeight);
    auto widthOf = [&](const QString &t) {
        double w = 0;
        for (QChar ch : t)
            w += surface.TextWidth(QString(ch));
        return w;
    };

    clsGraph g;
    g.SetPicture(&c);
    g.SetLabelsInsideFrame(true);
    g.SetMUScale(0, 0.01);
    g.SetMUForm(0, QStringLiteral("0.00"), QStringLiteral("%"));
    g.SetDxMUScale(0, 0.001);
    g.SetDxMUForm(0, QStringLiteral("0.00"), QStringLiteral("bar"));
    g.MUDxEnabled(true);
    g.SetCurveHor(0, 5000, QStringLiteral("Cutoff"), true);
    g.SetCurveHorEn(0, true);

    const struct {
        const char *name;
        double left, top, width, height;
        bool verticalLimitNearRight;
    } views[] = {
        {"a step up, zoomed", 4200, 6500, 8400, -4600, false},
        {"a step down, zoomed", 16200, 6100, 8400, -3600, false},
        {"the whole run from -2 s", -2300, 10200, 32000, -10400, false},
        {"grid lines on both edges", 0, 10500, 6500, -11000, true},
        {"a low view", 4000, 2050, 5000, -150, false},
    };
    for (const auto &v : views) {
        SCOPED_TRACE(v.name);
        g.SetCurveVer(0, float(v.left + 0.99 * v.width), QStringLiteral("Quick exit"));
        g.SetCurveVerEn(0, v.verticalLimitNearRight);
        c.ScaleLeft(v.left);
        c.ScaleTop(v.top);
        c.ScaleWidth(v.width);
        c.ScaleHeight(v.height);
        // Twice: the second grid comes after the limit-line labels.
        g.RefreshView();
        g.RefreshView();
        const std::vector<PrintedText> texts = printedTexts(c, widthOf, lineHeight);
        int xValues = 0, leftValues = 0;
        for (const PrintedText &t : texts) {
            EXPECT_GE(t.rect.left(), 1.0 - 1e-6) << t.text.toStdString();
            EXPECT_GE(t.rect.top(), 1.0 - 1e-6) << t.text.toStdString();
            EXPECT_LE(t.rect.right(), 599.0 + 1e-6) << t.text.toStdString();
            EXPECT_LE(t.rect.bottom(), 349.0 + 1e-6) << t.text.toStdString();
            xValues += t.text.endsWith(u'%') || t.text.endsWith(QStringLiteral("bar ")) ? 0 : 1;
            leftValues += t.text.endsWith(u'%') ? 1 : 0;
        }
        for (size_t i = 0; i < texts.size(); ++i)
            for (size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE(texts[i].rect.intersects(texts[j].rect))
                    << texts[i].text.toStdString() << " over " << texts[j].text.toStdString();
        // Thinned, not emptied.
        EXPECT_GE(xValues, 3);
        EXPECT_GE(leftValues, 1);
        // Axis values are printed transparent, also after a limit line's
        // label hid the grid behind it.
        for (const PlotOp &op : c.opsOf(PlotOp::Print))
            if (op.text != QStringLiteral("Cutoff")) {
                EXPECT_TRUE(op.transparent) << op.text.toStdString();
            }
    }
}

// A change made in several steps under a redraw hold draws nothing until the
// hold ends, then the chart once: the same pixels as drawing after every
// step, with the grid printed once instead of once a step.
TEST(ChartRedrawHold, DrawsOnceWhenTheHoldEndsWithTheSamePixels)
{
    NotingSurface stepwise, held;
    clsGraph a, b;
    for (auto [s, g] : {std::pair{&stepwise, &a}, std::pair{&held, &b}}) {
        s->resize(700, 400);
        s->ScaleLeft(0);
        s->ScaleTop(10500);
        s->ScaleWidth(35000);
        s->ScaleHeight(-11000);
        g->SetPicture(s);
        g->SetMUScale(0, 0.01);
        g->SetMUForm(0, QStringLiteral("0.00"), QStringLiteral("%"));
        setUpCurves(*g);
        fill(*g, 0, 0);
        g->RefreshView();
        s->printed.clear();
    }
    const auto steps = [](clsGraph &g) {
        g.RefreshView();
        g.ZoomAll(19000);
        g.RefreshView();
    };
    steps(a);
    const QImage before = held.image();
    {
        const clsGraph::RedrawHold outer(b);
        const clsGraph::RedrawHold inner(b);
        steps(b);
        EXPECT_TRUE(held.printed.empty()) << "drawn while held";
        EXPECT_EQ(held.image(), before) << "drawn while held";
    }
    EXPECT_EQ(held.image(), stepwise.image());
    EXPECT_FALSE(held.printed.empty());
    EXPECT_LT(held.printed.size() * 2, stepwise.printed.size()) << "the grid's values printed once, not once a step";
}

// A few samples added to a shown chart repaint the columns they touch, not
// the whole picture after every block; what they drew is inside the repaint.
TEST_F(ChartGuiTest, NewSamplesRepaintOnlyTheColumnsTheyTouch)
{
    struct PaintRects : QObject {
        QRegion painted;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent *>(e)->region();
            return false;
        }
    } rects;
    for (int i = 0; i < 20; ++i)
        f.g.AddPoint({10000 + 16 * i, 5000, 5000, 2000, 0});
    f.g.DisegnaCurve();
    QApplication::processEvents();
    const QImage before = f.plot->image();
    f.plot->installEventFilter(&rects);
    for (int i = 20; i < 23; ++i)
        f.g.AddPoint({10000 + 16 * i, 5000 + 300 * (i - 19), 5000, 2000, 0});
    f.g.DisegnaCurve();
    const QImage after = f.plot->image();
    QApplication::processEvents();
    f.plot->removeEventFilter(&rects);
    ASSERT_FALSE(rects.painted.isEmpty()) << "the new samples were never shown";
    EXPECT_LT(rects.painted.boundingRect().width(), f.plot->width() / 4) << "the whole picture painted again";
    int changed = 0, outside = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (after.pixel(x, y) != before.pixel(x, y)) {
                ++changed;
                outside += !rects.painted.contains(QPoint(x, y));
            }
    EXPECT_GT(changed, 0);
    EXPECT_EQ(outside, 0) << "pixels changed outside the repainted area";
}
