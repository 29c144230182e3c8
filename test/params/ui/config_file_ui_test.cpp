#include "params/ui/config_file.h"

#include "config_file_fixture.h"
#include "link/link_hooks.h"
#include "link/ui/decode_response.h"
#include "link/ui/download.h"
#include "mainwin/ui/activities.h"
#include "params/features.h"
#include "params/ui/frm_send_par.h"
#include "sim/sim_link.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>

namespace {

QString dataFile(const char *name)
{
    // The fixtures lie in the source tree, whatever folder the tests run in.
    return QStringLiteral(NMQZ_TEST_SOURCE_DIR "/params/data/") + QLatin1String(name);
}

// Fresh windows and stores, as after a start without a configuration.
void clearWindows()
{
    unloadAllForms();
    ClearUserCurve();
    InitCfgPar68_69();
    g4mAPosition = -1;
    gFailPosition = -1;
}

} // namespace

TEST_F(ConfigFileTest, SaveClearLoadGivesTheSameWindowsAndTheSameFile)
{
    ScriptedMsgBox box;
    fillLikeDownload();
    const QStringList before = shownState();
    const QString first = tempPath(QStringLiteral("a.qzk"));
    ASSERT_TRUE(SalvaParametriQZ(first));
    const QByteArray bytes = bytesOf(first);
    EXPECT_TRUE(bytes.startsWith("Cfg_Param-0 = 0.3\r\nCfg_Param-1 = 1.8\r\n"));
    EXPECT_TRUE(bytes.contains("\r\nCfg_Param-68 = 21\r\nCfg_Param-69 = 65536\r\n"));
    EXPECT_TRUE(bytes.contains("\r\nCfg_ParamID-156 = 123456789\r\n"));
    EXPECT_TRUE(bytes.endsWith("\r\nActType = 1\r\nVersSwStr = QZ_2.4.000\r\n"));

    clearWindows();
    initLists();
    EXPECT_NE(shownState(), before);
    gDeviceSWVersion.ActType = 2; // the device says double effect: loading leaves that alone
    ASSERT_TRUE(CaricaParametriQZK(first));
    EXPECT_EQ(gDeviceSWVersion.ActType, 2);
    EXPECT_EQ(gFileSWVersion.ActType, 1);
    EXPECT_FALSE(gBloccoEventi);
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.calls()[0].text, QStringLiteral("File Vers.: QZ_2.4.000  Device Vers: QZ_2.4.000"));
    EXPECT_EQ(shownState().join(u'\n').toStdString(), before.join(u'\n').toStdString());

    gDeviceSWVersion.ActType = 1;
    const QString second = tempPath(QStringLiteral("b.qzk"));
    ASSERT_TRUE(SalvaParametriQZ(second));
    EXPECT_EQ(bytesOf(second).toStdString(), bytes.toStdString());
}

// A configuration read from the simulated positioner, saved, the windows
// cleared and the file loaded: the windows show what the device gave, and
// saving again writes the same bytes.
TEST_F(ConfigFileTest, DownloadedConfigurationSavedAndLoadedBack)
{
    ScriptedMsgBox box;
    {
        sim::SimLink link(sim::Family::QZ, QStringLiteral("QZN_2.4.000 H"), false, true);
        InstallActivities(form<frmMain>());
        installAnswerDecoder();
        ASSERT_TRUE(DownloadConfigurazione(0).ok());
    }
    ASSERT_EQ(gDeviceSWVersion.Major, 2);
    const QStringList before = shownState();
    EXPECT_NE(form<frmMain>().TCfg_Param(0)->text(), QString());
    const QString first = tempPath(QStringLiteral("device.qzk"));
    ASSERT_TRUE(SalvaParametriQZ(first));
    const QByteArray bytes = bytesOf(first);
    EXPECT_TRUE(bytes.contains("\r\nVersSwStr = QZN_2.4.000 H\r\n"));

    const int32_t actType = gDeviceSWVersion.ActType;
    clearWindows();
    initLists();
    box.clear();
    ASSERT_TRUE(CaricaParametriQZK(first));
    EXPECT_EQ(shownState().join(u'\n').toStdString(), before.join(u'\n').toStdString());
    EXPECT_EQ(gDeviceSWVersion.ActType, actType);
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.calls()[0].text, QStringLiteral("File Vers.: QZN_2.4.000 H  Device Vers: QZN_2.4.000 H"));
    const QString second = tempPath(QStringLiteral("again.qzk"));
    ASSERT_TRUE(SalvaParametriQZ(second));
    EXPECT_EQ(bytesOf(second).toStdString(), bytes.toStdString());
}

