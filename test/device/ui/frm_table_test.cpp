// The characterization curve editor: with the main window against the
// simulated positioner (edit, poll, send, download, loop input), and alone
// for the plot pictures, the files, the set marks and the gauge wizard.
#include "chart/ui/plot_surface.h"
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "device/curve_editor.h"
#include "device/ui/frm_table.h"
#include "link/ui/decode_response.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/startup_fixture.h"
#include "mainwin/ui/ui_state.h"
#include "params/option_texts.h"
#include "params/par_table.h"
#include "params/password_level.h"
#include "params/ui/frm_send_par.h"
#include "params/ui/params_ui.h"
#include "params/ui/value_stores.h"
#include "sim/sim_calibration.h"
#include "sim/sim_curve.h"
#include "test_support.h"

#include <QApplication>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QLocale>
#include <QTimer>

namespace {

// Types a text into Y field i as a user does: focus in, the text, Enter.
void typeY(FrmTable &t, int i, const QString &text)
{
    QFocusEvent in(QEvent::FocusIn);
    QCoreApplication::sendEvent(t.TY(i), &in);
    t.TY(i)->setText(text);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(t.TY(i), &enter);
}

// Drags point i to y with the left button, through the plot's signals.
void drag(FrmTable &t, int i, double y)
{
    const curve::CurvePoints p = t.points();
    emit t.PicCrv->mouseDown(1, 0, p.x(i), p.y(i));
    emit t.PicCrv->mouseMove(1, 0, p.x(i), (p.y(i) + y) / 2);
    emit t.PicCrv->mouseMove(1, 0, p.x(i), y);
    emit t.PicCrv->mouseUp(1, 0, p.x(i), y);
}

QString fmt2(double v) { return Format(v, QStringLiteral("0.00")); }

class CurveOnline : public StartupFixture {
protected:
    frmMain &start()
    {
        QLocale::setDefault(QLocale::c());
        device->setByte(47, 3);    // user curve
        device->setServiceMode(1); // not In Service: the curve may be edited
        linkSteps = {confirm(1)};
        EXPECT_TRUE(Main());
        frmMain &m = form<frmMain>();
        m.TimerRefresh->stop();
        gPasswordLevel = 1;
        SetStatoInterfaccia(GetCmbCfgParamValue(18), 1);
        return m;
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        StartupFixture::TearDown();
    }
};

TEST_F(CurveOnline, EditsSurvivePollingAndSendWritesEveryPointOnce)
{
    ScriptedMsgBox boxes;
    frmMain &m = start();
    ASSERT_EQ(GetCmbCfgParamValue(26), 3);
    m.CmdTranFuncCurve_Click();
    QCoreApplication::processEvents(); // the window's activation
    FrmTable &t = form<FrmTable>();
    ASSERT_TRUE(t.isVisible());
    EXPECT_EQ(t.TipoCurva, 3);
    EXPECT_TRUE(t.MfyPoint);
    EXPECT_EQ(t.TY(2)->text(), QStringLiteral("6.67")); // the simulator's linear user curve
    EXPECT_FALSE(t.TY(5)->isReadOnly());

    drag(t, 5, 30);
    EXPECT_EQ(t.TY(5)->text(), QStringLiteral("30.00"));
    EXPECT_EQ(t.LbY->text(), QStringLiteral("Y30.00"));
    typeY(t, 9, QStringLiteral("55,5"));
    EXPECT_EQ(t.TY(9)->text(), QStringLiteral("55.50"));
    EXPECT_TRUE(t.PuntoImpostato[9]);
    typeY(t, 2, QStringLiteral("4.56"));
    EXPECT_TRUE(t.PuntoImpostato[2]);

    // Three refresh passes: the points and marks the user works on stay.
    for (int k = 0; k < 3; ++k)
        m.RefreshStdVariabili();
    // The main window's 0-100 % picture update reaches the editor: the axis
    // labels follow the split range, the edits stay.
    m.TCfg_Param(33)->setText(QStringLiteral("50"));
    m.SistemaInterfaccia0_100Position();
    EXPECT_FLOAT_EQ(t.AsseXSinistra, m.maInversion() ? 20.0f : 12.0f);
    EXPECT_EQ(t.TY(5)->text(), QStringLiteral("30.00"));
    EXPECT_EQ(t.TY(9)->text(), QStringLiteral("55.50"));
    EXPECT_EQ(t.TY(2)->text(), QStringLiteral("4.56"));
    EXPECT_TRUE(t.PuntoImpostato[9]);
    EXPECT_TRUE(t.PuntoImpostato[2]);

    device->requests.clear();
    t.CmdInvia->click();
    EXPECT_EQ(t.LbDialog->text(), QStringLiteral("Sending completed successfully"));
    EXPECT_FALSE(gAttInviaTabella);
    int writes = 0;
    for (const auto &r : device->requests)
        writes += r.command == 130;
    EXPECT_EQ(writes, 16);
    EXPECT_EQ(device->longValue(23 + 1), 456); // "4.56"
    EXPECT_EQ(device->longValue(23 + 4), 3000);
    EXPECT_EQ(device->longValue(23 + 8), 5550);
    for (int i = 1; i <= 16; ++i)
        EXPECT_EQ(device->longValue(23 + i - 1), std::lround(t.TY(i)->text().toDouble() * 100)) << i;
    EXPECT_TRUE(boxes.calls().empty());

    // A new download brings the sent curve back.
    ClearUserCurve();
    m.MnuDownload_Click();
    t.FormActivate();
    EXPECT_EQ(t.TY(2)->text(), QStringLiteral("4.56"));
    EXPECT_EQ(t.TY(5)->text(), QStringLiteral("30.00"));
    EXPECT_EQ(t.TY(9)->text(), QStringLiteral("55.50"));

    // A write failing on point 5: points 1..4 are written, the rest not.
    for (int i = 1; i <= 16; ++i)
        device->setLong(23 + i - 1, 0);
    // Point 5 (device code 27) gets no answer, whatever the tries.
    device->injectFault({sim::SimFault::NoAnswer, 0, 130, -1, 27});
    boxes.clear();
    t.CmdInvia->click();
    EXPECT_TRUE(t.LbDialog->text().startsWith(QStringLiteral("Sending failed: points 1 to 4 of this table sent, "
                                                             "point 5 not confirmed")));
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(device->longValue(23 + i - 1), std::lround(t.TY(i)->text().toDouble() * 100)) << i;
    // (the simulator applies a write before it loses the answer, so point 5
    // itself may have arrived)
    for (int i = 6; i <= 16; ++i)
        EXPECT_EQ(device->longValue(23 + i - 1), 0) << i;
    EXPECT_FALSE(gAttInviaTabella);
    device->clearFaults();
}

// A table loaded from a file and not sent is marked, the stale "Sending
// completed successfully" goes, and Close asks. A send whose line is cut
// at point 8 says what the device now holds (read back: points 1 to 7 new,
// 8 to 16 as before, nothing stored), and the mark stays until a send
// goes through.
TEST_F(CurveOnline, SendCutMidWaySaysWhatTheDeviceHoldsAndUnsentTablesAreMarked)
{
    ScriptedMsgBox boxes;
    start();
    form<frmMain>().CmdTranFuncCurve_Click();
    QCoreApplication::processEvents();
    FrmTable &t = form<FrmTable>();
    auto *mark = t.findChild<QLabel *>(QStringLiteral("LbNonInviata"));
    ASSERT_NE(mark, nullptr);
    t.CmdInvia->click();
    ASSERT_EQ(t.LbDialog->text(), QStringLiteral("Sending completed successfully"));
    EXPECT_TRUE(mark->isHidden());

    std::array<float, 17> y{};
    for (int i = 1; i <= 16; ++i)
        y[size_t(i)] = float(i * i) * 100.0f / 256.0f;
    const QString path = tempPath(QStringLiteral("square.tbl"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(curve::curveTableBytes(curve::linearPoints(y)));
    f.close();
    t.CaricaCurvaHV(path);
    EXPECT_FALSE(mark->isHidden());
    EXPECT_NE(t.LbDialog->text(), QStringLiteral("Sending completed successfully"));

    // Close asks; No keeps the window.
    boxes.answer(vbNo);
    t.CmdEsc->click();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text,
              QStringLiteral("The table shown has not been sent to the device.\r\nClose the window all the same?"));
    EXPECT_TRUE(t.isVisible());

    // The line is cut while point 8 is written: none of its tries arrives.
    const sim::SimDevice::ParamStore before = device->paramStore();
    device->injectFault({sim::SimFault::Unheard, 0, 130, 5, 23 + 7});
    boxes.clear();
    t.CmdInvia->click();
    EXPECT_EQ(t.LbDialog->text(),
              QStringLiteral("Sending failed: points 1 to 7 of this table sent, point 8 not confirmed, points 9 to 16 "
                             "as before in the device; the stored configuration was not changed"));
    for (int i = 1; i <= 16; ++i)
        EXPECT_EQ(device->longValue(23 + i - 1).value_or(-1),
                  i <= 7 ? std::lround(t.TY(i)->text().toDouble() * 100) : before.at(23 + i - 1).integer)
            << "point " << i;
    EXPECT_FALSE(device->calibration->userCopy.has_value());
    EXPECT_FALSE(mark->isHidden());

    // The whole table sent: the mark goes and Close no longer asks.
    t.CmdInvia->click();
    EXPECT_EQ(t.LbDialog->text(), QStringLiteral("Sending completed successfully"));
    EXPECT_TRUE(mark->isHidden());
    boxes.clear();
    t.CmdEsc->click();
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_FALSE(t.isVisible());

    // An edit marks the table as well; Yes closes all the same.
    form<frmMain>().CmdTranFuncCurve_Click();
    QCoreApplication::processEvents();
    drag(t, 5, 30);
    EXPECT_FALSE(mark->isHidden());
    boxes.answer(vbYes);
    t.CmdEsc->click();
    EXPECT_EQ(boxes.calls().size(), 1u);
    EXPECT_FALSE(t.isVisible());
}

TEST_F(CurveOnline, SendChecksEveryPointFirstAndSendsNothingOnAFailure)
{
    ScriptedMsgBox boxes;
    frmMain &m = start();
    m.CmdTranFuncCurve_Click();
    FrmTable &t = form<FrmTable>();
    // A loaded table may break the neighbour rule; sending refuses it.
    t.TY(7)->setText(QStringLiteral("90"));
    device->requests.clear();
    t.CmdInvia->click();
    EXPECT_EQ(t.LbDialog->text(), QStringLiteral("Sending failed"));
    EXPECT_TRUE(device->requests.empty());
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].title, QStringLiteral("Data Check"));
    EXPECT_TRUE(boxes.calls()[0].text.endsWith(QStringLiteral("(7)> NOT valid!")))
        << boxes.calls()[0].text.toStdString();
}

