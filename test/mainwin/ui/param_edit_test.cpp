// Parameter editing from the main window against the simulated positioner:
// the commit of a field opens the value entry dialog set up from the
// parameter table, the dialog writes the device, and check boxes and lists
// write as they change (with the event-blocking guard, the put-back after a
// refused write and the MONO twin copy).
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "device/ui/frm_q_exit100_en.h"
#include "link/ui/decode_response.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/frm_main.h"
#include "mainwin/ui/param_editing.h"
#include "mainwin/ui/twin_params.h"
#include "params/option_texts.h"
#include "params/par_table.h"
#include "params/password_level.h"
#include "params/sw_version.h"
#include "params/text_helpers.h"
#include "params/ui/frm_edit_par.h"
#include "params/ui/frm_send_par.h"
#include "params/ui/frm_send_str.h"
#include "sim/sim_link.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLocale>
#include <QPushButton>
#include <algorithm>

namespace {

class ParamEditTest : public NmqzTest {
protected:
    void SetUp() override
    {
        NmqzTest::SetUp();
        QLocale::setDefault(QLocale::c());
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::system());
        NmqzTest::TearDown();
    }
    // Selected option codes by list index, for the list operations.
    void serviceMode(int16_t code)
    {
        optionListHooks().getCmbCfgParamValue = [code](int16_t i) -> int16_t { return i == 18 ? code : -1; };
    }
};

struct EntrySetup {
    int16_t index;
    double limInf, limSup, fatMolt, fatSlider;
    const char *format;
    int16_t writeCmd;
    bool useOff;
};

TEST_F(ParamEditTest, CommitOpensTheDialogSetUpForTheParameter)
{
    frmMain &w = form<frmMain>();
    const EntrySetup rows[] = {
        {0, 0.1, 25, 1, 10, "0.0", 128, false},      {3, 100, 100000, 1, 1, "0", 128, false},
        {5, 0, 1000, 1, 1, "0", 128, false},         {8, 0, 4095, 1, 1, "0", 130, false},
        {12, -5, 5, 20, 20, "0.00", 130, false},     {31, 0, 327.67, 100, 100, "0.00", 130, false},
        {38, -20, 120, 100, 100, "0.00", 130, false}, {41, 0, 10, 10, 10, "0.0", 130, false},
        {42, 0, 255, 1, 1, "0", 132, false},         {43, 0, 100, 100, 100, "0.00", 130, false},
        {44, 0, 10, 10, 10, "0.0", 132, false},      {50, 0, 65535, 1, 1, "0", 130, false},
        {76, 0, 1023, 1, 1, "0", 130, false},        {77, 0, 50, 100, 10, "0.0", 130, false},
        {78, 50, 120, 100, 10, "0.0", 130, false},   {94, 5, 200, 1, 10, "0", 130, true},
    };
    for (const EntrySetup &r : rows) {
        SCOPED_TRACE(r.index);
        w.TCfg_Param(r.index)->setText(QStringLiteral("1"));
        w.LCfg_Param(r.index)->setText(QStringLiteral(" Caption %1").arg(r.index));
        w.TCfg_Param_MouseUp(r.index);
        ASSERT_TRUE(formLoaded<FrmSendPar>());
        FrmSendPar &d = form<FrmSendPar>();
        EXPECT_EQ(d.LimInf, r.limInf);
        EXPECT_EQ(d.LimSup, r.limSup);
        EXPECT_EQ(d.FatMolt, r.fatMolt);
        EXPECT_EQ(d.FatSlider, r.fatSlider);
        EXPECT_EQ(d.FormatStr, QString::fromLatin1(r.format));
        EXPECT_EQ(d.HARTsetcmd, r.writeCmd);
        EXPECT_EQ(d.HARTparcmd, GetParCode(r.index));
        EXPECT_EQ(d.bUseOff, r.useOff);
        EXPECT_EQ(d.CkOFF->isVisibleTo(&d), r.useOff);
        EXPECT_EQ(d.LbNomePar->text(), QStringLiteral(" Caption %1").arg(r.index));
        EXPECT_EQ(d.TParGen->text(), QStringLiteral("1"));
        EXPECT_FALSE(d.LbErr->isVisibleTo(&d));
        // The write command is the one of the parameter's kind.
        EXPECT_EQ(d.HARTsetcmd, GetParWriteCmd(r.index));
    }
    // A dialog still open for the stability factor is re-targeted to Kp
    // without the "OFF" offer.
    w.TCfg_Param_MouseUp(94);
    w.TCfg_Param_MouseUp(0);
    EXPECT_FALSE(form<FrmSendPar>().bUseOff);
    EXPECT_FALSE(form<FrmSendPar>().CkOFF->isVisibleTo(&form<FrmSendPar>()));
    EXPECT_EQ(form<FrmSendPar>().HARTsetcmd, 128);
}