TEST_F(ConfigFileTest, DamagedFileChangesNothingAndNamesFileAndLine)
{
    ScriptedMsgBox box;
    fillLikeDownload();
    const QString good = tempPath(QStringLiteral("good.qzk"));
    ASSERT_TRUE(SalvaParametriQZ(good));
    QByteArray bytes = bytesOf(good);
    bytes.replace("Cfg_Param-84 = 7  - MEDIUM", "Cfg_Param-84 = 99999  - MEDIUM");
    const QString bad = tempPath(QStringLiteral("bad.qzk"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const int line = int(bytes.left(bytes.indexOf("Cfg_Param-84")).count('\n')) + 1;

    form<frmMain>().TCfg_Param(0)->setText(QStringLiteral("on screen"));
    const QStringList before = shownState();
    EXPECT_FALSE(CaricaParametriQZK(bad));
    EXPECT_EQ(shownState().join(u'\n').toStdString(), before.join(u'\n').toStdString());
    EXPECT_FALSE(gBloccoEventi);
    ASSERT_EQ(box.calls().size(), 1u);
    const QString msg = box.calls()[0].text;
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Error 6 in Sub CaricaParametriQZK"))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(bad));
    EXPECT_TRUE(msg.contains(QStringLiteral("line %1").arg(line))) << msg.toStdString();

    box.clear();
    EXPECT_FALSE(CaricaParametriQZK(tempPath(QStringLiteral("missing.qzk"))));
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_TRUE(box.calls()[0].text.startsWith(QStringLiteral("Error 53 in Sub CaricaParametriQZK")));
    EXPECT_TRUE(box.calls()[0].text.contains(QStringLiteral("missing.qzk")));
    EXPECT_EQ(shownState().join(u'\n').toStdString(), before.join(u'\n').toStdString());
}

TEST_F(ConfigFileTest, HandMadeFileLoadsAsWritten)
{
    ScriptedMsgBox box;
    setDevice(QStringLiteral("QZ_2.6.000"), 2);
    form<FrmCalibration>().TILDacOffset->setText(QStringLiteral("5"));
    ASSERT_TRUE(CaricaParametriQZK(dataFile("hand_qz.qzk")));
    frmMain &m = form<frmMain>();
    EXPECT_EQ(m.TCfg_Param(0)->text(), QStringLiteral("3.75"));
    EXPECT_EQ(m.TCfg_Param(1)->text(), QStringLiteral("4.25"));
    EXPECT_EQ(m.TCfg_Param(9)->text(), QString());
    EXPECT_EQ(m.TDeadBand->text(), QStringLiteral("0.50"));
    EXPECT_EQ(m.TCfg_Param(94)->text(), QStringLiteral("OFF"));
    EXPECT_EQ(m.CckCfg_Param(2)->checkState(), Qt::Checked);   // integral time 120 > 0
    EXPECT_EQ(m.CckCfg_Param(3)->checkState(), Qt::Unchecked); // 0
    EXPECT_EQ(m.CckCfg_Param(95)->checkState(), Qt::Checked);
    EXPECT_EQ(GetCmbCfgParamValue(26), 3);
    EXPECT_EQ(GetCmbCfgParamValue(79), -1);
    EXPECT_FLOAT_EQ(GetUserCurvePoint(2), 12.5f);
    EXPECT_EQ(GetCfgPar68_69(1), 5);
    EXPECT_EQ(GetCfgPar68_69(2), 65536);
    EXPECT_EQ(form<FrmDigOutsCfg>().TCfg_Param_72_74(3)->text(), QStringLiteral("2.5"));
    EXPECT_EQ(GetOptCfgParValue(81), 1);
    EXPECT_EQ(GetActSize(), 7);
    EXPECT_EQ(g4mAPosition, 1);
    EXPECT_EQ(m.CkQExit100->checkState(), Qt::Checked);
    EXPECT_EQ(m.TQuickExit100->text(), QStringLiteral("99.5"));
    EXPECT_EQ(m.CmbPressureFallBack->currentIndex(), 1);
    EXPECT_EQ(form<FrmDigOutsCfg>().CkPressureSSD->checkState(), Qt::Checked);
    EXPECT_EQ(form<FrmCalibration>().TSerialNr->text(), QStringLiteral("123456789"));
    EXPECT_EQ(form<FrmCalibration>().TILDacOffset->text(), QStringLiteral("5")); // QZM line, QZ device
    EXPECT_EQ(gDeviceSWVersion.ActType, 2);
    EXPECT_EQ(gFileSWVersion.ActType, 0); // 7 is no actuator kind
    EXPECT_EQ(gFileSWVersion.Major, 2);
    EXPECT_EQ(gFileSWVersion.Minor, 4);
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.calls()[0].text, QStringLiteral("File Vers.: QZ_2.4.000  Device Vers: QZ_2.6.000"));
}

TEST_F(ConfigFileTest, GatedLinesFollowTheConnectedDevice)
{
    fillLikeDownload();
    struct Case {
        QString version;
        int32_t actType;
        QStringList present, absent;
    };
    const Case cases[] = {
        {QStringLiteral("QZ_2.4.000"), 1,
         {QStringLiteral("Cfg_Param-188 = "), QStringLiteral("Cfg_Param-198 = 2"), QStringLiteral("Cfg_Param-201 = 1"),
          QStringLiteral("Cfg_ParamID-203 = "), QStringLiteral("Cfg_ParamID-193 = 1")},
         {QStringLiteral("Cfg_ParamID-206"), QStringLiteral("Cfg_ParamID-207")}},
        {QStringLiteral("QZ_2.4.000"), 2, {QStringLiteral("Cfg_Param-188 = ")}, {QStringLiteral("Cfg_Param-198")}},
        {QStringLiteral("QZM_2.2.018"), 2,
         {QStringLiteral("Cfg_ParamID-203 = ")},
         {QStringLiteral("Cfg_Param-188"), QStringLiteral("Cfg_Param-201"), QStringLiteral("Cfg_ParamID-206"),
          QStringLiteral("Cfg_ParamID-207"), QStringLiteral("Cfg_ParamID-193")}},
    };
    for (const Case &c : cases) {
        setDevice(c.version, c.actType);
        gPortCom = 1; // a device is connected
        const QStringList lines = BuildConfigFileLines(CollectConfigFileValues());
        const QString all = lines.join(u'\n');
        for (const QString &p : c.present)
            EXPECT_TRUE(all.contains(p)) << c.version.toStdString() << " " << p.toStdString();
        for (const QString &a : c.absent)
            EXPECT_FALSE(all.contains(a)) << c.version.toStdString() << " " << a.toStdString();
        EXPECT_TRUE(lines.last().startsWith(QStringLiteral("VersSwStr = ") + c.version));
    }
}

TEST_F(ConfigFileTest, MenusUseTheDialogAndTheFileActivity)
{
    ScriptedMsgBox box;
    fillLikeDownload();
    frmMain &m = form<frmMain>();
    int dialogs = 0;
    QString answer;
    QStringList filters;
    frmMain::fileMenuHooks().chooseFile = [&](QFileDialog &d) {
        ++dialogs;
        EXPECT_TRUE(gAttFileDialog);
        filters = d.nameFilters();
        EXPECT_EQ(d.property("Filter").toString(), QStringLiteral("Formato QZ-QZM (*.qzk) |*.qzk"));
        return answer;
    };

    // Save, then a second save over the same name is refused by "No".
    const QString path = tempPath(QStringLiteral("menu.qzk"));
    answer = path;
    m.MnuSave_Click();
    EXPECT_EQ(filters, QStringList{QStringLiteral("Formato QZ-QZM (*.qzk)")});
    EXPECT_FALSE(gAttFileDialog);
    const QByteArray saved = bytesOf(path);
    ASSERT_FALSE(saved.isEmpty());
    m.TCfg_Param(0)->setText(QStringLiteral("42"));
    box.answer(vbNo);
    m.MnuSave_Click();
    EXPECT_TRUE(box.anyContains(QStringLiteral("File Already Exist, OverWrite?")));
    EXPECT_EQ(bytesOf(path), saved);

    // Cancelled load: nothing changes.
    m.CckTuningMONO->setCheckState(Qt::Checked);
    answer = QString();
    m.MnuLoad_Click();
    EXPECT_EQ(gStatoConfigurazione, 0);
    EXPECT_EQ(m.CckTuningMONO->checkState(), Qt::Checked);
    EXPECT_EQ(m.TCfg_Param(0)->text(), QStringLiteral("42"));

    // A file command while another one runs does nothing.
    gAttFileDialog = true;
    const int shown = dialogs;
    m.MnuLoad_Click();
    m.MnuSave_Click();
    m.MnuReport_Click();
    EXPECT_EQ(dialogs, shown);
    gAttFileDialog = false;

    // A load: values from the file, MONO cleared, state "from a file".
    answer = path;
    m.MnuLoad_Click();
    EXPECT_EQ(m.TCfg_Param(0)->text(), QStringLiteral("0.3"));
    EXPECT_EQ(m.CckTuningMONO->checkState(), Qt::Unchecked);
    EXPECT_EQ(gStatoConfigurazione, 1);
    EXPECT_EQ(panelBackColor(m.ShapePosSensor), QColor(253, 253, 50)) << "calibration panels too";
    EXPECT_FALSE(gAttFileDialog);
    EXPECT_FALSE(gBloccoEventi);
}

// A configuration prepared for the commissioning day with no device
// connected: a file loaded with File > Load, new values confirmed in the
// entry dialogs of fields of each write kind (a single-precision gain, a
// scaled whole number, a byte, the stability factor's OFF), a list and a
// check box changed. Each confirmed field shows its value, marked as not
// sent to any device, its tip saying whether an upload writes it or it has
// to be sent from its own field (the dead band); File > Save writes them
// where the loaded file had its own, every other byte as loaded; and
// loading the saved file shows them.
TEST_F(ConfigFileTest, OfflineEditsOfALoadedFileGoIntoTheSavedFile)
{
    ScriptedMsgBox box;
    ASSERT_LT(gPortCom, 1);
    fillLikeDownload();
    const QString source = tempPath(QStringLiteral("prepared.qzk"));
    ASSERT_TRUE(SalvaParametriQZ(source));
    const QByteArray loaded = bytesOf(source);
    clearWindows();
    initLists();
    frmMain &m = form<frmMain>();
    QString chosen = source;
    frmMain::fileMenuHooks().chooseFile = [&chosen](QFileDialog &) { return chosen; };
    m.MnuLoad_Click();
    ASSERT_EQ(m.TCfg_Param(0)->text(), QStringLiteral("0.3"));

    struct Entry {
        std::function<void()> open; // the field's commit gesture
        QLineEdit *field;
        const char *typed;
        const char *shown;   // the field afterwards
        const char *oldLine; // its line in the loaded file
        const char *newLine; // and in the saved one
        bool uploaded;       // an upload writes it
    };
    const Entry entries[] = {
        {[&m] { m.TCfg_Param_MouseUp(0); }, m.TCfg_Param(0), "2.5", "2.5", "Cfg_Param-0 = 0.3", "Cfg_Param-0 = 2.5",
         true},
        {[&m] { m.TDeadBand_MouseUp(); }, m.TDeadBand, "1.25", "1.25", "Cfg_Param-6 = 0.50", "Cfg_Param-6 = 1.25",
         false},
        {[&m] { m.TCfg_Param_MouseUp(42); }, m.TCfg_Param(42), "7", "7", "Cfg_Param-42 = 63", "Cfg_Param-42 = 7",
         true},
        {[&m] { m.TCfg_Param_MouseUp(94); }, m.TCfg_Param(94), "OFF", "OFF", "Cfg_Param-94 = 25", "Cfg_Param-94 = ",
         true},
    };
    for (const Entry &e : entries) {
        SCOPED_TRACE(e.typed);
        e.open();
        ASSERT_TRUE(formLoaded<FrmSendPar>());
        FrmSendPar &d = form<FrmSendPar>();
        if (QString::fromLatin1(e.typed) == QStringLiteral("OFF")) {
            d.CkOFF->setChecked(true);
            d.CkOFF_Click();
        } else {
            d.TParGen->setText(QString::fromLatin1(e.typed));
        }
        d.CmdInvia_Click();
        EXPECT_FALSE(formLoaded<FrmSendPar>()) << "the dialog closes";
        EXPECT_EQ(e.field->text(), QString::fromLatin1(e.shown));
        EXPECT_TRUE(m.IsMarkedNotInDevice(e.field));
        EXPECT_EQ(e.field->toolTip(),
                  e.uploaded ? QStringLiteral("Not sent: entered with no device connected; File > Save keeps it, an "
                                              "upload writes it")
                             : QStringLiteral("Not sent: entered with no device connected; File > Save keeps it, the "
                                              "upload never writes it: send it from its own field once connected"));
    }
    // A value beyond its limits is refused as online, and the field keeps its own.
    m.TCfg_Param_MouseUp(1);
    form<FrmSendPar>().TParGen->setText(QStringLiteral("30"));
    form<FrmSendPar>().CmdInvia_Click();
    EXPECT_EQ(form<FrmSendPar>().LbErr->text(), QStringLiteral("Value out of range 0.1 25"));
    form<FrmSendPar>().CmdAnnulla_Click();
    EXPECT_EQ(m.TCfg_Param(1)->text(), QStringLiteral("1.8"));
    EXPECT_FALSE(m.IsMarkedNotInDevice(m.TCfg_Param(1)));
    // A list and a check box take the edit as they did.
    const QByteArray listBefore = "Cfg_Param-26 = " + QByteArray::number(GetCmbCfgParamValue(26)) + "  - " +
                                  Trim(GetCmbCfgParamText(26)).toLatin1();
    m.CmbCfg_Param(26)->setCurrentIndex(0);
    const int16_t listCode = GetCmbCfgParamValue(26);
    ASSERT_NE(listCode, 3);
    const QByteArray listAfter =
        "Cfg_Param-26 = " + QByteArray::number(listCode) + "  - " + Trim(GetCmbCfgParamText(26)).toLatin1();
    m.CckCfg_Param(25)->setCheckState(Qt::Unchecked);

    chosen = tempPath(QStringLiteral("prepared for commissioning.qzk"));
    m.MnuSave_Click();
    // Every line between line ends, the first one too.
    QByteArray expected = "\r\n" + loaded;
    const auto replaceLine = [&expected](const QByteArray &from, const QByteArray &to) {
        const QByteArray a = "\r\n" + from + "\r\n";
        ASSERT_TRUE(expected.contains(a)) << from.toStdString();
        expected.replace(a, "\r\n" + to + "\r\n");
    };
    for (const Entry &e : entries)
        replaceLine(e.oldLine, e.newLine);
    replaceLine(listBefore, listAfter);
    replaceLine("Cfg_Param-25 = 1", "Cfg_Param-25 = 0");
    EXPECT_EQ(bytesOf(chosen).toStdString(), expected.mid(2).toStdString());

    // Fresh windows, then the saved file.
    clearWindows();
    initLists();
    frmMain &again = form<frmMain>();
    again.MnuLoad_Click();
    EXPECT_EQ(again.TCfg_Param(0)->text(), QStringLiteral("2.5"));
    EXPECT_EQ(again.TDeadBand->text(), QStringLiteral("1.25"));
    EXPECT_EQ(again.TCfg_Param(42)->text(), QStringLiteral("7"));
    EXPECT_EQ(again.TCfg_Param(94)->text(), QStringLiteral("OFF"));
    EXPECT_EQ(again.CckCfg_Param(25)->checkState(), Qt::Unchecked);
    EXPECT_EQ(GetCmbCfgParamValue(26), listCode);
}

// Values that do not fit the type they are read into are refused while the
// file is checked: the message names the file and the line, and nothing on
// screen or in the stores has changed.
TEST_F(ConfigFileTest, ValuesBeyondTheirTypeAreRefusedBeforeAnythingChanges)
{
    ScriptedMsgBox box;
    fillLikeDownload();
    const QString good = tempPath(QStringLiteral("good.qzk"));
    ASSERT_TRUE(SalvaParametriQZ(good));
    const QByteArray bytes = bytesOf(good);
    const int afterLine = int(bytes.left(bytes.indexOf("Cfg_Param-23 = ")).count('\n'));
    const char *badLines[] = {
        "Cfg_Param-2 = 1e39",    "Cfg_Param-74 = 1e400",     "Cfg_Param-51 = 1e39",      "Cfg_ParamID-60 = -1e39",
        "Cfg_Param-196 = 4e38",  "Cfg_Param-6 = 1e400",      "Cfg_Param-94 = 1e10",      "Cfg_Param-198 = 1e5",
        "Cfg_Param-26 = 1e5  - x", "Cfg_Param-68 = 3e9",
    };
    const QStringList before = shownState();
    for (const char *badLine : badLines) {
        QByteArray damaged = bytes;
        const int at = int(damaged.indexOf("Cfg_Param-23 = "));
        damaged.insert(at, QByteArray(badLine) + "\r\n");
        const QString bad = tempPath(QStringLiteral("big.qzk"));
        {
            QFile f(bad);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(damaged);
        }
        box.clear();
        EXPECT_FALSE(CaricaParametriQZK(bad)) << badLine;
        ASSERT_EQ(box.calls().size(), 1u) << badLine;
        const QString msg = box.calls()[0].text;
        EXPECT_TRUE(msg.startsWith(QStringLiteral("Error 6 in Sub CaricaParametriQZK"))) << msg.toStdString();
        EXPECT_TRUE(msg.contains(bad)) << msg.toStdString();
        EXPECT_TRUE(msg.contains(QStringLiteral("line %1: %2").arg(afterLine + 1).arg(QLatin1String(badLine))))
            << msg.toStdString();
        EXPECT_EQ(shownState().join(u'\n').toStdString(), before.join(u'\n').toStdString()) << badLine;
        EXPECT_FALSE(gBloccoEventi);
    }
}

// Large numbers and numbers with many decimals survive any number of loads
// and saves: the file's bytes stay the same from the first save on.
TEST_F(ConfigFileTest, FiveSaveLoadRoundsOfLargeValuesKeepTheBytes)
{
    ScriptedMsgBox box;
    fillLikeDownload();
    const QString path = tempPath(QStringLiteral("large.qzk"));
    ASSERT_TRUE(SalvaParametriQZ(path));
    QByteArray bytes = bytesOf(path);
    const struct { const char *from, *to; } large[] = {
        {"Cfg_Param-51 = 6.25", "Cfg_Param-51 = 12345678"},   {"Cfg_Param-52 = 12.50", "Cfg_Param-52 = 993048.594477"},
        {"Cfg_Param-53 = 18.75", "Cfg_Param-53 = -2147483.5"}, {"Cfg_Param-54 = 25.00", "Cfg_Param-54 = 16777215.005"},
        {"Cfg_Param-72 = 12.50", "Cfg_Param-72 = 2000000000"}, {"Cfg_Param-73 = 87.25", "Cfg_Param-73 = 2147483647"},
        {"Cfg_Param-74 = 2.5", "Cfg_Param-74 = 99999.95"},
    };
    for (const auto &l : large) {
        ASSERT_TRUE(bytes.contains(l.from)) << l.from;
        bytes.replace(l.from, l.to);
    }
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray first;
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(CaricaParametriQZK(path)) << round;
        ASSERT_TRUE(SalvaParametriQZ(path)) << round;
        if (round == 0)
            first = bytesOf(path);
        else
            EXPECT_EQ(bytesOf(path).toStdString(), first.toStdString()) << "round " << round;
    }
    EXPECT_TRUE(first.contains("\r\nCfg_Param-51 = 12345678.00\r\n"));
    EXPECT_TRUE(first.contains("\r\nCfg_Param-72 = 2000000000.00\r\n"));
    EXPECT_TRUE(first.contains("\r\nCfg_Param-73 = 2147483647.00\r\n"));
}

