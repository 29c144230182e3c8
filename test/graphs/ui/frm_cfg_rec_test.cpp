// "Data Recording": views, checks, start/stop, the record cap and a real
// recording of what the polling of the simulated positioner receives.
#include "../../link/ui/decode_test_fixture.h"
#include "common/app_paths.h"
#include "common/text_file.h"
#include "common/ui/forms.h"
#include "common/vb.h"
#include "graphs/ui/frm_cfg_rec.h"
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/frm_graf_mng.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/frm_main.h"
#include "params/sw_version.h"
#include "params/text_helpers.h"
#include "sim/sim_link.h"
#include "sim/sim_port_backend.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>

namespace {

class FrmCfgRecTest : public DecodeTest {
protected:
    FrmCfgRec &w() { return form<FrmCfgRec>(); }
    QStringList fileLines(const QString &path)
    {
        QStringList lines;
        readTextFileLines(path, kGraphFileKind, lines);
        return lines;
    }
};

TEST_F(FrmCfgRecTest, PeriodAndFileChecksGiveTheirMessages)
{
    struct Case {
        const char *freq;
        const char *message; // null: accepted
    } cases[] = {{"49", "Freq. out of range 50 60000"},
                 {"60001", "Freq. out of range 50 60000"},
                 {"1E400", "Freq. out of range 50 60000"}, // beyond any number
                 {"abc", "Freq. is not a Number"},
                 {"", "Freq. is not a Number"},
                 {"50", nullptr},
                 {"60000", nullptr}};
    for (const Case &c : cases) {
        boxes.clear();
        w().TFreqRec->setText(c.freq);
        EXPECT_EQ(w().VerificaFreqRec(), c.message == nullptr) << c.freq;
        if (c.message) {
            ASSERT_EQ(boxes.calls().size(), 1u) << c.freq;
            EXPECT_EQ(boxes.calls()[0].text, c.message);
            EXPECT_EQ(boxes.calls()[0].title, "Data Record");
            EXPECT_EQ(boxes.calls()[0].style & 64, 64);
        } else {
            EXPECT_TRUE(boxes.calls().empty()) << c.freq;
        }
    }
    boxes.clear();
    w().TFileRec->setText("   ");
    EXPECT_FALSE(w().VerificaFileRec());
    EXPECT_TRUE(boxes.anyContains("File not defined"));
    // A refused start leaves the state alone.
    w().OptionRec = 2;
    w().CmdSS_Click();
    EXPECT_EQ(w().State(), FrmCfgRec::RecIdle);
    EXPECT_FALSE(w().TimerRec->isActive());
}

TEST_F(FrmCfgRecTest, ViewsFollowOptionAndState)
{
    w().TFileRec->setText(tempPath("v.csv"));
    w().OptionRec = 2;
    w().show();
    EXPECT_FALSE(w().FrmStatusRec->isVisible());
    EXPECT_TRUE(w().CmdSS->isVisible());
    EXPECT_EQ(w().CmdSS->text(), "Start");
    EXPECT_FALSE(w().TFileRec->isReadOnly());
    EXPECT_TRUE(w().CmdChange->isEnabled());

    w().CmdSS->click();
    EXPECT_EQ(w().State(), FrmCfgRec::RecRunning);
    EXPECT_EQ(w().CmdSS->text(), "Stop");
    EXPECT_TRUE(w().TFileRec->isReadOnly());
    EXPECT_FALSE(w().CmdChange->isEnabled());
    EXPECT_EQ(w().TimerRec->interval(), 50);

    w().hide();
    w().OptionRec = 1;
    w().show();
    EXPECT_TRUE(w().FrmStatusRec->isVisible());
    EXPECT_TRUE(w().PrgBarRec->isVisible());
    EXPECT_FALSE(w().CmdSS->isVisible());
    EXPECT_EQ(w().TDescStatusRec->text(), "Recording in progress");
    EXPECT_EQ(w().LMaxRec->text(), "(Max. 50000)");
    w().CmdHide->click();
    EXPECT_FALSE(w().isVisible());
    EXPECT_TRUE(w().TimerRec->isActive()); // hiding does not stop it

    w().OptionRec = 1;
    w().show();
    w().grab().save(picturePath(QStringLiteral("frm_cfg_rec_status.png")));
    w().hide();
    w().OptionRec = 2;
    w().show();
    w().grab().save(picturePath(QStringLiteral("frm_cfg_rec_startstop.png")));
    w().CmdSS_Click();
    EXPECT_EQ(w().State(), FrmCfgRec::RecStopped);
    EXPECT_FALSE(w().TimerRec->isActive());
    w().OptionRec = 1;
    w().AggiornaVista();
    EXPECT_EQ(w().TDescStatusRec->text(), "Recording stopped");
}

TEST_F(FrmCfgRecTest, OverwriteIsAskedAndNoChangesNothing)
{
    const QString path = tempPath("old.csv");
    ASSERT_TRUE(writeTextFileLines(path, {"keep"}).ok);
    w().TFileRec->setText(path);
    boxes.answer(vbNo);
    EXPECT_FALSE(w().StartRec());
    EXPECT_TRUE(boxes.anyContains("File " + path + " exists. Overwrite?"));
    EXPECT_EQ(fileLines(path), QStringList{"keep"});
    EXPECT_EQ(w().State(), FrmCfgRec::RecIdle);

    boxes.answer(vbYes);
    ASSERT_TRUE(w().StartRec());
    w().StopRec();
    EXPECT_TRUE(fileLines(path).isEmpty());
}

TEST_F(FrmCfgRecTest, RelativeNameAndUnwritableFile)
{
    // The default name lands in the working folder the program started in.
    const QString work = tempPath("work");
    ASSERT_TRUE(QDir().mkpath(work));
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work));
    w().TFileRec->setText("./DataRec.csv");
    const bool started = w().StartRec();
    QDir::setCurrent(saved);
    ASSERT_TRUE(started);
    EXPECT_EQ(w().RecordPath(), QDir::cleanPath(QDir(work).canonicalPath() + "/DataRec.csv"));
    EXPECT_TRUE(QFile::exists(QDir(work).filePath("DataRec.csv")));
    w().StopRec();

    boxes.clear();
    w().TFileRec->setText(tempPath("missing/folder/x.csv"));
    EXPECT_FALSE(w().StartRec());
    EXPECT_TRUE(boxes.anyContains("StartRec"));
    EXPECT_FALSE(w().TimerRec->isActive());
}