// The entry dialog of a main window field opens next to its field, the
// set-point's as every other; a number beyond any double is "out of
// limits" there as in every other field, in both entry dialogs; and a long
// message leaves both picture buttons their size.
TEST_F(ParamEditTest, EntryDialogOpensNextToItsFieldSaysOutOfLimitsAndKeepsItsButtons)
{
    frmMain &w = form<frmMain>();
    w.move(0, 0);
    w.show();
    QCoreApplication::processEvents();
    // The gap between two rectangles (0 when they touch or overlap).
    const auto gap = [](const QRect &a, const QRect &b) {
        const int dx = std::max({0, a.left() - b.right(), b.left() - a.right()});
        const int dy = std::max({0, a.top() - b.bottom(), b.top() - a.bottom()});
        return std::max(dx, dy);
    };
    for (const int16_t index : {int16_t(38), int16_t(47), int16_t(0)}) {
        SCOPED_TRACE(index);
        QLineEdit *field = w.TCfg_Param(index);
        field->setText(QStringLiteral("1"));
        w.TCfg_Param_MouseUp(index);
        ASSERT_TRUE(formLoaded<FrmSendPar>());
        FrmSendPar &d = form<FrmSendPar>();
        QCoreApplication::processEvents();
        const QRect at(field->mapToGlobal(QPoint(0, 0)), field->size());
        EXPECT_LE(gap(d.frameGeometry(), at), 40)
            << "dialog at " << d.x() << "," << d.y() << ", field at " << at.x() << "," << at.y();
        d.CmdAnnulla_Click();
        QCoreApplication::processEvents();
    }
    w.hide();

    FrmEditPar &edit = form<FrmEditPar>();
    edit.LbNomePar->setText(QStringLiteral("Input start"));
    edit.LimInf = -5;
    edit.LimSup = 105;
    w.TCfg_Param(38)->setText(QStringLiteral("1"));
    w.TCfg_Param_MouseUp(38);
    FrmSendPar &send = form<FrmSendPar>();
    const QString setPoint = send.LbNomePar->text().trimmed();
    const struct {
        ParEntryDialog *dialog;
        QString said;
    } dialogs[] = {{&send, setPoint + QStringLiteral(" out of limits")},
                   {&edit, QStringLiteral("Input start out of limits")}};
    for (const auto &c : dialogs) {
        SCOPED_TRACE(c.dialog->windowTitle().toStdString());
        ParEntryDialog &d = *c.dialog;
        d.LbErr->setVisible(false);
        for (const char *typed : {"1E400", "-1E400"}) {
            d.TParGen->setText(QString::fromLatin1(typed));
            d.CmdInvia_Click();
            EXPECT_EQ(d.LbErr->text(), c.said) << typed;
            EXPECT_TRUE(d.LbErr->isVisibleTo(&d));
        }
        d.ShowError(QStringLiteral("Value out of range:   ") + CStr(-1e30) + QStringLiteral("  -  ") + CStr(1e30) +
                    QStringLiteral(" (a long message for the error line of the dialog)"));
        d.show();
        QCoreApplication::processEvents();
        for (const QPushButton *b : {d.CmdInvia, d.CmdAnnulla}) {
            EXPECT_GE(b->width(), 60) << b->objectName().toStdString();
            EXPECT_GE(b->height(), 24) << b->objectName().toStdString();
            EXPECT_FALSE(b->geometry().intersects(d.LbErr->geometry())) << b->objectName().toStdString();
        }
        d.hide();
    }
}