TEST_F(CurveOnline, AnotherActivityAbortsTheSend)
{
    ScriptedMsgBox boxes;
    frmMain &m = start();
    m.CmdTranFuncCurve_Click();
    QCoreApplication::processEvents();
    FrmTable &t = form<FrmTable>();
    // Another activity starts while the third point is written: it clears
    // the send's flag.
    int writes = 0;
    device->tick = [&writes](sim::SimDevice &) {
        if (gAttInviaTabella && ++writes == 3)
            gAttInviaTabella = false;
    };
    device->requests.clear();
    t.CmdInvia->click();
    device->tick = nullptr;
    int sent = 0;
    for (const auto &r : device->requests)
        sent += r.command == 130;
    EXPECT_EQ(sent, 3);
    EXPECT_EQ(t.LbDialog->text(), QStringLiteral("Sending failed: points 1 to 3 of this table sent, points 4 to 16 "
                                                 "as before in the device; the stored configuration was not changed"));
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Table Sending aborted"));
    EXPECT_EQ(boxes.calls()[0].title, QStringLiteral("User Curve"));
    EXPECT_EQ(boxes.calls()[0].style, 48);
}

TEST_F(CurveOnline, LoopInputMovesTheValveWhereTheSentCurveSays)
{
    ScriptedMsgBox boxes;
    double now = 0;
    device->setClock([&now] { return now; });
    frmMain &m = start();
    m.CmdTranFuncCurve_Click();
    FrmTable &t = form<FrmTable>();
    // A quick-opening curve: the square root of the input.
    for (int i = 1; i <= 16; ++i)
        t.TY(i)->setText(fmt2(100 * std::sqrt(t.points().x(i) / 100.0)));
    t.CmdInvia->click();
    for (const auto &c : boxes.calls())
        ADD_FAILURE() << c.text.toStdString();
    ASSERT_EQ(t.LbDialog->text(), QStringLiteral("Sending completed successfully"));

    auto loop = sim::SimLoopInput::install(*device);
    device->setServiceMode(3);
    loop->input = 20;
    m.RefreshStdVariabili();
    const double expected = sim::userCurveOutput(*device, 20);
    EXPECT_NEAR(expected,
                t.points().y(4) +
                    (20 - t.points().x(4)) * (t.points().y(5) - t.points().y(4)) / (t.points().x(5) - t.points().x(4)),
                0.02);
    EXPECT_NEAR(device->requestedPosition(), expected, 1e-6);
    now += 5000;
    m.RefreshStdVariabili();
    EXPECT_NEAR(device->actualPosition(), expected, 0.05);
}