TEST_F(FrmCfgRecTest, StopsAfter50000RecordsOnAFastClock)
{
    gCommOk = true; // a device answers
    double now = 0;
    frmCfgRecHooks().clock = [&] { return now; };
    const QString path = tempPath("cap.csv");
    w().TFileRec->setText(path);
    ASSERT_TRUE(w().StartRec());
    for (int i = 0; i < 50000; ++i) {
        now += 0.05;
        w().TimerRec_Timer();
    }
    EXPECT_EQ(w().NumRecords(), 50000);
    EXPECT_EQ(w().State(), FrmCfgRec::RecRunning);
    EXPECT_EQ(w().PrgBarRec->value(), 50000);
    w().TimerRec_Timer(); // the tick after the last one stops it
    EXPECT_EQ(w().State(), FrmCfgRec::RecStopped);
    EXPECT_FALSE(w().TimerRec->isActive());
    const QStringList lines = fileLines(path);
    ASSERT_EQ(lines.size(), 50000);
    EXPECT_TRUE(lines.last().startsWith("2500.000, ")) << lines.last().toStdString();
}

// While the link is lost no row is written: the time column shows the
// gap, the status says "Communication Lost" and the event log has one
// line; the rows go on once the device answers again, which the event log
// says as well.
TEST_F(FrmCfgRecTest, WritesNoRowWhileTheLinkIsLost)
{
    QStringList events;
    reportHooks().eventLog = [&](const QString &text, int, const QString &) { events << text; };
    double now = 0;
    frmCfgRecHooks().clock = [&] { return now; };
    const QString path = tempPath("gap.csv");
    w().TFileRec->setText(path);
    w().TFreqRec->setText("1000");
    w().OptionRec = 1;
    ASSERT_TRUE(w().StartRec());
    auto run = [&](bool commOk, int ticks) {
        for (int i = 0; i < ticks; ++i) {
            gCommOk = commOk;
            now += 1.0;
            w().TimerRec_Timer();
        }
    };
    run(true, 3);
    run(false, 10);
    EXPECT_EQ(w().NumRecords(), 3);
    EXPECT_EQ(w().TDescStatusRec->text(), "Communication Lost");
    w().AggiornaVista();
    EXPECT_EQ(w().TDescStatusRec->text(), "Communication Lost");
    EXPECT_EQ(events, QStringList{"Data Record: Communication Lost"});
    run(true, 2);
    EXPECT_EQ(w().TDescStatusRec->text(), "Recording in progress");
    EXPECT_EQ(events, (QStringList{"Data Record: Communication Lost", "Data Record: communication restored"}));
    EXPECT_EQ(w().State(), FrmCfgRec::RecRunning);
    w().StopRec();
    QStringList times;
    for (const QString &l : fileLines(path))
        times << l.section(',', 0, 0);
    EXPECT_EQ(times, (QStringList{"1.000", "2.000", "3.000", "14.000", "15.000"}));
}