TEST_F(ParamEditTest, FieldsThatOnlyShowOpenNothing)
{
    frmMain &w = form<frmMain>();
    for (int16_t i : {27, 28, 29, 30, 35, 36, 37, 39, 49, 86, 87, 88, 89}) {
        w.TCfg_Param(i)->setText(QStringLiteral("1"));
        w.TCfg_Param_MouseUp(i);
        EXPECT_FALSE(formLoaded<FrmSendPar>()) << i;
    }
}

TEST_F(ParamEditTest, RangeLimitsThatDependOnOtherFields)
{
    frmMain &w = form<frmMain>();
    struct Case {
        int16_t index;
        const char *other; // text of the paired field (34 for 33, 33 for 34)
        double limInf, limSup;
    };
    const Case cases[] = {
        {33, "60", 0, 40}, {33, "60.5", 0, 40.5}, {33, "--", 0, 100},
        {34, "30.4", 50, 100}, {34, "30.5", 50, 100}, {34, "31.5", 52, 100}, {34, "x", 0, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        SCOPED_TRACE(c.other);
        w.TCfg_Param(c.index == 33 ? 34 : 33)->setText(QString::fromLatin1(c.other));
        w.TCfg_Param(c.index)->setText(QStringLiteral("45"));
        w.TCfg_Param_MouseUp(c.index);
        EXPECT_EQ(form<FrmSendPar>().LimInf, c.limInf);
        EXPECT_EQ(form<FrmSendPar>().LimSup, c.limSup);
    }
    // The fixed output value follows the service mode.
    const struct {
        int16_t mode;
        double li, ls;
    } modes[] = {{2, -10000, 10000}, {5, 0, 4096}, {3, 0, 1023}, {-1, 0, 1023}};
    w.TCfg_Param(47)->setText(QStringLiteral("0"));
    for (const auto &m : modes) {
        serviceMode(m.mode);
        w.TCfg_Param_MouseUp(47);
        EXPECT_EQ(form<FrmSendPar>().LimInf, m.li) << m.mode;
        EXPECT_EQ(form<FrmSendPar>().LimSup, m.ls) << m.mode;
    }
}

TEST_F(ParamEditTest, SingleFieldsUseTheirFixedCodes)
{
    frmMain &w = form<frmMain>();
    w.LCfg_Param(6)->setText(QStringLiteral(" Dead band (%)"));
    w.LCfg_Param(77)->setText(QStringLiteral(" Close"));
    w.LCfg_Param(78)->setText(QStringLiteral(" Open"));
    w.TDeadBand->setText(QStringLiteral("0.5"));
    w.TQuickExit0->setText(QStringLiteral("1"));
    w.TQuickExit100->setText(QStringLiteral("99"));
    struct Case {
        void (frmMain::*commit)();
        int32_t code;
        double li, ls, fm, fs;
        const char *format, *name, *text;
    };
    const Case cases[] = {
        {&frmMain::TDeadBand_MouseUp, 50, 0, 10, 100, 100, "0.00", " Dead band (%)", "0.5"},
        {&frmMain::TQuickExit0_MouseUp, 196, 0, 50, 100, 10, "0.0", " Close Quick Exit", "1"},
        {&frmMain::TQuickExit100_MouseUp, 197, 50, 120, 100, 10, "0.0", " Open Quick Exit", "99"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        (w.*c.commit)();
        FrmSendPar &d = form<FrmSendPar>();
        EXPECT_EQ(d.HARTsetcmd, 130);
        EXPECT_EQ(d.HARTparcmd, c.code);
        EXPECT_EQ(d.LimInf, c.li);
        EXPECT_EQ(d.LimSup, c.ls);
        EXPECT_EQ(d.FatMolt, c.fm);
        EXPECT_EQ(d.FatSlider, c.fs);
        EXPECT_EQ(d.FormatStr, QString::fromLatin1(c.format));
        EXPECT_EQ(d.LbNomePar->text(), QString::fromLatin1(c.name));
        EXPECT_EQ(d.TParGen->text(), QString::fromLatin1(c.text));
        EXPECT_FALSE(d.bUseOff);
    }
}

// One value of each kind committed, written and stored by the device.
TEST_F(ParamEditTest, ValueOfEachKindIsWrittenScaled)
{
    ScriptedMsgBox boxes;
    sim::SimLink link;
    installAnswerDecoder();
    frmMain &w = form<frmMain>();
    struct Case {
        int16_t index;
        const char *typed;
        int command;
    };
    const Case cases[] = {
        {0, "2.5", 128},  // single, Kp
        {33, "12.5", 130}, // 32-bit, hundredths of a percent
        {42, "7", 132},    // byte, damping factor
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        const int32_t code = GetParCode(c.index);
        w.TCfg_Param(c.index)->setText(QStringLiteral("1"));
        w.TCfg_Param_MouseUp(c.index);
        FrmSendPar &d = form<FrmSendPar>();
        // An out-of-range value is refused with the message and nothing goes out.
        link.device->requests.clear();
        d.TParGen->setText(QStringLiteral("1000"));
        d.CmdInvia_Click();
        EXPECT_EQ(d.LbErr->text(), QStringLiteral("Value out of range ") + CStr(d.LimInf) + QStringLiteral(" ") +
                                       CStr(d.LimSup));
        EXPECT_TRUE(link.device->requests.empty());
        d.TParGen->setText(QString::fromLatin1(c.typed));
        d.CmdInvia_Click();
        EXPECT_FALSE(formLoaded<FrmSendPar>());
        ASSERT_FALSE(link.device->requests.empty());
        EXPECT_EQ(link.device->requests.back().command, c.command);
        EXPECT_EQ(link.seen().back().second, code);
        // The device's echo is what the field shows.
        EXPECT_EQ(ValPunto(w.TCfg_Param(c.index)->text()), ValPunto(QString::fromLatin1(c.typed)));
        EXPECT_NE(w.TCfg_Param(c.index)->text(), QStringLiteral("1"));
    }
    EXPECT_EQ(link.device->single(GetParCode(0)), 2.5f);
    EXPECT_EQ(link.device->longValue(GetParCode(33)), 1250);
    EXPECT_EQ(link.device->byteValue(GetParCode(42)), 7);
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(ParamEditTest, FieldWithoutANumberIsReadFirst)
{
    sim::SimLink link;
    frmMain &w = form<frmMain>();
    for (int16_t i : {0, 42, 33}) {
        link.device->requests.clear();
        w.TCfg_Param(i)->setText(QString());
        w.TCfg_Param_MouseUp(i);
        ASSERT_FALSE(link.device->requests.empty());
        EXPECT_EQ(link.seen().back(), std::make_pair(int(GetParReadCmd(i)), int(GetParCode(i)))) << i;
        EXPECT_TRUE(formLoaded<FrmSendPar>());
    }
    // A numeric field opens at once.
    link.device->requests.clear();
    w.TCfg_Param(0)->setText(QStringLiteral("0.5"));
    w.TCfg_Param_MouseUp(0);
    EXPECT_TRUE(link.device->requests.empty());
}

TEST_F(ParamEditTest, CheckBoxesWriteOnlyWhenTheUserChangesThem)
{
    sim::SimLink link;
    frmMain &w = form<frmMain>();
    const int32_t c25 = GetParCode(25);
    link.device->setByte(c25, 0);

    w.CckCfg_Param(25)->setChecked(true);
    EXPECT_EQ(link.device->byteValue(c25), 1);
    EXPECT_EQ(link.device->requests.back().command, 132);

    // Filled by the program: nothing is sent.
    link.device->requests.clear();
    gBloccoEventi = true;
    w.CckCfg_Param(25)->setChecked(false);
    w.CckCfg_Param(45)->setChecked(true);
    gBloccoEventi = false;
    // Travel-control flags never write.
    w.CckCfg_Param(19)->setChecked(true);
    w.CckCfg_Param(22)->setChecked(true);
    EXPECT_TRUE(link.device->requests.empty());

    // Ti: ticking writes nothing, clearing writes 0 with command 128; the
    // time field follows the box either way.
    gPasswordLevel = 1;
    const int32_t ti = GetParCode(2);
    link.device->setSingle(ti, 250);
    w.CckCfg_Param(2)->setChecked(true);
    EXPECT_TRUE(link.device->requests.empty());
    EXPECT_TRUE(w.TCfg_Param(2)->isEnabled());
    w.CckCfg_Param(2)->setChecked(false);
    EXPECT_EQ(link.device->requests.back().command, 128);
    EXPECT_EQ(link.device->single(ti), 0.0f);
    EXPECT_FALSE(w.TCfg_Param(2)->isEnabled());
}

TEST_F(ParamEditTest, RefusedWriteIsReportedOnceAndTheControlPutBack)
{
    ScriptedMsgBox boxes;
    sim::SimLink link;
    frmMain &w = form<frmMain>();
    link.device->requests.clear();
    link.messages.clear();

    const int32_t c25 = GetParCode(25);
    link.device->setByte(c25, 0);
    link.device->injectFault(sim::SimFault{sim::SimFault::ResponseCode, 3, 132, 1});
    w.CckCfg_Param(25)->setChecked(true);
    EXPECT_FALSE(w.CckCfg_Param(25)->isChecked()); // back to what the device holds
    int reports = 0;
    for (const QString &m : link.messages)
        if (m.contains(QStringLiteral("Field Device Response on CMD 132")))
            ++reports;
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(boxes.calls().empty()); // the handler adds no message

    // A busy device is retried: the report carries the try number.
    link.messages.clear();
    link.device->injectFault(sim::SimFault{sim::SimFault::ResponseCode, 136, 132, 1});
    w.CckCfg_Param(25)->setChecked(true);
    EXPECT_TRUE(w.CckCfg_Param(25)->isChecked());
    EXPECT_EQ(link.device->byteValue(c25), 1);
    ASSERT_EQ(link.messages.size(), 1);
    EXPECT_TRUE(link.messages[0].contains(QStringLiteral("1) Field Device Response on CMD 132")));

    // A list goes back to its entry as well.
    QComboBox *fb = w.CmbPressureFallBack;
    gBloccoEventi = true;
    fb->clear();
    fb->addItems({QStringLiteral("OFF"), QStringLiteral("ON with manual recovery"),
                  QStringLiteral("ON with automatic recovery")});
    fb->setCurrentIndex(0);
    gBloccoEventi = false;
    fb->setCurrentIndex(2);
    EXPECT_EQ(link.device->byteValue(198), 2);
    EXPECT_EQ(link.seen().back(), std::make_pair(132, 198));
    link.device->injectFault(sim::SimFault{sim::SimFault::ResponseCode, 3, 132, 1});
    fb->setCurrentIndex(1);
    EXPECT_EQ(fb->currentIndex(), 2);
}

TEST_F(ParamEditTest, OfflineTheValueOnScreenStays)
{
    frmMain &w = form<frmMain>();
    ASSERT_LT(gPortCom, 1);
    w.CckCfg_Param(25)->setChecked(true);
    EXPECT_TRUE(w.CckCfg_Param(25)->isChecked());
    w.CkQExit0->setChecked(true);
    EXPECT_TRUE(w.CkQExit0->isChecked());
}

TEST_F(ParamEditTest, QuickExitEnablesWriteTheirCodes)
{
    sim::SimLink link;
    frmMain &w = form<frmMain>();
    w.CkQExit0->setChecked(true);
    EXPECT_EQ(link.seen().back(), std::make_pair(132, 195));
    EXPECT_EQ(link.device->byteValue(195), 1);
    w.CkQExit100->setChecked(true);
    EXPECT_EQ(link.seen().back(), std::make_pair(132, 188));
    EXPECT_EQ(link.device->byteValue(188), 1);
}

TEST_F(ParamEditTest, MonoCopiesEveryOpeningValueToItsTwin)
{
    ScriptedMsgBox boxes;
    sim::SimLink link;
    frmMain &w = form<frmMain>();
    gBloccoEventi = true;
    w.TCfg_Param(0)->setText(QStringLiteral("2.5"));
    w.TCfg_Param(2)->setText(QStringLiteral("300"));
    w.TCfg_Param(4)->setText(QStringLiteral("10"));
    w.TCfg_Param(32)->setText(QStringLiteral("12,5"));
    w.TCfg_Param(42)->setText(QStringLiteral("7"));
    w.CckCfg_Param(24)->setChecked(true);
    gBloccoEventi = false;

    w.CckTuningMONO->setChecked(true);
    EXPECT_EQ(link.device->single(GetParCode(1)), 2.5f);
    EXPECT_EQ(link.device->single(GetParCode(3)), 300.0f);
    EXPECT_EQ(link.device->single(GetParCode(5)), 10.0f);
    EXPECT_EQ(link.device->longValue(GetParCode(31)), 1250);
    EXPECT_EQ(link.device->byteValue(GetParCode(46)), 7);
    EXPECT_EQ(link.device->byteValue(GetParCode(23)), 1);
    EXPECT_EQ(w.TCfg_Param(1)->text(), QStringLiteral("2.5"));
    EXPECT_EQ(w.TCfg_Param(31)->text(), QStringLiteral("12,5"));
    EXPECT_TRUE(w.CckCfg_Param(23)->isChecked());
    EXPECT_FALSE(gAttTuningMono);
    EXPECT_FALSE(gBloccoEventi);
    EXPECT_TRUE(boxes.calls().empty());
    // The closing twins went out in the order of the chain.
    std::vector<int> codes;
    for (const auto &[cmd, code] : link.seen())
        if (cmd >= 128)
            codes.push_back(code);
    EXPECT_EQ(codes, (std::vector<int>{GetParCode(1), GetParCode(3), GetParCode(5), GetParCode(31), GetParCode(46),
                                       GetParCode(23)}));
}

TEST_F(ParamEditTest, MonoStopsAtTheFirstFailedCopy)
{
    ScriptedMsgBox boxes;
    sim::SimLink link;
    frmMain &w = form<frmMain>();
    gBloccoEventi = true;
    w.TCfg_Param(0)->setText(QStringLiteral("2.5"));
    w.TCfg_Param(2)->setText(QStringLiteral("300"));
    gBloccoEventi = false;
    link.device->injectFault(sim::SimFault{sim::SimFault::ResponseCode, 3, 128, 1});
    w.CckTuningMONO->setChecked(true);
    for (const auto &[cmd, code] : link.seen())
        EXPECT_NE(code, GetParCode(3)); // Ti was not copied
    EXPECT_FALSE(boxes.anyContains(QStringLiteral("MONO Setup aborted")));
}

TEST_F(ParamEditTest, CopyOfTwinsByIndex)
{
    sim::SimLink link;
    frmMain &w = form<frmMain>();
    // Indexes without a twin do nothing.
    for (int16_t i : {1, 3, 5, 23, 31, 46, 7})
        EXPECT_FALSE(CopiaParamMono(i)) << i;
    EXPECT_TRUE(link.device->requests.empty());
    // A source without a number is copied on screen but never written as 0.
    w.TCfg_Param(0)->setText(QStringLiteral("--"));
    EXPECT_FALSE(CopiaParamMono(0));
    EXPECT_EQ(w.TCfg_Param(1)->text(), QStringLiteral("--"));
    EXPECT_TRUE(link.device->requests.empty());
    // Index 18 reads the manual drive value.
    EXPECT_TRUE(CopiaParamMono(18));
    EXPECT_EQ(link.seen().back(), std::make_pair(131, int(GetParCode(47))));
    // The event-blocking flag is left as it was.
    gBloccoEventi = true;
    w.CckCfg_Param(24)->setChecked(false);
    EXPECT_TRUE(CopiaParamMono(24));
    EXPECT_TRUE(gBloccoEventi);
    gBloccoEventi = false;
}

TEST_F(ParamEditTest, TuningCaptionsFollowTheFailPosition)
{
    frmMain &w = form<frmMain>();
    int16_t fail = 1;
    optionListHooks().getCmbCfgParamValue = [&fail](int16_t i) -> int16_t { return i == 48 ? fail : -1; };
    SetEtichetteTuning();
    EXPECT_EQ(w.LCfg_Param(0)->text(), QStringLiteral(" Kp closing"));
    EXPECT_EQ(w.LCfg_Param(42)->text(), QStringLiteral(" Damping factor close"));
    EXPECT_EQ(w.LCfg_Param(30)->text(), QStringLiteral(" Close point (%)"));
    EXPECT_EQ(gAsseXTabella.size(), 92);
    EXPECT_EQ(gAsseXGrafico[0].size(), 108);
    EXPECT_EQ(gAsseXGrafico[1].size(), 107);
    EXPECT_TRUE(gAsseXTabella.startsWith(QStringLiteral(" Open ")));
    fail = 0;
    SetEtichetteTuning();
    EXPECT_EQ(w.LCfg_Param(0)->text(), QStringLiteral(" Kp opening"));
    EXPECT_EQ(w.LCfg_Param(41)->text(), QStringLiteral("Open"));
    EXPECT_EQ(gAsseXGrafico[1].size(), 108);
    EXPECT_TRUE(gAsseXGrafico[1].endsWith(QStringLiteral("Close ")));
    fail = -1; // none selected: nothing changes
    SetEtichetteTuning();
    EXPECT_EQ(w.LCfg_Param(0)->text(), QStringLiteral(" Kp opening"));
}

TEST_F(ParamEditTest, QuickExitConditionsAndSerialNumberEntry)
{
    frmMain &w = form<frmMain>();
    ApplyOfflineDevice(QStringLiteral("QZN_2.4.000 H"), 1);
    gPasswordLevel = 3;
    serviceMode(3);
    gBloccoEventi = true;
    for (int16_t i : {79, 80}) {
        w.CmbCfg_Param(i)->clear();
        w.CmbCfg_Param(i)->addItems({QStringLiteral("Off"), QStringLiteral("Limit"), QStringLiteral("Cut Off"),
                                     QStringLiteral("Soft CutOff")});
    }
    w.CmbCfg_Param(79)->setCurrentIndex(1);
    w.CmbCfg_Param(80)->setCurrentIndex(3);
    w.CkQExit100->setChecked(true);
    w.CkQExit100->setEnabled(false);
    gBloccoEventi = false;
    auto rows = [] {
        QString s;
        for (int i = 1; i <= 5; ++i)
            s += form<FrmQExit100En>().CkStatus(i)->isChecked() ? u'1' : u'0';
        return s;
    };
    w.FillQExitConditions(0);
    EXPECT_EQ(rows(), QStringLiteral("11000"));
    w.FillQExitConditions(100);
    EXPECT_EQ(rows(), QStringLiteral("11011"));
    gPasswordLevel = 2;
    serviceMode(-1);
    w.FillQExitConditions(100);
    EXPECT_EQ(rows(), QStringLiteral("10111"));

    // The serial number can be entered only while the device has none.
    w.LbSerialNumber->setText(QStringLiteral("P???????"));
    w.LbSerialNumber_DblClick();
    EXPECT_FALSE(formLoaded<FrmSendPar>());
    w.LbSerialNumber->setText(QStringLiteral("P0000000"));
    w.LbSerialNumber_DblClick();
    FrmSendPar &d = form<FrmSendPar>();
    EXPECT_EQ(d.LimInf, 1);
    EXPECT_EQ(d.LimSup, 16777215);
    EXPECT_EQ(d.HARTsetcmd, 130);
    EXPECT_EQ(d.HARTparcmd, 156);
    EXPECT_EQ(d.LbNomePar->text(), QStringLiteral("Serial Number"));
    EXPECT_EQ(d.TParGen->text(), QStringLiteral("0000000"));
    d.CmdInvia_Click(); // 0 is refused by the range
    EXPECT_EQ(d.LbErr->text(), QStringLiteral("Value out of range 1 16777215"));
}

} // namespace

namespace {

// Keys typed into a widget as the window system delivers them.
void type(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, c.unicode(), Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, c.unicode(), Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &release);
    }
}

void pressReturn(QWidget *w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(w, &press);
}

// The line of a configuration file with that key.
QString fileLine(const QString &file, const QString &key)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    for (const QString &line : QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n")))
        if (line.startsWith(key))
            return line;
    return QString();
}

} // namespace