// File > Load of a file that is no configuration (a recording, a report, an
// empty file): refused with its name, nothing on screen changes and the
// device is still polled. A real configuration loads and says beside the
// communication lamp that the device is not polled until an upload or a
// download; back on the device's values the words go.
TEST_F(ConfigFileTest, FileLoadRefusesAFileWithoutConfigurationAndSaysWhenPollingStops)
{
    ScriptedMsgBox box;
    fillLikeDownload();
    frmMain &m = form<frmMain>();
    const QString kNotPolled = QStringLiteral("values from a file: the device is not polled until Upload or Download");
    const auto notPolledShown = [&m, &kNotPolled] {
        for (const QLabel *l : m.findChildren<QLabel *>())
            if (l->text() == kNotPolled && l->isVisibleTo(&m))
                return true;
        return false;
    };
    QString answer;
    frmMain::fileMenuHooks().chooseFile = [&answer](QFileDialog &) { return answer; };
    const QStringList before = shownState();
    const struct {
        const char *name;
        QByteArray bytes;
    } notConfigurations[] = {
        {"DataRec.csv", "27.790, 50, 50, 0, 12, 6.00, 2.50, 1.00,\r\n27.890, 50, 50, 0, 12, 6.00, 2.50, 1.00,\r\n"},
        {"Step Response 2026_03_04 10_20_30.rtf",
         "{\\rtf1\\ansi\\deff0 {\\fonttbl{\\f0 Arial;}}\r\n\\pard Step\\par }\r\n"},
        {"empty.qzk", ""},
    };
    for (const auto &c : notConfigurations) {
        SCOPED_TRACE(c.name);
        answer = tempPath(QString::fromLatin1(c.name));
        {
            QFile f(answer);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        box.clear();
        m.MnuLoad_Click();
        EXPECT_EQ(shownState().join(u'\n').toStdString(), before.join(u'\n').toStdString());
        EXPECT_EQ(gStatoConfigurazione, 0) << "the device is still polled";
        EXPECT_NE(panelBackColor(m.ShapeCfg2), QColor(253, 253, 50)) << "no panel turns yellow";
        ASSERT_EQ(box.calls().size(), 1u);
        EXPECT_TRUE(box.calls()[0].text.contains(QDir::toNativeSeparators(answer))) << qPrintable(box.calls()[0].text);
        EXPECT_FALSE(box.anyContains(QStringLiteral("File Vers.:")));
        EXPECT_FALSE(notPolledShown());
    }

    const QString real = tempPath(QStringLiteral("real.qzk"));
    ASSERT_TRUE(SalvaParametriQZ(real));
    answer = real;
    m.MnuLoad_Click();
    EXPECT_EQ(gStatoConfigurazione, 1);
    EXPECT_TRUE(notPolledShown());
    m.SetStatoConfigurazione(0, true);
    EXPECT_FALSE(notPolledShown());
}
