/*
 * Opening, event handling and information display for the three test windows come together here,
 * so that they share one set of rules. ApriTest shows a window only after the other two are
 * hidden, and GestisciEventoTest screens a start before passing the event to the handler for the
 * window's current status. The run's date, tag and notes live in FrmGraf: MostraInfoTest copies
 * them to a window, and InitInfoTest erases them there as well as on the window. InstallTest
 * connects these functions to the hooks through which other windows call them.
 */
#include "valvetests/ui/test_module.h"

#include "common/msg_box_mng.h"
#include "common/run_state_reset.h"
#include "common/ui/forms.h"
#include "common/vb.h"
#include "device/ui/frm_setup_tune.h"
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/frm_graf_mng.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/window_placeholders.h"
#include "platform/nm_conv.h"
#include "valvetests/ui/frm_step_response.h"
#include "valvetests/ui/frm_test_freq.h"
#include "valvetests/ui/frm_valve_signature.h"

#include <QEvent>
#include <QLocale>

const QString kMsgSelfTuneInCorso = QStringLiteral("Self Tune running: Test not started until it ends");

int32_t gDurataTest = 0;
float gUltimaPosTest = 0;

static RunStateReset resetTestModule([] {
    gDurataTest = 0;
    gUltimaPosTest = 0;
});

namespace {

// Asks a shown window to close; one never created or already hidden has
// nothing to close (and nothing to ask).
template <class T> bool closedOrHidden()
{
    // formLoaded comes first, so form<T>() is not called for a window that was never created.
    if (!formLoaded<T>() || !form<T>().isVisible())
        return true;
    T &w = form<T>();
    w.ChiudiForm();
    // ChiudiForm returns nothing, so the window's visibility afterwards tells whether it really
    // closed.
    return !w.isVisible();
}

template <class T> bool showIfVisible()
{
    if (!formLoaded<T>() || !form<T>().isVisible())
        return false;
    T &w = form<T>();
    w.show();
    w.raise();
    w.activateWindow();
    return true;
}

template <class T> void showWindow()
{
    T &w = form<T>();
    w.show();
    w.raise();
    w.activateWindow();
}

} // namespace

QString mediumDate(double serial)
{
    // The fixed English locale keeps the month name independent of the system language, as in
    // 05-Mar-24.
    return QLocale(QLocale::English).toString(dateTimeOfDaySerial(serial), QStringLiteral("dd-MMM-yy"));
}

QString longTime(double serial)
{
    return QLocale(QLocale::English).toString(dateTimeOfDaySerial(serial), QStringLiteral("HH:mm:ss"));
}

namespace {

// The self tune's page raised again once a test window opened over it has
// been activated: the window manager puts a newly mapped window on top, so a
// raise made before that would be undone.
class RaiseTuneOnceShown : public QObject {
public:
    // The filter is a child of the window it watches, so it is destroyed with that window if no
    // activation ever comes.
    static void after(QWidget &w) { w.installEventFilter(new RaiseTuneOnceShown(&w)); }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::WindowActivate)
            return false;
        // The filter works once: without its removal, each later activation of the test window
        // would bring the tune's page to the front again. It is deleted through deleteLater
        // because its own eventFilter is still executing.
        o->removeEventFilter(this);
        deleteLater();
        // The tune is checked again here, since it may have ended or its page may have been hidden
        // between the opening and the activation.
        if (gAttSetupTune && formLoaded<FrmSetupTune>() && form<FrmSetupTune>().isVisible()) {
            FrmSetupTune &tune = form<FrmSetupTune>();
            tune.raise();
            tune.activateWindow();
        }
        return false;
    }

private:
    explicit RaiseTuneOnceShown(QObject *parent) : QObject(parent) {}
};

} // namespace

void ApriTest(int32_t tipo)
{
    // This stays false for an unknown tipo or when another test window remains open; then no
    // window is shown and no filter is installed.
    bool othersHidden = false;
    switch (tipo) {
    case 1:
        // The single & evaluates both sides, so the second window is asked to close even if the
        // first stays open. With && it would be skipped.
        othersHidden = closedOrHidden<FrmTestFreq>() & closedOrHidden<FrmValveSignature>();
        if (othersHidden)
            showWindow<FrmStepResponse>();
        break;
    case 2:
        othersHidden = closedOrHidden<FrmTestFreq>() & closedOrHidden<FrmStepResponse>();
        if (othersHidden)
            showWindow<FrmValveSignature>();
        break;
    case 3:
        othersHidden = closedOrHidden<FrmStepResponse>() & closedOrHidden<FrmValveSignature>();
        if (othersHidden)
            showWindow<FrmTestFreq>();
        break;
    default: break;
    }
    // A running self tune keeps its page, and its ABORT, in reach: a test
    // window opened meanwhile (its Start waits for the tune's end) goes
    // below it.
    if (othersHidden && gAttSetupTune && formLoaded<FrmSetupTune>() && form<FrmSetupTune>().isVisible())
        RaiseTuneOnceShown::after(tipo == 1   ? static_cast<QWidget &>(form<FrmStepResponse>())
                                  : tipo == 2 ? static_cast<QWidget &>(form<FrmValveSignature>())
                                              : static_cast<QWidget &>(form<FrmTestFreq>()));
}