// Kp as a new user meets it: a click, "0.7" typed, Return. The field takes
// no typing: the keys go to the entry dialog the click opened (or that the
// first key opens), so the field keeps the device's value until the device
// echoes the one written, and File > Save writes what the device holds.
TEST_F(ParamEditTest, TypingIntoAFieldGoesToTheDeviceThroughItsDialogAndSaveWritesTheDevicesValue)
{
    ScriptedMsgBox boxes;
    sim::SimLink link;
    installAnswerDecoder();
    frmMain &w = form<frmMain>();
    QLineEdit *kp = w.TCfg_Param(0);
    const int32_t code = GetParCode(0);
    ASSERT_TRUE(SendCommand(129, code, QString(), 5));
    const QString held = kp->text();
    ASSERT_FALSE(held.isEmpty());
    const QString file = tempPath(QStringLiteral("as left.qzk"));
    frmMain::fileMenuHooks().chooseFile = [&file](QFileDialog &) { return file; };

    // Typed without the dialog ever taking the keys (the window manager
    // left the focus in the main window), then the dialog cancelled.
    type(kp, QStringLiteral("0.7"));
    EXPECT_EQ(kp->text(), held) << "the field took what was typed";
    ASSERT_TRUE(formLoaded<FrmSendPar>()) << "typing did not open the entry dialog";
    EXPECT_EQ(form<FrmSendPar>().TParGen->text(), QStringLiteral("0.7"));
    EXPECT_EQ(form<FrmSendPar>().HARTparcmd, code);
    form<FrmSendPar>().CmdAnnulla_Click();
    w.MnuSave->trigger();
    EXPECT_EQ(fileLine(file, QStringLiteral("Cfg_Param-0 = ")), QStringLiteral("Cfg_Param-0 = ") + held);
    QFile::remove(file);

    // The click opens the dialog; "0.7" and Return typed into the field
    // write the device.
    w.TCfg_Param_MouseUp(0);
    type(kp, QStringLiteral("0.7"));
    EXPECT_EQ(kp->text(), held);
    pressReturn(kp);
    EXPECT_FALSE(formLoaded<FrmSendPar>());
    EXPECT_EQ(link.seen().back(), std::make_pair(128, code));
    EXPECT_FLOAT_EQ(*link.device->single(code), 0.7f);
    EXPECT_EQ(ValPunto(kp->text()), ValPunto(QStringLiteral("0.7"))) << "the device's echo";
    w.MnuSave->trigger();
    EXPECT_EQ(fileLine(file, QStringLiteral("Cfg_Param-0 = ")), QStringLiteral("Cfg_Param-0 = ") + kp->text());

    // Return alone in the field opens the dialog, and writes nothing.
    const size_t requests = link.device->requests.size();
    pressReturn(kp);
    EXPECT_TRUE(formLoaded<FrmSendPar>() && form<FrmSendPar>().isVisible());
    EXPECT_EQ(link.device->requests.size(), requests);
    form<FrmSendPar>().CmdAnnulla_Click();
    EXPECT_TRUE(boxes.calls().empty());
}