// Polling pauses while a file dialog is open: the recording holds its rows
// back (the values are old) and says it paused, with the pause's length,
// not that the link was lost. After the dialog the device has the link's
// time-out to answer; "Communication Lost" only when it does not.
TEST_F(FrmCfgRecTest, FileDialogPauseIsSaidAsAPauseAndOnlyASilentDeviceAsALoss)
{
    const QString paused = QStringLiteral("Paused while a file dialog is open");
    const QString lost = QStringLiteral("Communication Lost");
    const QString running = QStringLiteral("Recording in progress");
    struct Step {
        bool dialog, commOk;
        int ticks;
        QString status; // after the step
    };
    struct Case {
        const char *name;
        std::vector<Step> steps;
        QStringList events;
        QStringList times;
    } cases[] = {
        {"file dialog, the device answers after it",
         {{false, true, 3, running},
          {true, true, 1, paused},
          {true, false, 9, paused},
          {false, false, 1, paused},
          {false, true, 2, running}},
         {"Data Record: paused while a file dialog is open (11.0 s)"},
         {"1.000", "2.000", "3.000", "15.000", "16.000"}},
        {"the device silent, no dialog",
         {{false, true, 3, running}, {false, false, 10, lost}, {false, true, 2, running}},
         {"Data Record: Communication Lost", "Data Record: communication restored"},
         {"1.000", "2.000", "3.000", "14.000", "15.000"}},
        {"file dialog, then the device silent",
         {{false, true, 3, running},
          {true, false, 5, paused},
          {false, false, 2, paused},
          {false, false, 3, lost},
          {false, true, 2, running}},
         {"Data Record: paused while a file dialog is open (5.0 s)", "Data Record: Communication Lost",
          "Data Record: communication restored"},
         {"1.000", "2.000", "3.000", "14.000", "15.000"}},
    };
    QStringList events;
    reportHooks().eventLog = [&](const QString &text, int, const QString &) { events << text; };
    double now = 0;
    frmCfgRecHooks().clock = [&] { return now; };
    form<frmMain>().TimeTMOutComm->setInterval(2000);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        now = 0;
        const QString path = tempPath(QStringLiteral("pause.csv"));
        QFile::remove(path);
        w().TFileRec->setText(path);
        w().TFreqRec->setText("1000");
        w().OptionRec = 1;
        ASSERT_TRUE(w().StartRec());
        int n = 0;
        for (const Step &s : c.steps) {
            for (int i = 0; i < s.ticks; ++i) {
                gAttFileDialog = s.dialog;
                gCommOk = s.commOk;
                now += 1.0;
                w().TimerRec_Timer();
            }
            w().AggiornaVista(); // the status as the window shows it now
            EXPECT_EQ(w().TDescStatusRec->text(), s.status) << "step " << n++;
        }
        gAttFileDialog = false;
        w().StopRec();
        EXPECT_EQ(events, c.events);
        QStringList times;
        for (const QString &l : fileLines(path))
            times << l.section(',', 0, 0);
        EXPECT_EQ(times, c.times);
    }
}