// The windows are tried in a fixed order and the first visible one is brought to the front; with
// none visible nothing happens.
void MostraTestAttivo()
{
    if (showIfVisible<FrmStepResponse>())
        return;
    if (showIfVisible<FrmValveSignature>())
        return;
    showIfVisible<FrmTestFreq>();
}

bool TestInCorso() { return gTipoTestInCorso != 0; }

void GestisciEventoTest(TestWindow &frm, int32_t &evento)
{
    // A refused start returns before the dispatch, so no handler sees it and the interface is not
    // refreshed.
    if (evento == EvStart && !gTestAbilitati) {
        MsgBoxMessage(QStringLiteral("Test execution not available in this QZ Sw version!"), vbCritical,
                      QStringLiteral("\""));
        return;
    }
    // A test moves the valve: it never runs beside a self-tune
    // (kMsgSelfTuneInCorso).
    if (evento == EvStart && frm.TestStatus() != Running && RifiutaDuranteSelfTune(QStringLiteral("Test")))
        return;
    // The status is read once for the dispatch: a handler that moves the window to another status
    // does not cause a second handler to run in this call.
    switch (frm.TestStatus()) {
    case Notstarted: frm.EvOnStatusNotstarted(evento); break;
    case Running: frm.EvOnStatusRunning(evento); break;
    case Ended: frm.EvOnStatusEnded(evento); break;
    case Loaded: frm.EvOnStatusLoaded(evento); break;
    default: break;
    }
    frm.AggiornaInterfaccia();
}

void MostraInfoTest(TestWindow &frm)
{
    FrmGraf &g = form<FrmGraf>();
    frm.m_BandaMorta = g.GetGrafDeadBand(0);
    // The dead band is held in hundredths, so 150 is shown as 1.50.
    frm.LbValDeadBand->setText(Format(double(frm.m_BandaMorta) / 100, QStringLiteral("0.00")));
    const QString none = QStringLiteral("  -- ");
    if (g.m_StartDateTime != 0) {
        frm.LbDate->setText(QStringLiteral(" ") + mediumDate(g.m_StartDateTime));
        frm.LbSTime->setText(QStringLiteral(" ") + longTime(g.m_StartDateTime));
    } else {
        frm.LbDate->setText(none);
        frm.LbSTime->setText(none);
    }
    // The end time is tested separately from the start, so a run with a start but no end shows its
    // date and start time beside a dashed end.
    frm.LbETime->setText(g.m_EndDateTime != 0 ? QStringLiteral(" ") + longTime(g.m_EndDateTime) : none);
    frm.LbTag->setText(g.m_Tag);
    frm.LbSerialNumber->setText(g.m_Serial);
    frm.LbDesc->setText(g.m_Desc);
    frm.LbMessage->setText(g.m_Msg);
    frm.TTestDescription->setPlainText(g.m_Description);
}

// Because the fields of FrmGraf are cleared too, a later MostraInfoTest for any test window shows
// dashes and empty texts until they are filled again. The labels here are left blank, not dashed.
void InitInfoTest(TestWindow &frm)
{
    FrmGraf &g = form<FrmGraf>();
    frm.m_BandaMorta = 0;
    frm.LbValDeadBand->clear();
    g.m_StartDateTime = 0;
    g.m_EndDateTime = 0;
    frm.LbDate->clear();
    frm.LbSTime->clear();
    frm.LbETime->clear();
    g.m_Tag.clear();
    g.m_Serial.clear();
    g.m_Desc.clear();
    g.m_Msg.clear();
    g.m_Description.clear();
    frm.LbTag->setText(g.m_Tag);
    frm.LbSerialNumber->setText(g.m_Serial);
    frm.LbDesc->setText(g.m_Desc);
    frm.LbMessage->setText(g.m_Msg);
    frm.TTestDescription->setPlainText(g.m_Description);
}

bool ConfermaDurataTest()
{
    const double g = form<FrmGrafMng>().GraphMaxTime();
    // The comparison is strict: with a graph limit of 600 s, a test of 599 s passes without a
    // question, while one of exactly 600 s asks.
    if (gDurataTest < g)
        return true;
    const QString q = QStringLiteral("Test Duration = ") + Format(gDurataTest, QStringLiteral("0")) +
                      QStringLiteral(" sec. ") + QStringLiteral("Graph Duration = ") + Format(g, QStringLiteral("0")) +
                      QStringLiteral(" sec. ") + QStringLiteral("Continue?");
    return MsgBoxMessage(q, vbYesNo, QString()) == vbYes;
}

void InstallTest()
{
    PendingWindowHooks &p = pendingWindowHooks();
    p.apriTest = [](int16_t tipo) { ApriTest(tipo); };
    p.testInCorso = [] { return TestInCorso(); };
    frmGrafHooks().testInCorso = [] { return TestInCorso(); };
    frmGrafHooks().mostraTestAttivo = [] { MostraTestAttivo(); };
    InstallValveSignature();
    InstallTestFreq();
    InstallStepResponse();
}