// Every field the main window commits through an entry dialog takes no
// typing: a key opens the field's dialog with that character as its value;
// a field that only shows a value takes none either and opens nothing.
TEST_F(ParamEditTest, CommittedFieldsTakeNoTypingAndAKeyStartsTheirDialog)
{
    ScriptedMsgBox boxes;
    sim::SimLink link;
    installAnswerDecoder();
    frmMain &w = form<frmMain>();
    const auto sendPar = []() -> QLineEdit * { return form<FrmSendPar>().TParGen; };
    const auto sendStr = []() -> QLineEdit * { return form<FrmSendStr>().TStrGen; };
    const struct {
        QLineEdit *field;
        std::function<QLineEdit *()> entry;
    } fields[] = {
        {w.TCfg_Param(33), sendPar},    {w.TDeadBand, sendPar},  {w.TQuickExit0, sendPar},
        {w.txtPollingAddress, sendPar}, {w.txtHARTTag, sendStr}, {w.txtHARTMessage, sendStr},
    };
    // Identity texts held, so that no dialog reads them first.
    for (QLineEdit *identity : {w.txtHARTMessage, w.txtHARTTag, w.txtHARTDesc, w.txtHARTDate})
        identity->setText(QStringLiteral("5"));
    for (const auto &f : fields) {
        SCOPED_TRACE(f.field->objectName().toStdString());
        f.field->setText(QStringLiteral("5"));
        type(f.field, QStringLiteral("4"));
        EXPECT_EQ(f.field->text(), QStringLiteral("5"));
        EXPECT_EQ(f.entry()->text(), QStringLiteral("4"));
        EXPECT_TRUE(f.entry()->window()->isVisible());
        f.entry()->window()->close();
        unloadForm<FrmSendPar>();
        unloadForm<FrmSendStr>();
    }
    for (int16_t i : {35, 49, 86}) {
        SCOPED_TRACE(i);
        w.TCfg_Param(i)->setText(QStringLiteral("5"));
        type(w.TCfg_Param(i), QStringLiteral("4"));
        EXPECT_EQ(w.TCfg_Param(i)->text(), QStringLiteral("5"));
        EXPECT_FALSE(formLoaded<FrmSendPar>());
    }
}