// The record timer's ticks come late while the thread is held (a menu
// opening, an exchange of the live graph's acquisition) and, after such a
// hold, back to back with the last one. Against the simulated positioner
// on the simulated clock, with the live trend's File menu popped up, every
// period has its one record, in order: a late tick writes the periods it
// passed with the values of the record before (nothing was received
// meanwhile), a tick whose period is written writes nothing, and a tick
// so late that the values could not stand for the periods it passed says
// so.
TEST_F(FrmCfgRecTest, EveryPeriodOnceAndInOrderWhateverTheTicksWhileAMenuIsOpen)
{
    double now = 0; // seconds
    auto device = std::make_shared<sim::SimDevice>();
    device->setClock([&] { return now * 1000; });
    device->valve.reset(20, 0);
    setPortBackend(std::make_unique<sim::SimPortBackend>(device));
    port = nullptr;
    ASSERT_EQ(ESetupPort(1), 0);
    ASSERT_EQ(exchangeQueued(0), 0);
    ASSERT_EQ(exchangeQueued(3), 0);
    QStringList events;
    reportHooks().eventLog = [&](const QString &text, int, const QString &) {
        if (text.startsWith(QStringLiteral("Data Record")))
            events << text;
    };
    frmCfgRecHooks().clock = [&] { return now; };

    QMenu *file = form<FrmGraf>().MenuBar->actions().value(0)->menu();
    ASSERT_NE(file, nullptr);
    file->popup(QPoint(0, 0));
    ASSERT_TRUE(file->isVisible());

    const QString path = tempPath("menu.csv");
    w().TFileRec->setText(path);
    w().TFreqRec->setText("50");
    ASSERT_TRUE(w().StartRec());
    // Tick times in ms; a poll of the device variables (the valve moving
    // toward 80 %) before the ticks marked.
    const struct {
        double ms;
        bool pollBefore;
    } ticks[] = {
        {50, false},   {100, true},   {100.4, false}, // back to back after a hold
        {150, false},  {291, true},   {291.3, false}, // late by almost three periods, then back to back
        {300, false},  {349, false},  {402, true},    // a little early and late
        {450, false},  {7500, false}, {7550, false},  // far too late: not made up
    };
    device->setRequestedPosition(80);
    std::vector<std::array<float, 8>> polled;
    for (const auto &t : ticks) {
        now = t.ms / 1000;
        if (t.pollBefore) {
            ASSERT_EQ(exchangeQueued(3), 0);
            polled.push_back(gDevVar);
        }
        gCommOk = true;
        w().TimerRec_Timer();
    }
    EXPECT_TRUE(file->isVisible()) << "the menu stayed open";
    w().StopRec();
    file->hide();

    QStringList times;
    QStringList values; // the fields after the time
    for (const QString &l : fileLines(path)) {
        times << l.section(QStringLiteral(", "), 0, 0);
        values << l.section(QStringLiteral(", "), 1);
    }
    const QStringList expected{"0.050", "0.100", "0.150", "0.200", "0.250", "0.300",
                               "0.350", "0.400", "0.450", "7.500", "7.550"};
    EXPECT_EQ(times, expected);
    ASSERT_EQ(values.size(), expected.size());
    ASSERT_EQ(polled.size(), 3u);
    const auto fields = [](const std::array<float, 8> &v) {
        return dataRecordLine(0, v).section(QStringLiteral(", "), 1);
    };
    // 0.100 to 0.200 and 0.250 hold the first poll; 0.300 (the late tick's
    // own) and 0.350 the second; 0.400 on the third.
    EXPECT_EQ(values[1], fields(polled[0]));
    EXPECT_EQ(values[3], fields(polled[0])) << "passed by the late tick: the values before it";
    EXPECT_EQ(values[4], fields(polled[0])) << "passed by the late tick: the values before it";
    EXPECT_EQ(values[5], fields(polled[1]));
    EXPECT_EQ(values[7], fields(polled[2]));
    EXPECT_NE(values[1], values[7]) << "the valve moved";
    EXPECT_EQ(events, QStringList{QStringLiteral(
                          "Data Record: no record for 7.0 s: the program could not record meanwhile")});
}

