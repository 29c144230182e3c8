// The value entry dialogs: slider set-up, checks, scaling and the data
// text sent, the local targets, unloading; the bound parameter class.
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/frm_main.h"
#include "params/par_table.h"
#include "params/ui/cls_hart_par.h"
#include "params/ui/frm_edit_par.h"
#include "params/ui/frm_send_par.h"
#include "sim/sim_link.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLocale>

namespace {

class SendParTest : public NmqzTest {
protected:
    void SetUp() override
    {
        NmqzTest::SetUp();
        // The default locale is shared by the whole process. The C locale gives the expected texts
        // their decimal point whatever the machine's settings.
        QLocale::setDefault(QLocale::c());
    }
    void TearDown() override
    {
        // Puts the system locale back, also after the test that switches to Italian, so that later
        // suites are not affected.
        QLocale::setDefault(QLocale::system());
        NmqzTest::TearDown();
    }

    // Loads the dialog and fills it the way a caller would. Form_Activate must come last, since it
    // derives the slider's range and position from the limits, factor and text set before it. Not
    // to be confused with SetUp, which the test framework runs by itself.
    FrmSendPar &setUp(double li, double ls, double fm, double fs, const QString &fmt, int16_t cmd, int32_t code,
                      const QString &text)
    {
        FrmSendPar &d = form<FrmSendPar>();
        // Hidden first, so that a visible error line later comes from the confirmation under test.
        d.LbErr->setVisible(false);
        d.LimInf = li;
        d.LimSup = ls;
        d.FatMolt = fm;
        d.FatSlider = fs;
        d.FormatStr = fmt;
        d.TParGen->setText(text);
        d.HARTsetcmd = cmd;
        d.HARTparcmd = code;
        d.Form_Activate();
        return d;
    }
};

TEST_F(SendParTest, SliderFollowsLimitsAndFactor)
{
    struct Case {
        double li, ls, fs;
        bool shown;
        int min, max, tick;
        const char *lbMin, *lbMax;
    };
    // The slider works in whole steps of limit * fs, and a tick is a twentieth of that range.
    // Limits 0 and 100 with factor 100 give 0..10000 and a tick of 500; 0..10 with factor 1 gives
    // 0.5, raised to 1. In the last case 1e9 * 100 = 1e11 does not fit an int.
    const Case cases[] = {
        {0, 100, 100, true, 0, 10000, 500, "0.00", "100.00"},
        {0.1, 25, 10, true, 1, 250, 12, "0.10", "25.00"}, // 12.45 ticks rounds to 12
        {0, 10, 1, true, 0, 10, 1, "0.00", "10.00"},      // a step below 1 becomes 1
        {5, 5, 1, false, 0, 0, 0, "", ""},                // no range: no slider, no labels
        {0, 1e9, 100, false, 0, 0, 0, "", ""},            // beyond 32 bits: no slider
    };
    for (const Case &c : cases) {
        FrmSendPar &d = setUp(c.li, c.ls, 1, c.fs, QStringLiteral("0.00"), 130, 1, QStringLiteral("1"));
        SCOPED_TRACE(c.ls);
        EXPECT_EQ(d.SliderSendPar->isEnabled(), c.shown);
        EXPECT_EQ(d.SliderSendPar->isVisibleTo(&d), c.shown);
        EXPECT_EQ(d.LbMin->text(), QString::fromLatin1(c.lbMin));
        EXPECT_EQ(d.LbMax->text(), QString::fromLatin1(c.lbMax));
        // The slider's numbers mean nothing when it is hidden, so the zeros in those cases are not
        // compared.
        if (c.shown) {
            EXPECT_EQ(d.SliderSendPar->minimum(), c.min);
            EXPECT_EQ(d.SliderSendPar->maximum(), c.max);
            EXPECT_EQ(d.SliderSendPar->tickInterval(), c.tick);
        }
        // Each case needs a fresh dialog, or a slider hidden by one case could carry over to the
        // next.
        unloadForm<FrmSendPar>();
    }
}

TEST_F(SendParTest, SliderAndTextFollowEachOther)
{
    // The comma is taken as a decimal separator even in the C locale: 12.5 * 100 = 1250.
    FrmSendPar &d = setUp(0, 100, 100, 100, QStringLiteral("0.00"), 130, 1, QStringLiteral("12,5"));
    EXPECT_EQ(d.SliderSendPar->value(), 1250);
    EXPECT_EQ(d.TParGen->text(), QStringLiteral("12,5")); // the dialog's own move leaves the text
    d.SliderSendPar->setValue(2000);                      // the user moves it
    EXPECT_EQ(d.TParGen->text(), QStringLiteral("20.00"));
    d.TParGen->setText(QStringLiteral("150")); // beyond the limits: the slider stays
    // setText does not emit editingFinished, so the test emits it to stand for leaving the field.
    // 150 * 100 = 15000 is above the maximum of 10000.
    emit d.TParGen->editingFinished();
    EXPECT_EQ(d.SliderSendPar->value(), 2000);
    d.TParGen->setText(QStringLiteral("1E400")); // beyond any number: the slider stays
    EXPECT_NO_THROW(emit d.TParGen->editingFinished());
    // Activation parses the same text again, so it must also cope with a number no double can
    // hold.
    EXPECT_NO_THROW(d.Form_Activate());
    EXPECT_EQ(d.SliderSendPar->value(), 2000);
    d.TParGen->setText(QStringLiteral("-7")); // below: clamped when set from outside
    // Unlike a typed value, which leaves the slider where it is, this call moves it to the nearest
    // end.
    d.SetSliderSendVar(-7);
    EXPECT_EQ(d.SliderSendPar->value(), 0);
}

TEST_F(SendParTest, ConfirmChecksScalesAndSends)
{
    sim::SimLink link;
    const int32_t code = GetParCode(33); // lower range value, 32-bit, hundredths of a percent
    struct Case {
        const char *text;
        const char *error; // "" when accepted
        int32_t stored;    // the device value after an accepted value
    };
    // Both limits are inclusive: 0 and 100 pass, 100.01 does not. Accepted values are multiplied
    // by 100 before they are sent, so 12.5 is stored as 1250.
    const Case cases[] = {
        {"12.5", "", 1250},
        {"12,5", "", 1250},
        {"0", "", 0},
        {"100", "", 10000},
        {"abc", "Value is not a Number", 0},
        {"", "Value is not a Number", 0},
        {"100.01", "Value out of range 0 100", 0},
        {"-1", "Value out of range 0 100", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // No case stores 777, so finding it afterwards proves that the device was not written.
        link.device->setLong(code, 777);
        link.device->requests.clear();
        FrmSendPar &d = setUp(0, 100, 100, 100, QStringLiteral("0.00"), 130, code, QString::fromLatin1(c.text));
        d.CmdInvia_Click();
        if (*c.error) {
            EXPECT_TRUE(d.LbErr->isVisibleTo(&d));
            EXPECT_EQ(d.LbErr->text(), QString::fromLatin1(c.error));
            EXPECT_TRUE(formLoaded<FrmSendPar>()); // stays open for correction
            EXPECT_TRUE(link.device->requests.empty());
            EXPECT_EQ(link.device->longValue(code), 777);
            // A refused dialog stays loaded and must be removed here; an accepted one has already
            // unloaded itself.
            unloadForm<FrmSendPar>();
        } else {
            EXPECT_FALSE(formLoaded<FrmSendPar>());
            // The shared text keeps what was typed, comma included, not the scaled number.
            EXPECT_EQ(gSendParText, QString::fromLatin1(c.text));
            EXPECT_EQ(link.device->longValue(code), c.stored);
            ASSERT_FALSE(link.device->requests.empty());
            // Only the last request is checked, which leaves room for others before it.
            EXPECT_EQ(link.device->requests.back().command, 130);
        }
    }
}

// A scaled value the write cannot carry is an error on the value: nothing
// is sent (never a 0 in its place) and the dialog stays for correction.
TEST_F(SendParTest, ScalingOverflowIsAnErrorOnTheValue)
{
    sim::SimLink link;
    // 1e300 * 1e10 is beyond a double whatever the command. The others pass as doubles but not in
    // the command's own type: 3e9 exceeds a signed 32-bit integer (130), 1e39 a single (128), and
    // 300 and -1 lie outside one byte (132).
    const struct { const char *text; double factor; int16_t cmd; } cases[] = {
        {"1e300", 1e10, 130}, {"1e300", 1e10, 128}, {"1e300", 1e10, 132}, {"3e9", 1, 130},
        {"1e39", 1, 128},     {"300", 1, 132},      {"-1", 1, 132},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        link.device->requests.clear();
        // The very wide limits let every text through the range check, so the refusal must come
        // from the scaling.
        FrmSendPar &d = setUp(-1e308, 1e308, c.factor, 1, QStringLiteral("0.00"), c.cmd, GetParCode(33),
                              QString::fromLatin1(c.text));
        d.CmdInvia_Click();
        EXPECT_TRUE(d.LbErr->isVisibleTo(&d));
        EXPECT_EQ(d.LbErr->text().toStdString(), "Error Overflow on value");
        EXPECT_TRUE(formLoaded<FrmSendPar>());
        EXPECT_TRUE(link.device->requests.empty());
        unloadForm<FrmSendPar>();
    }
}

// The program's exit destroys an open dialog with text typed in its field:
// the field's editingFinished must not reach the dialog being destroyed.
TEST_F(SendParTest, DestroyedWhileTypingRunsNoHandler)
{
    FrmSendPar &d = setUp(0, 10, 1, 1, QStringLiteral("0"), 130, GetParCode(33), QStringLiteral("0"));
    d.show();
    d.activateWindow();
    // A line edit emits editingFinished when it loses focus, so the field must really hold the
    // focus before the dialog goes away. Without the assertion below, the test could pass without
    // trying anything.
    d.TParGen->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(d.TParGen->hasFocus());
    d.TParGen->setText(QStringLiteral("7"));
    // The slider stands at 0 and the text says 7, so a handler that ran during destruction would
    // move the slider and be counted.
    int moves = 0;
    QObject::connect(d.SliderSendPar, &QSlider::valueChanged, [&moves](int) { ++moves; });
    unloadForm<FrmSendPar>();
    EXPECT_EQ(moves, 0);
}

TEST_F(SendParTest, DataTextUsesDotWhateverTheLocale)
{
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    EXPECT_EQ(DataText(1250), QStringLiteral("1250"));
    EXPECT_EQ(DataText(0.5), QStringLiteral("0.5"));
    EXPECT_EQ(DataText(-2.25), QStringLiteral("-2.25"));
    // In doubles 0.29 * 100 is 28.999999999999996; the data text must not carry that noise to the
    // device.
    EXPECT_EQ(DataText(0.29 * 100), QStringLiteral("29"));

    sim::SimLink link;
    const int32_t kp = GetParCode(0);
    FrmSendPar &d = setUp(0.1, 25, 1, 10, QStringLiteral("0.0"), 128, kp, QStringLiteral("2,5"));
    d.CmdInvia_Click();
    // 2.5 is exact in single precision, so a plain equality is enough.
    EXPECT_EQ(link.device->single(kp), 2.5f);
    // The range message shows the limits in the user's own format.
    FrmSendPar &e = setUp(0.1, 25, 1, 10, QStringLiteral("0.0"), 128, kp, QStringLiteral("30"));
    e.CmdInvia_Click();
    EXPECT_EQ(e.LbErr->text(), QStringLiteral("Value out of range 0,1 25"));
}

TEST_F(SendParTest, OffIsSentAsZeroOnlyWhenOffered)
{
    sim::SimLink link;
    const int32_t code = GetParCode(94);
    // A non-zero start value, so that the 0 read at the end proves a write.
    link.device->setLong(code, 50);
    FrmSendPar &d = setUp(5, 200, 1, 10, QStringLiteral("0"), 130, code, QStringLiteral("OFF"));
    d.bUseOff = true;
    // bUseOff is set after setUp has already activated the dialog, so a second activation is
    // needed to apply it.
    d.Form_Activate();
    EXPECT_TRUE(d.CkOFF->isVisibleTo(&d));
    EXPECT_TRUE(d.CkOFF->isChecked());
    EXPECT_TRUE(d.TParGen->isReadOnly());
    EXPECT_FALSE(d.SliderSendPar->isEnabled());
    // The slider stands at its minimum, 5 * 10 = 50 steps, which turns back into the text 5.
    d.CkOFF->click(); // back to a number: the text comes from the slider
    EXPECT_FALSE(d.TParGen->isReadOnly());
    EXPECT_TRUE(d.SliderSendPar->isEnabled());
    EXPECT_EQ(d.TParGen->text(), QStringLiteral("5"));
    d.CkOFF->click();
    EXPECT_EQ(d.TParGen->text(), QStringLiteral("OFF"));
    d.CmdInvia_Click();
    // 0 lies below the lower limit of 5, so OFF does not go through the range check.
    EXPECT_EQ(link.device->longValue(code), 0);
    EXPECT_FALSE(formLoaded<FrmSendPar>());

    // "off" in lower case, or "OFF" without the offer, is not a number.
    for (const char *t : {"off", "OFF"}) {
        FrmSendPar &e = setUp(5, 200, 1, 10, QStringLiteral("0"), 130, code, QString::fromLatin1(t));
        // Pairs each text with the setting that must refuse it: "off" with the offer on, "OFF"
        // with it off.
        e.bUseOff = QByteArray(t) == "off";
        e.CmdInvia_Click();
        EXPECT_EQ(e.LbErr->text(), QStringLiteral("Value is not a Number"));
        unloadForm<FrmSendPar>();
    }
    // A fresh load never offers "OFF".
    EXPECT_FALSE(form<FrmSendPar>().bUseOff);
}

TEST_F(SendParTest, PollingAddressLocalTargetWritesOnlyTheMainWindow)
{
    sim::SimLink link;
    frmMain &w = form<frmMain>();
    // Filled beforehand, so that the empty field at the end proves that changing the polling
    // address clears the long address.
    w.txtLongAddress->setText(QStringLiteral("26 51 12 34 56"));
    // A set command of -1 marks a local target: the value goes to a field of the main window and
    // no request reaches the device.
    FrmSendPar &d = setUp(0, 15, 1, 1, QStringLiteral("0"), -1, 6, QStringLiteral("3"));
    d.CmdInvia_Click();
    EXPECT_TRUE(link.device->requests.empty());
    EXPECT_EQ(w.txtPollingAddress->text(), QStringLiteral("3"));
    EXPECT_TRUE(w.txtLongAddress->text().isEmpty());
}

TEST_F(SendParTest, EnterConfirmsEscapeCancels)
{
    sim::SimLink link;
    const int32_t code = GetParCode(33);
    FrmSendPar &d = setUp(0, 100, 100, 100, QStringLiteral("0.00"), 130, code, QStringLiteral("1"));
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key directly and returns once it is handled, so no window focus is
    // needed.
    QCoreApplication::sendEvent(&d, &esc);
    EXPECT_FALSE(formLoaded<FrmSendPar>());
    EXPECT_TRUE(link.device->requests.empty());
    // The shared text is filled on cancel too, so it does not tell a caller that the value was
    // confirmed.
    EXPECT_EQ(gSendParText, QStringLiteral("1"));

    FrmSendPar &e = setUp(0, 100, 100, 100, QStringLiteral("0.00"), 130, code, QStringLiteral("2"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&e, &enter);
    EXPECT_FALSE(formLoaded<FrmSendPar>());
    EXPECT_EQ(link.device->longValue(code), 200);
}

TEST_F(SendParTest, EditDialogReturnsTheScaledValue)
{
    FrmEditPar &d = form<FrmEditPar>();
    d.LimInf = 0;
    d.LimSup = 10;
    d.FatMolt = 10;
    d.FatSlider = 10;
    d.FormatStr = QStringLiteral("0.0");
    d.TParGen->setText(QStringLiteral("2,5"));
    d.Form_Activate();
    // This dialog sends nothing: the caller reads bConferma and then Valore, here 2.5 * 10 = 25.
    // The object must therefore outlive the click.
    d.CmdInvia_Click();
    EXPECT_TRUE(d.bConferma);
    EXPECT_EQ(d.Valore, 25.0f);

    // Reset by hand, because the flag is still true from the accepted value and would hide a wrong
    // acceptance.
    d.bConferma = false;
    d.TParGen->setText(QStringLiteral("11"));
    d.CmdInvia_Click();
    EXPECT_FALSE(d.bConferma);
    EXPECT_EQ(d.LbErr->text(), QStringLiteral("Value out of range:   0  -  10"));
    d.TParGen->setText(QStringLiteral("x"));
    d.CmdInvia_Click();
    EXPECT_EQ(d.LbErr->text(), QStringLiteral("Value is not a Number"));
    // An overflow in the scaling is reported on the error line.
    d.LimSup = 1e30;
    // 1e20 is within the widened limit, but 1e20 * 1e30 = 1e50 is far beyond single precision.
    d.FatMolt = 1e30;
    d.TParGen->setText(QStringLiteral("1e20"));
    d.CmdInvia_Click();
    EXPECT_EQ(d.LbErr->text(), QStringLiteral("Error Overflow on value"));
    d.CmdAnnulla_Click();
    EXPECT_FALSE(d.bConferma);
}

TEST_F(SendParTest, BoundParameterReadsChecksAndConverts)
{
    ScriptedMsgBox boxes;
    QLineEdit field;
    clsHartPar p;
    p.SetTextBox(&field);
    p.LimInf = 0;
    p.LimSup = 10;
    p.FattConv = 10;
    p.VarFormat = QStringLiteral("0.0");
    p.VarName = QStringLiteral("Gain");
    int changed = 0;
    QObject::connect(&p, &clsHartPar::Changed, [&changed] { ++changed; });

    field.setText(QStringLiteral("2,5"));
    EXPECT_TRUE(p.ReadVal());
    // A successful read rewrites the field in VarFormat, so the comma becomes a point. The raw
    // value is 2.5 * 10 = 25.
    EXPECT_EQ(field.text(), QStringLiteral("2.5"));
    EXPECT_EQ(p.rawValue(), 25);
    EXPECT_EQ(changed, 1);

    field.setText(QStringLiteral("11"));
    EXPECT_FALSE(p.ReadVal());
    field.setText(QStringLiteral("x"));
    EXPECT_FALSE(p.ReadVal());
    // A number too large for a double counts as out of limits, not as text that is no number, and
    // must not escape as an exception.
    field.setText(QStringLiteral("1E400"));
    EXPECT_NO_THROW(EXPECT_FALSE(p.ReadVal()));
    ASSERT_EQ(boxes.calls().size(), 3u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Gain out of limits"));
    EXPECT_EQ(boxes.calls()[1].text, QStringLiteral("Gain is not a numeric value"));
    EXPECT_EQ(boxes.calls()[2].text, QStringLiteral("Gain out of limits"));
    EXPECT_EQ(boxes.calls()[0].style, 16);
    // Refused texts neither signal a change nor touch the stored value, which is still 25.
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(p.rawValue(), 25);

    p.FattConv = 100;
    // 1.5 * 100 = 150 fits in a byte, so both integer forms agree; 3 * 100 = 300 further down does
    // not, and ByteVal throws.
    p.setPhValue(1.5);
    EXPECT_EQ(p.longVal(), 150);
    EXPECT_EQ(p.ByteVal(), 150);
    EXPECT_EQ(p.PhValue(), 1.5);
    EXPECT_FALSE(p.WriteVal());
    EXPECT_EQ(field.text(), QStringLiteral("1.5"));
    p.setPhValue(3);
    EXPECT_THROW(p.ByteVal(), VbError);
    // With no text box set, reading and writing return false instead of using a missing field.
    clsHartPar unbound;
    EXPECT_FALSE(unbound.ReadVal());
    EXPECT_FALSE(unbound.WriteVal());
}

} // namespace