class CurveWindow : public NmqzTest {
protected:
    void SetUp() override
    {
        NmqzTest::SetUp();
        InstallParamsWindows();
        QLocale::setDefault(QLocale::c());
        for (int16_t i : {18, 26, 79, 80})
            InitCmbCfgParam(i);
        SetData_CmbCfg_Param(18, 1);
        gPasswordLevel = 1;
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        NmqzTest::TearDown();
    }
    FrmTable &open(int16_t type, const std::array<float, 17> &y)
    {
        for (int16_t i = 1; i <= 16; ++i)
            SetUserCurvePoint(i, y[size_t(i)]);
        SetData_CmbCfg_Param(26, type);
        SetStatoInterfaccia(1, 1);
        FrmTable &t = form<FrmTable>();
        t.resize(1000, 760);
        t.show();
        // Controls shown for this curve type take their place in the layout.
        t.layout()->activate();
        QCoreApplication::processEvents();
        return t;
    }
    static std::array<float, 17> diagonal()
    {
        std::array<float, 17> y{};
        for (int i = 1; i <= 16; ++i)
            y[size_t(i)] = float(std::lround(100.0 * (i - 1) / 15.0 * 100) / 100.0);
        return y;
    }
};

TEST_F(CurveWindow, PicturesOfBothCurveTypes)
{
    frmMain &m = form<frmMain>();
    SetData_CmbCfg_Param(79, 2); // close: Cut Off
    SetData_CmbCfg_Param(80, 1); // open: Limit
    m.TCfg_Param(77)->setText(QStringLiteral("10"));
    m.TCfg_Param(78)->setText(QStringLiteral("90"));
    std::array<float, 17> y = diagonal();
    y[3] = 8;
    y[4] = 15;
    FrmTable &t = open(3, y);
    EXPECT_EQ(t.AsseXUnita, QStringLiteral("mA"));
    EXPECT_TRUE(t.CmdFbLWz->isHidden());
    EXPECT_TRUE(t.PicCrv->image().save(picturePath(QStringLiteral("curve_type3_cutoff10_limit90.png"))));
    EXPECT_TRUE(t.grab().save(picturePath(QStringLiteral("curve_editor_type3.png"))));

    // Type 15: band lines, Set and Auto points, a theoretical curve.
    QFile f(tempPath(QStringLiteral("theory.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (int k = 0; k <= 100; k += 2)
        f.write(QByteArray::number(k) + " " + QByteArray::number(100 * std::pow(k / 100.0, 0.7), 'f', 2) + "\r\n");
    f.close();
    t.hide();
    FrmTable &u = open(15, diagonal());
    EXPECT_EQ(u.TY(1)->text(), QStringLiteral("0.0"));
    EXPECT_EQ(u.TY(16)->text(), QStringLiteral("100.0"));
    EXPECT_EQ(u.TY(2)->text(), QStringLiteral("6.67"));
    EXPECT_FALSE(u.CmdFbLWz->isHidden());
    u.CaricaCurvaTeorica(f.fileName());
    EXPECT_EQ(u.CurvaTeorica.size(), 51u);
    // Set point 6 at 38 (within 10 of X = 33.33) and point 11 at 62; the rest Auto.
    typeY(u, 6, QStringLiteral("38"));
    typeY(u, 11, QStringLiteral("62"));
    for (int i : {6, 11}) {
        FrmTable::dialogHooks().popup = [&u](QMenu &) { return u.MnuSetPoint; };
        u.PuntoSelezionato = int16_t(i);
        u.PicCrv_MouseUp(2, 0, 0, 0);
    }
    for (int i : {2, 3, 4, 5, 7, 8, 9, 10, 12, 13, 14, 15}) {
        FrmTable::dialogHooks().popup = [&u](QMenu &) { return u.MnuAutoPoint; };
        u.PuntoSelezionato = int16_t(i);
        u.PicCrv_MouseUp(2, 0, 0, 0);
    }
    EXPECT_TRUE(u.PuntoImpostato[6]);
    EXPECT_FALSE(u.PuntoImpostato[8]);
    EXPECT_EQ(u.TY(6)->text(), QStringLiteral("38.00"));
    EXPECT_EQ(u.TY(11)->text(), QStringLiteral("62.00"));
    EXPECT_NEAR(u.points().y(3), 38 * u.points().x(3) / u.points().x(6), 0.006);
    EXPECT_NEAR(u.points().y(8), 38 + (u.points().x(8) - u.points().x(6)) * 24 / (u.points().x(11) - u.points().x(6)),
                0.006);
    EXPECT_TRUE(u.PicCrv->image().save(picturePath(QStringLiteral("curve_type15_band_set_auto_theory.png"))));
    EXPECT_TRUE(u.grab().save(picturePath(QStringLiteral("curve_editor_type15.png"))));
}

// A typed value that the editor's rule changes: the status line says why;
// an accepted value clears that message.
TEST_F(CurveWindow, StatusLineSaysWhyATypedValueWasChanged)
{
    struct Case {
        int i;
        const char *typed, *shown, *status;
    } cases[] = {
        {9, "40", "47.17", "Point 9: 40.00 changed to 47.17, at least 0.50 above point 8"},
        {7, "200", "46.17", "Point 7: 200.00 changed to 46.17, at least 0.50 below point 8"},
        {1, "-20", "-6.17", "Point 1: -20.00 changed to -6.17, not below -6.17"},
        {16, "200", "106.17", "Point 16: 200.00 changed to 106.17, not above 106.17"},
        {9, "55", "55.00", ""},
    };
    FrmTable &t = open(3, diagonal());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        typeY(t, c.i, QString::fromLatin1(c.typed));
        EXPECT_EQ(t.TY(c.i)->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(t.LbDialog->text(), QString::fromLatin1(c.status));
    }
    t.hide();

    // Feedback linearization: within 10 of the point's X.
    std::array<float, 17> y = diagonal();
    y[4] = 0;
    y[6] = 100;
    FrmTable &fb = open(15, y);
    typeY(fb, 5, QStringLiteral("60"));
    EXPECT_EQ(fb.TY(5)->text(), QStringLiteral("36.67"));
    EXPECT_EQ(fb.LbDialog->text(), QStringLiteral("Point 5: 60.00 changed to 36.67, within 10 of its X (26.67)"));
}

TEST_F(CurveWindow, MarksSurviveDialogsButNotClosingAndFixedCurvesAreLocked)
{
    ScriptedMsgBox boxes; // Close asks about the edited table: Yes
    FrmTable &t = open(3, diagonal());
    typeY(t, 4, QStringLiteral("21"));
    ASSERT_TRUE(t.PuntoImpostato[4]);
    // Activation again (back from an entry dialog): Y reloads from the
    // stored curve, the mark stays.
    t.Form_Deactivate();
    t.FormActivate();
    EXPECT_EQ(t.TY(4)->text(), QStringLiteral("21.00"));
    EXPECT_TRUE(t.PuntoImpostato[4]);
    // Closed and opened again: marks cleared, the value kept in the store.
    t.CmdEsc->click();
    EXPECT_NEAR(GetUserCurvePoint(4), 21, 1e-5);
    t.show();
    EXPECT_FALSE(t.PuntoImpostato[4]);
    EXPECT_EQ(t.TY(4)->text(), QStringLiteral("21.00"));

    // Leaving a field commits it like Enter.
    QFocusEvent in(QEvent::FocusIn);
    QCoreApplication::sendEvent(t.TY(7), &in);
    t.TY(7)->setText(QStringLiteral("200"));
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(t.TY(7), &out);
    EXPECT_EQ(t.TY(7)->text(), QStringLiteral("46.17")); // half a percent below point 8
    EXPECT_TRUE(t.PuntoImpostato[7]);

    // Dragging stays within 0..100.
    drag(t, 16, 150);
    EXPECT_EQ(t.TY(16)->text(), QStringLiteral("100.00"));
    drag(t, 1, -40);
    EXPECT_EQ(t.TY(1)->text(), QStringLiteral("0.00")); // the rule alone would allow -6.17
    // A Shift-press on point 3 then point 8: the points between on the line.
    t.TY(3)->setText(QStringLiteral("10.00"));
    t.TY(8)->setText(QStringLiteral("60.00"));
    emit t.PicCrv->mouseDown(1, 1, t.points().x(3), 10);
    emit t.PicCrv->mouseDown(1, 1, t.points().x(8), 60);
    EXPECT_EQ(t.InizioRetta, -1);
    EXPECT_EQ(t.TY(5)->text(), QStringLiteral("30.00"));

    // A fixed curve: Y locked, no mouse editing; an unknown type: zeros.
    t.hide();
    FrmTable &u = open(1, diagonal());
    EXPECT_TRUE(u.TY(8)->isReadOnly());
    EXPECT_FALSE(u.MfyPoint);
    const QString before = u.TY(8)->text();
    drag(u, 8, 10);
    EXPECT_EQ(u.TY(8)->text(), before);
    u.hide();
    FrmTable &w = open(7, diagonal());
    for (int i = 1; i <= 16; ++i)
        EXPECT_EQ(w.TY(i)->text(), QStringLiteral("0.00"));
    EXPECT_TRUE(w.TY(3)->isReadOnly());
}

TEST_F(CurveWindow, FileMenuSavesLoadsAndRefusesBadFiles)
{
    ScriptedMsgBox boxes;
    FrmTable &t = open(3, diagonal());
    const QString path = tempPath(QStringLiteral("curve"));
    QString answer = path;
    frmMain::fileMenuHooks().chooseFile = [&answer](QFileDialog &d) {
        EXPECT_TRUE(d.nameFilters().join(u';').contains(QStringLiteral("*.tbl")) ||
                    d.nameFilters().join(u';').contains(QStringLiteral("*.txt")));
        return answer;
    };
    t.MnuSave->trigger();
    EXPECT_FALSE(gAttFileDialog);
    QFile saved(path + QStringLiteral(".tbl"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    saved.close();
    EXPECT_EQ(bytes, curve::curveTableBytes(t.points()));
    EXPECT_TRUE(bytes.startsWith("0.00          0.00\r\n6.67          6.67\r\n"));

    // Loaded on a "," system: the texts take the shorter regional form.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    answer = path + QStringLiteral(".tbl");
    t.MnuLoad->trigger();
    EXPECT_EQ(t.TX(2)->text(), QStringLiteral("6,67"));
    EXPECT_EQ(t.TY(16)->text(), QStringLiteral("100"));
    EXPECT_TRUE(boxes.calls().empty());

    // A 12-word line: the box names the file and the line; nothing changes.
    QFile bad(tempPath(QStringLiteral("bad.tbl")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("1 1\r\n2 2\r\n1 2 3 4 5 6 7 8 9 10 11 12\r\n");
    bad.close();
    answer = bad.fileName();
    t.MnuLoad->trigger();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls()[0].text.contains(QStringLiteral("CaricaCurvaHV")));
    EXPECT_TRUE(boxes.calls()[0].text.contains(QStringLiteral("line 3")));
    EXPECT_EQ(t.TY(1)->text(), QStringLiteral("0"));
    EXPECT_EQ(t.TX(2)->text(), QStringLiteral("6,67"));
    // A missing file, and a cancelled dialog: nothing changes, activity released.
    boxes.clear();
    answer = tempPath(QStringLiteral("missing.txt"));
    t.MnuTCurve->trigger();
    EXPECT_EQ(boxes.calls().size(), 1u);
    answer = QString();
    t.MnuLoad->trigger();
    EXPECT_FALSE(gAttFileDialog);
    EXPECT_EQ(t.TX(2)->text(), QStringLiteral("6,67"));
}

TEST_F(CurveWindow, GaugeWizardFillsTheRowAndCancelKeepsIt)
{
    FrmTable &t = open(15, diagonal());
    std::vector<QString> presets;
    std::vector<QString> answers = {QStringLiteral("10"), QStringLiteral("90")};
    FrmTable::dialogHooks().gaugeEntry = [&](const QString &name, const QString &preset) {
        presets.push_back(name);
        const QString a = answers.front();
        answers.erase(answers.begin());
        return a;
    };
    t.CmdFbLWz->click();
    EXPECT_EQ(presets, (std::vector<QString>{QStringLiteral("Starting Value on Gauge"),
                                             QStringLiteral("Final Value on Gauge")}));
    EXPECT_EQ(t.TXUsr(1)->text(), QStringLiteral("10.00"));
    EXPECT_EQ(t.TXUsr(2)->text(), QStringLiteral("15.33"));
    EXPECT_EQ(t.TXUsr(16)->text(), QStringLiteral("90.00"));
    // Cancel in the second dialog, or a span below 1: the row stays.
    answers = {QStringLiteral("0"), QString()};
    t.CmdFbLWz->click();
    EXPECT_EQ(t.TXUsr(2)->text(), QStringLiteral("15.33"));
    answers = {QStringLiteral("5"), QStringLiteral("5.5")};
    t.CmdFbLWz->click();
    EXPECT_EQ(t.TXUsr(16)->text(), QStringLiteral("90.00"));
    // A value beyond any number: the row stays as well.
    answers = {QStringLiteral("10"), QStringLiteral("1E400")};
    EXPECT_NO_THROW(t.CmdFbLWz->click());
    EXPECT_EQ(t.TXUsr(16)->text(), QStringLiteral("90.00"));

    // The real entry dialogs: confirmed 0 and 150, then cancelled.
    FrmTable::dialogHooks().gaugeEntry = nullptr;
    std::vector<QString> names;
    auto answerDialog = [&names](const QString &text, bool confirm) {
        QTimer::singleShot(0, [&names, text, confirm] {
            FrmSendPar &d = form<FrmSendPar>();
            names.push_back(d.LbNomePar->text());
            d.TParGen->setText(text);
            (confirm ? d.CmdInvia : d.CmdAnnulla)->click();
        });
    };
    answerDialog(QStringLiteral("0"), true);
    QTimer::singleShot(0, [&] { answerDialog(QStringLiteral("150"), true); });
    t.CmdFbLWz->click();
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("Starting Value on Gauge"),
                                           QStringLiteral("Final Value on Gauge")}));
    EXPECT_EQ(t.TXUsr(1)->text(), QStringLiteral("0.0"));
    EXPECT_EQ(t.TXUsr(16)->text(), QStringLiteral("150.0"));
    answerDialog(QStringLiteral("20"), false);
    t.CmdFbLWz->click();
    EXPECT_EQ(t.TXUsr(16)->text(), QStringLiteral("150.0"));
    QCoreApplication::processEvents();
}

TEST_F(CurveWindow, ManualSetPointOpensTheEntryDialogForParameter38)
{
    FrmTable &t = open(15, diagonal());
    t.TReqPos->setText(QStringLiteral("45.50"));
    t.TReqPos_Commit();
    if (GetParCode(38) < 0) {
        EXPECT_FALSE(formLoaded<FrmSendPar>());
        return;
    }
    FrmSendPar &d = form<FrmSendPar>();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.HARTsetcmd, 130);
    EXPECT_EQ(d.HARTparcmd, GetParCode(38));
    EXPECT_EQ(d.LimInf, -20);
    EXPECT_EQ(d.LimSup, 120);
    EXPECT_EQ(d.FatMolt, 100);
    EXPECT_EQ(d.TParGen->text(), QStringLiteral("45.50"));
    d.CmdAnnulla->click();
    QCoreApplication::processEvents();
}

} // namespace