// The live trend at rate 1 and the recording at 50 ms, the positioner
// gone for 12 s (its port failed) and back restarted, on a stepped clock.
// Once the trend says the link is restored, the recording says so too, no
// loss is said again while the device answers, and the CSV has the one
// gap of the outage.
TEST_F(FrmCfgRecTest, AfterARestoreTheRecordingSaysSoAndNoLossFollows)
{
    double now = 1000; // ms
    QStringList said;
    const auto keep = [&said](const QStringList &events) {
        for (const QString &e : events)
            if (e.contains(QStringLiteral("Communication Lost"), Qt::CaseInsensitive) ||
                e.contains(QStringLiteral("restored")))
                said << e;
    };
    const auto connect = [&now] {
        auto link = std::make_unique<sim::SimLink>(sim::Family::QZ, QStringLiteral("QZN_2.4.000 H"));
        link->device->setClock([&now, t0 = now] { return now - t0; });
        return link;
    };
    port = nullptr; // the simulated positioner's link takes the port library
    auto link = connect();
    QString version = QStringLiteral("QZN_2.4.000 H");
    ConvertStringSWVersion(version, gDeviceSWVersion);
    gDeviceSWVersion.SubKind = 0;
    gTipoGrafico = 2;
    installGrafMng();
    FrmGrafMng &m = form<FrmGrafMng>();
    m.m_Acq.m_LongAddr = {0x26, 0x51, 0x12, 0x34, 0x56, 0};
    m.m_Acq.m_bLongAddrOk = true;
    m.m_Acq.m_Clock = [&now] { return int64_t(now); };
    frmCfgRecHooks().clock = [&now] { return now / 1000; };
    m.TRate->setText(QStringLiteral("1"));
    m.StartGrafico();
    const QString path = tempPath("restore.csv");
    w().TFileRec->setText(path);
    w().TFreqRec->setText("50");
    ASSERT_TRUE(w().StartRec());
    // The exchange timer every 20 ms, the record timer every 50 ms.
    const auto run = [&](double ms) {
        for (const double end = now + ms; now < end;) {
            now += 10;
            if (std::lround(now) % 20 == 0)
                m.TimerProc_Timer();
            if (std::lround(now) % 50 == 0)
                w().TimerRec_Timer();
        }
    };
    run(2000);
    link->port->gone = true;
    run(12000);
    ASSERT_TRUE(m.m_Acq.m_bLinkLost);
    keep(link->events);
    link.reset();
    link = connect(); // a fresh device on the same port
    run(6000);
    keep(link->events);
    EXPECT_FALSE(m.m_Acq.m_bLinkLost);
    m.StopGrafico();
    w().StopRec();
    m.m_Acq.m_Clock = nullptr;
    EXPECT_EQ(said, (QStringList{"Live graph: Communication Lost", "Data Record: Communication Lost",
                                 "Live graph: Communication Lost: port COM1 is gone from the PC (its adapter or "
                                 "cable was removed)",
                                 "Live graph: communication restored", "Data Record: communication restored"}))
        << qPrintable(said.join('|'));
    std::vector<double> gaps;
    double last = -1;
    for (const QString &l : fileLines(path)) {
        const double t = l.section(QLatin1Char(','), 0, 0).toDouble();
        if (last >= 0 && t - last > 0.075)
            gaps.push_back(t - last);
        last = t;
    }
    ASSERT_EQ(gaps.size(), 1u);
    EXPECT_GT(gaps[0], 12.0);
    EXPECT_LT(gaps[0], 14.0);
    EXPECT_GT(last, 19.5) << "recorded to the end";
}

TEST_F(FrmCfgRecTest, ChangeTakesOnlyAnExistingFile)
{
    const QString existing = tempPath("there.csv");
    ASSERT_TRUE(writeTextFileLines(existing, {"x"}).ok);
    QString offered;
    frmCfgRecHooks().chooseFile = [&](QFileDialog &d) {
        EXPECT_TRUE(gAttFileDialog);
        EXPECT_EQ(d.nameFilters().value(0), "Formato CSV (*.csv)");
        return offered;
    };
    w().TFileRec->setText("./DataRec.csv");
    offered = tempPath("not-there.csv");
    w().CmdChange_Click();
    EXPECT_EQ(w().TFileRec->text(), "./DataRec.csv");
    offered = QString(); // cancelled
    w().CmdChange_Click();
    EXPECT_EQ(w().TFileRec->text(), "./DataRec.csv");
    offered = existing;
    w().CmdChange_Click();
    EXPECT_EQ(w().TFileRec->text(), existing);
    EXPECT_FALSE(gAttFileDialog);
}

