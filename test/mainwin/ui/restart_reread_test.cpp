// A device that restarts after its configuration was read holds the
// configuration it stored, not what the main window shows. The restart is
// seen by the cold-start flag of its first answer: idle, the polling cycle
// that gets it reads the configuration again; while the live trend runs,
// the values shown are said to be from before the restart and File > Save
// waits until the cycle reads them, after the trend.
#include "startup_fixture.h"

#include "common/ui/frm_ok.h"
#include "graphs/ui/frm_graf_mng.h"
#include "params/par_table.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

namespace {

constexpr int kKpOpening = 0;  // index: Kp opening, a single read with 129
constexpr int kSplitRange = 25; // index: the split range check box

class RestartReread : public StartupFixture {
protected:
    void TearDown() override
    {
        if (formLoaded<FrmGrafMng>()) {
            form<FrmGrafMng>().StopGrafico();
            form<FrmGrafMng>().m_Acq.m_Clock = nullptr;
        }
        StartupFixture::TearDown();
    }
    // Start-up against a device whose configuration differs from what it
    // stored: Kp opening 3.1 and the split range on.
    frmMain &start()
    {
        device->setSingle(GetParCode(kKpOpening), 3.1f);
        device->setByte(GetParCode(kSplitRange), 1);
        linkSteps = {confirm(1)};
        EXPECT_TRUE(Main());
        frmMain &m = form<frmMain>();
        m.TimerRefresh->stop(); // the cycles are run here one by one
        EXPECT_EQ(m.TCfg_Param(kKpOpening)->text(), QStringLiteral("3.1"));
        EXPECT_TRUE(m.CckCfg_Param(kSplitRange)->isChecked());
        return m;
    }
    // The device restarts with its stored configuration: Kp opening 1.5,
    // the split range off; its next answer to each master has the
    // cold-start flag.
    void restart()
    {
        device->setSingle(GetParCode(kKpOpening), 1.5f);
        device->setByte(GetParCode(kSplitRange), 0);
        device->setColdStart(true);
    }
    bool configurationRead() const
    {
        for (const auto &r : device->requests)
            if (r.command == 129 && r.data.size() >= 2 && (r.data[0] << 8 | r.data[1]) == GetParCode(kKpOpening))
                return true;
        return false;
    }
    // File > Save to path; whether the save dialog was reached.
    bool save(frmMain &m, const QString &path)
    {
        bool asked = false;
        frmMain::fileMenuHooks().chooseFile = [&asked, path](QFileDialog &) {
            asked = true;
            return path;
        };
        m.MnuSave_Click();
        frmMain::fileMenuHooks().chooseFile = nullptr;
        return asked;
    }
    static QByteArray bytesOf(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
    double now = 1000; // the device's and the acquisition's clock, ms
};

TEST_F(RestartReread, IdleThePollThatSeesTheFlagReadsTheConfigurationAgain)
{
    ScriptedMsgBox boxes;
    frmMain &m = start();
    restart();
    device->requests.clear();
    m.RefreshStdVariabili();

    EXPECT_TRUE(configurationRead());
    EXPECT_EQ(form<frmOK>().LblStato->text(), QStringLiteral("Download ok"));
    EXPECT_EQ(m.TCfg_Param(kKpOpening)->text(), QStringLiteral("1.5"));
    EXPECT_FALSE(m.CckCfg_Param(kSplitRange)->isChecked());
    EXPECT_FALSE(m.LbConfigStale->isVisibleTo(&m));
    EXPECT_FALSE(m.LbColdStart->isVisibleTo(&m));

    // Once read, the next cycles only poll.
    device->requests.clear();
    m.RefreshStdVariabili();
    m.RefreshStdVariabili();
    EXPECT_FALSE(configurationRead());
}

TEST_F(RestartReread, DuringTheTrendTheValuesAreMarkedAndReadOnceItStops)
{
    ScriptedMsgBox boxes;
    frmMain &m = start();
    device->setClock([this] { return now; });
    gTipoGrafico = 2;
    FrmGrafMng &g = form<FrmGrafMng>();
    g.m_Acq.m_Clock = [this] { return int64_t(now); };
    const auto tick = [&](double ms) {
        for (const double end = now + ms; now < end;) {
            now += 20;
            g.TimerProc_Timer();
        }
    };
    g.StartGrafico();
    tick(2000);
    ASSERT_TRUE(g.m_bGrafRunning);
    ASSERT_FALSE(m.LbConfigStale->isVisibleTo(&m)) << "no restart yet";

    restart();
    tick(2000);
    ASSERT_TRUE(g.m_bGrafRunning);
    EXPECT_TRUE(m.LbColdStart->isVisibleTo(&m));
    EXPECT_TRUE(m.LbConfigStale->isVisibleTo(&m));
    EXPECT_EQ(m.LbConfigStale->text(),
              QStringLiteral("values read before the device restarted: File > Save waits until they are read again"));
    // The cycle waits for the trend; File > Save refuses and says why.
    device->requests.clear();
    m.RefreshStdVariabili();
    EXPECT_FALSE(configurationRead());
    const QString path = QDir(dir.path()).filePath(QStringLiteral("after restart.qzk"));
    boxes.clear();
    EXPECT_FALSE(save(m, path));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(boxes.anyContains(QStringLiteral("The device restarted after its configuration was read")));

    g.StopGrafico();
    device->requests.clear();
    m.RefreshStdVariabili();
    EXPECT_TRUE(configurationRead());
    EXPECT_EQ(m.TCfg_Param(kKpOpening)->text(), QStringLiteral("1.5"));
    EXPECT_FALSE(m.CckCfg_Param(kSplitRange)->isChecked());
    EXPECT_FALSE(m.LbConfigStale->isVisibleTo(&m));
    // What File > Save writes now is the device's.
    ASSERT_TRUE(save(m, path));
    const QByteArray saved = bytesOf(path);
    EXPECT_TRUE(saved.contains("Cfg_Param-0 = 1.5\r\n")) << saved.left(400).toStdString();
    EXPECT_TRUE(saved.contains("\r\nCfg_Param-25 = 0\r\n")) << saved.left(800).toStdString();
}

} // namespace