TEST_F(FrmCfgRecTest, FullDiskStopsTheRecordingWithTheReason)
{
    if (!QFile::exists("/dev/full"))
        GTEST_SKIP() << "skipped: this system has no /dev/full";
    double now = 0;
    frmCfgRecHooks().clock = [&] { return now; };
    w().TFileRec->setText("/dev/full");
    ASSERT_TRUE(w().StartRec());
    boxes.clear();
    gCommOk = true; // the device answers: the tick a period on writes a row
    now = 0.05;
    w().TimerRec_Timer();
    EXPECT_EQ(w().State(), FrmCfgRec::RecStopped);
    EXPECT_FALSE(w().TimerRec->isActive());
    EXPECT_EQ(w().NumRecords(), 0);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.anyContains("/dev/full: No space left on device")) << boxes.calls()[0].text.toStdString();
}

TEST_F(FrmCfgRecTest, ActivatedWhileRecordingShowsTheStatusOfNow)
{
    double now = 0;
    frmCfgRecHooks().clock = [&] { return now; };
    w().TFileRec->setText(tempPath("act.csv"));
    w().OptionRec = 1;
    ASSERT_TRUE(w().StartRec());
    w().show();
    EXPECT_EQ(w().TTimeRec->text(), QStringLiteral("0h 00m 00s"));
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    now = 3723.4; // 1 h 2 min 3 s later, no tick in between
    QApplication::setActiveWindow(&w());
    EXPECT_EQ(w().TTimeRec->text(), QStringLiteral("1h 02m 03s"));
    w().StopRec();
}

// Two seconds at 50 ms while the dynamic variables are polled from the
// simulated positioner: about 40 records of the values it answered.
TEST_F(FrmCfgRecTest, RecordsThePolledSimulatorValues)
{
    auto device = std::make_shared<sim::SimDevice>();
    setPortBackend(std::make_unique<sim::SimPortBackend>(device));
    port = nullptr;
    ASSERT_EQ(ESetupPort(1), 0);
    ASSERT_EQ(exchangeQueued(0), 0);
    ASSERT_EQ(exchangeQueued(3), 0);

    const QString path = tempPath("sim.csv");
    w().TFileRec->setText(path);
    w().TFreqRec->setText("50");
    w().OptionRec = 2;
    w().CmdSS_Click();
    ASSERT_EQ(w().State(), FrmCfgRec::RecRunning);
    QElapsedTimer t;
    t.start();
    qint64 nextPoll = 0;
    while (t.elapsed() < 2000) {
        if (t.elapsed() >= nextPoll) {
            exchangeQueued(3);
            nextPoll += 250;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    w().CmdSS_Click();
    ASSERT_EQ(w().State(), FrmCfgRec::RecStopped);

    const QStringList lines = fileLines(path);
    EXPECT_GE(lines.size(), 5);
    EXPECT_LE(lines.size(), 41);
    ASSERT_FALSE(lines.isEmpty());
    const QStringList f = lines.last().split(", ");
    ASSERT_EQ(f.size(), 9);
    // What the simulated positioner answers: position and set-point 50 %,
    // loop current 12 mA.
    EXPECT_EQ(f[1], QStringLiteral("50"));
    EXPECT_EQ(f[2], QStringLiteral("50"));
    EXPECT_EQ(f[4], QStringLiteral("12"));
    EXPECT_TRUE(f[8].isEmpty());
    double previous = -1;
    for (const QString &l : lines) {
        const double s = l.section(',', 0, 0).toDouble();
        EXPECT_GT(s, previous);
        previous = s;
    }
    EXPECT_GT(gDevVar[2], 0.f); // the loop current came from the device
}

} // namespace
