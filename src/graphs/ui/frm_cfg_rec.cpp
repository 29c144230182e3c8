/*
 * Writes the eight device values to a file at a fixed period and shows the count and state of the
 * recording. Time is cut into numbered slots by the file's clock, and each timer tick works out
 * the slot it belongs to. It then writes that slot, after filling a short run of missed ones, or
 * marks it as passed without a row while polling is paused or the link is lost. StartRec sets up
 * the slot state the ticks depend on, StopRec ends timer and file together, and OptionRec decides
 * which controls AggiornaVista shows.
 */
#include "graphs/ui/frm_cfg_rec.h"

#include "common/file_mng.h"
#include "common/msg_box_mng.h"
#include "common/run_state_reset.h"
#include "common/ui/file_dialog.h"
#include "common/ui/forms.h"
#include "common/ui/named_widget.h"
#include "common/ui/res_icons.h"
#include "common/vb.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/frm_main.h"
#include "params/text_helpers.h"

#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

const QString kTitle = QStringLiteral("Data Record");
const QString kPausedStatus = QStringLiteral("Paused while a file dialog is open");
// Despite the name these bound the period in milliseconds, as the field's [msec] label says; both
// ends are accepted, so 50 passes and 49 is refused.
constexpr int32_t kMinFreq = 50;
constexpr int32_t kMaxFreq = 60000;
// A tick later than this writes no records for the slots it passed: their
// values could not stand for what the device answered then.
constexpr double kCatchUpSeconds = 5.0;

RunStateReset resetHooks([] { frmCfgRecHooks() = {}; });

void inform(const QString &text) { SegnalaErrore(text, vbInformation, kTitle, false, false, true); }

} // namespace

FrmCfgRecHooks &frmCfgRecHooks()
{
    static FrmCfgRecHooks h;
    return h;
}

FrmCfgRec::FrmCfgRec(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Data Recording"));
    setWindowIcon(LoadResIcon(QStringLiteral("StdForm")));
    setModal(false);
    auto *top = new QVBoxLayout(this);

    auto *fileRow = new QGridLayout;
    fileRow->addWidget(named(new QLabel(QStringLiteral("File :"), this), QStringLiteral("LFileRec")), 0, 0);
    TFileRec = namedWidget<QLineEdit>(this, QStringLiteral("TFileRec"), QStringLiteral("./DataRec.csv"));
    fileRow->addWidget(TFileRec, 0, 1);
    CmdChange = namedWidget<QPushButton>(this, QStringLiteral("CmdChange"), QStringLiteral("Change"));
    fileRow->addWidget(CmdChange, 0, 2);
    fileRow->addWidget(named(new QLabel(QStringLiteral("Freq.:"), this), QStringLiteral("LFreqRec")), 1, 0);
    TFreqRec = namedWidget<QLineEdit>(this, QStringLiteral("TFreqRec"), QStringLiteral("50"));
    fileRow->addWidget(TFreqRec, 1, 1);
    fileRow->addWidget(named(new QLabel(QStringLiteral("[msec]"), this), QStringLiteral("LMsecRec")), 1, 2);
    top->addLayout(fileRow);

    FrmStatusRec = namedWidget<QGroupBox>(this, QStringLiteral("FrmStatusRec"));
    auto *st = new QGridLayout(FrmStatusRec);
    st->addWidget(new QLabel(QStringLiteral("Nr. Records:"), FrmStatusRec), 0, 0);
    TNumRec = namedWidget<QLabel>(FrmStatusRec, QStringLiteral("TNumRec"), QStringLiteral("0"));
    st->addWidget(TNumRec, 0, 1);
    LMaxRec = namedWidget<QLabel>(FrmStatusRec, QStringLiteral("LMaxRec"),
                                  QStringLiteral("(Max. %1)").arg(kDataRecMaxRecords));
    st->addWidget(LMaxRec, 0, 2);
    st->addWidget(new QLabel(QStringLiteral("Status:"), FrmStatusRec), 1, 0);
    TDescStatusRec = namedWidget<QLabel>(FrmStatusRec, QStringLiteral("TDescStatusRec"));
    st->addWidget(TDescStatusRec, 1, 1, 1, 2);
    st->addWidget(new QLabel(QStringLiteral("Recording Time:"), FrmStatusRec), 2, 0);
    TTimeRec = namedWidget<QLabel>(FrmStatusRec, QStringLiteral("TTimeRec"));
    st->addWidget(TTimeRec, 2, 1, 1, 2);
    top->addWidget(FrmStatusRec);

    PrgBarRec = namedWidget<QProgressBar>(this, QStringLiteral("PrgBarRec"));
    PrgBarRec->setRange(0, kDataRecMaxRecords);
    PrgBarRec->setValue(0);
    top->addWidget(PrgBarRec);

    auto *buttons = new QHBoxLayout;
    CmdSS = namedWidget<QPushButton>(this, QStringLiteral("CmdSS"), QStringLiteral("Start"));
    CmdHide = namedWidget<QPushButton>(this, QStringLiteral("CmdHide"), QStringLiteral("Hide"));
    buttons->addWidget(CmdSS);
    buttons->addWidget(CmdHide);
    top->addLayout(buttons);

    TimerRec = named(new QTimer(this), QStringLiteral("TimerRec"));
    TimerRec->stop();

    connect(CmdSS, &QPushButton::clicked, this, [this] { CmdSS_Click(); });
    connect(CmdChange, &QPushButton::clicked, this, [this] { CmdChange_Click(); });
    connect(CmdHide, &QPushButton::clicked, this, [this] { CmdHide_Click(); });
    connect(TimerRec, &QTimer::timeout, this, [this] { TimerRec_Timer(); });
}

void FrmCfgRec::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    AggiornaVista();
}

void FrmCfgRec::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    // Returning to the dialog refreshes it, since OptionRec may have changed while another window
    // was active.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        AggiornaVista();
}

bool FrmCfgRec::VerificaFileRec()
{
    if (TFileRec->text().trimmed().isEmpty()) {
        inform(QStringLiteral("File not defined"));
        return false;
    }
    return true;
}

bool FrmCfgRec::VerificaFreqRec()
{
    const QString t = TFreqRec->text();
    if (!IsNumeric(t)) {
        inform(QStringLiteral("Freq. is not a Number"));
        return false;
    }
    // A number beyond any double ("1E400") is out of range as well.
    const std::optional<double> f = tryVal(t);
    if (!f || *f < kMinFreq || *f > kMaxFreq) {
        inform(QStringLiteral("Freq. out of range %1 %2").arg(kMinFreq).arg(kMaxFreq));
        return false;
    }
    return true;
}

bool FrmCfgRec::StartRec()
{
    const QString name = TFileRec->text().trimmed();
    const QString path = dataRecordPath(name);
    // Emptying a file that holds something is the user's choice.
    if (QFileInfo fi(path); fi.isFile() && fi.size() > 0) {
        if (MsgBoxMessage(QStringLiteral("File ") + name + QStringLiteral(" exists. Overwrite?"), vbYesNo, kTitle) !=
            vbYes)
            return false;
    }
    if (frmCfgRecHooks().clock)
        m_File.setClock(frmCfgRecHooks().clock);
    QString error;
    // A failed open returns before any recording state is touched: the timer stays stopped and the
    // old count stays on view.
    if (!m_File.open(path, error)) {
        ErroreInSub(QStringLiteral("StartRec"), 75, error);
        return false;
    }
    m_Path = path;
    // The timer interval and the slot length come from the same whole number of milliseconds, so
    // ticks and slots keep the same step: 50 gives a 50 ms timer and m_Period 0.05 s.
    const int periodMs = int(CLng(Val(TFreqRec->text())));
    m_Period = periodMs / 1000.0;
    // Slot 0 is the start itself and gets no row, yet counts as written with the present values.
    // If the first tick comes late, in slot 3, slots 1 and 2 are therefore filled with the values
    // held at the start.
    m_LastSlot = 0;
    m_LastSlotWritten = true;
    m_LastValues = gDevVar;
    TimerRec->setInterval(periodMs);
    TimerRec->start();
    m_NumRec = 0;
    TNumRec->setText(QStringLiteral("0"));
    PrgBarRec->setValue(0);
    m_Stato = RecRunning;
    m_bCommLost = false;
    // -1 means no time noted: m_PauseFrom is set when a pause is first seen, m_PauseEnd at the
    // first tick after the dialog closed.
    m_PauseFrom = m_PauseEnd = -1;
    return true;
}

void FrmCfgRec::StopRec()
{
    // m_NumRec is left alone, so the view still shows how many rows the ended recording has.
    TimerRec->stop();
    m_Stato = RecStopped;
    m_File.close();
}

// Rounds to the nearest slot, so a tick may be up to half a period early or late and keep its
// number: at 0.05 s, 0.12 s is slot 2 (2.4) and 0.13 s is slot 3 (2.6).
int64_t FrmCfgRec::dueSlot() const { return std::llround(m_File.elapsed() / m_Period); }

bool FrmCfgRec::writeRecord(int64_t slot, const std::array<float, 8> &values)
{
    if (m_NumRec >= kDataRecMaxRecords)
        return false;
    QString error;
    // The time column takes the slot's nominal time, not the moment of writing: slot 3 at 0.05 s
    // is stamped 0.15 even when its tick came at 0.16.
    if (!m_File.write(double(slot) * m_Period, values, error)) {
        ErroreInSub(QStringLiteral("SalvaFileRec"), 75, error);
        return false;
    }
    // The slot state moves on only after a successful write, so m_LastSlot and m_LastValues
    // describe a row that is in the file.
    ++m_NumRec;
    m_LastSlot = slot;
    m_LastSlotWritten = true;
    m_LastValues = values;
    return true;
}

bool FrmCfgRec::SalvaFileRec()
{
    // The clock is read again here, so the slot may be later than the one the tick worked out; the
    // lower bound keeps slot numbers rising and never written twice.
    const int64_t slot = std::max(dueSlot(), m_LastSlot + 1);
    // With slot 10 last and slot 14 due, passed is 3: slots 11, 12 and 13.
    const int64_t passed = slot - m_LastSlot - 1;
    bool ok = true;
    // After a pause or a lost link the last slot has no row, so nothing is filled and the gap
    // stays visible in the time column.
    if (passed > 0 && m_LastSlotWritten) {
        // At 50 ms up to 100 missed slots (5 s) are filled and 101 are not; with a period above
        // 5000 ms even one missed slot is too long.
        if (double(passed) * m_Period <= kCatchUpSeconds) {
            const std::array<float, 8> held = m_LastValues;
            // A fill that reaches the record limit or fails to write ends the loop, skips the
            // current slot's row and makes the tick stop the recording.
            for (int64_t k = m_LastSlot + 1; ok && k < slot; ++k)
                ok = writeRecord(k, held);
        } else {
            // Far too late to stand for what the device answered then.
            SegnalaErrore(QStringLiteral("Data Record: no record for %1 s: the program could not record meanwhile")
                              .arg(double(passed) * m_Period, 0, 'f', 1),
                          vbInformation, kTitle, false, true, false);
        }
    }
    ok = ok && writeRecord(slot, gDevVar);
    TNumRec->setText(QString::number(m_NumRec));
    PrgBarRec->setValue(m_NumRec);
    return ok;
}

// Tells the tick whether to hold its row back for a file dialog. The pause goes from open
// (m_PauseFrom set) to closed but waiting for an answer (m_PauseEnd set), then back to none with a
// message giving its length.
bool FrmCfgRec::pollingPaused()
{
    const double now = m_File.elapsed();
    if (gAttFileDialog) {
        if (m_PauseFrom < 0)
            m_PauseFrom = now;
        // A dialog opened again before the wait is over continues the same pause: the end is
        // forgotten and the first start kept.
        m_PauseEnd = -1;
        TDescStatusRec->setText(kPausedStatus);
        return true;
    }
    if (m_PauseFrom < 0)
        return false;
    if (m_PauseEnd < 0)
        m_PauseEnd = now;
    // Polling starts again when the dialog closes; its first answer may
    // take up to the link's time-out. Until then the silence is the pause.
    const double timeOut = form<frmMain>().TimeTMOutComm->interval() / 1000.0;
    // With a time-out of 2 s and the dialog seen closed at 10.0, a silent link still counts as
    // paused at 11.5 but no longer at 12.0.
    if (!gCommOk && now - m_PauseEnd < timeOut) {
        TDescStatusRec->setText(kPausedStatus);
        return true;
    }
    // The pause lasted to the first answer; with none in time, to the
    // dialog's end (a loss of the link follows).
    SegnalaErrore(QStringLiteral("Data Record: paused while a file dialog is open (%1 s)")
                      .arg((gCommOk ? now : m_PauseEnd) - m_PauseFrom, 0, 'f', 1),
                  vbInformation, kTitle, false, true, false);
    // Cleared before AggiornaStato, which would otherwise still show the paused text. The caller
    // goes on to its link check, so a link still silent is reported as lost in the same tick.
    m_PauseFrom = m_PauseEnd = -1;
    AggiornaStato();
    return false;
}

// Order matters here: the record limit, then a slot already dealt with, then the pause, then the
// link, and only then a row. The pause must come before the link check, or the silence caused by a
// file dialog would be announced as a lost link.
void FrmCfgRec::TimerRec_Timer()
{
    // Whatever its slot, the tick after the last record ends the recording.
    if (m_NumRec >= kDataRecMaxRecords) {
        StopRec();
        AggiornaVista();
        return;
    }
    // Qt times a timer's next tick from the start of the pass that fired
    // it: when another timer's handler in that pass (an exchange of the
    // live graph's acquisition) held the thread longer than a period, the
    // next tick is due at once. Its slot is written already.
    const int64_t slot = dueSlot();
    if (slot <= m_LastSlot)
        return;
    // Moves past the slot without a row. Clearing m_LastSlotWritten keeps the next SalvaFileRec
    // from filling the slots after it with values from before the interruption.
    const auto heldBack = [this, slot] {
        m_LastSlot = slot;
        m_LastSlotWritten = false;
    };
    // While polling pauses for a file dialog the device variables are old:
    // no row is written, and the pause is said as what it is.
    if (pollingPaused()) {
        heldBack();
        return;
    }
    // While the link is lost the device variables are old: no row is
    // written (the time column shows the gap), and the status says why.
    if (!gCommOk) {
        // Reported once per loss; later ticks just keep the status text and hold their slots back.
        if (!m_bCommLost) {
            m_bCommLost = true;
            SegnalaErrore(QStringLiteral("Data Record: Communication Lost"), vbExclamation, kTitle, false, true, false);
        }
        TDescStatusRec->setText(QStringLiteral("Communication Lost"));
        heldBack();
        return;
    }
    // The tick that finds the link back also writes its row, from the fresh device values.
    if (m_bCommLost) {
        m_bCommLost = false;
        SegnalaErrore(QStringLiteral("Data Record: communication restored"), vbInformation, kTitle, false, true,
                      false);
        AggiornaStato();
    }
    if (!SalvaFileRec()) {
        StopRec();
        AggiornaVista();
    }
}

void FrmCfgRec::CmdSS_Click()
{
    if (m_Stato == RecRunning)
        StopRec();
    else if (VerificaFileRec() && VerificaFreqRec())
        StartRec();
    AggiornaVista();
}

void FrmCfgRec::CmdChange_Click()
{
    if (gAttFileDialog)
        return;
    // No return lies between this call and StopActivity, so a cancelled dialog or a name that
    // FileApribile refuses still ends the activity and leaves the field unchanged.
    StartActivity(ActFileDialog);
    QFileDialog d(this);
    d.setNameFilters({QStringLiteral("Formato CSV (*.csv)")});
    d.setAcceptMode(QFileDialog::AcceptOpen);
    // The dialog picks existing files; the name of a new one is typed into TFileRec.
    d.setFileMode(QFileDialog::ExistingFile);
    const QString name = chooseFileName(d, frmCfgRecHooks().chooseFile);
    if (!name.isEmpty() && FileApribile(name))
        TFileRec->setText(name);
    StopActivity(ActFileDialog);
}

void FrmCfgRec::CmdHide_Click() { hide(); }

void FrmCfgRec::AggiornaVista()
{
    // Everything is locked first, and only OptionRec 2 with no recording running unlocks it, so
    // file and period cannot be edited during a recording.
    TFileRec->setReadOnly(true);
    TFreqRec->setReadOnly(true);
    CmdChange->setEnabled(false);
    if (OptionRec == 1) {
        AggiornaStato();
        FrmStatusRec->setVisible(true);
        PrgBarRec->setVisible(true);
        CmdSS->setVisible(false);
        CmdSS->setEnabled(false);
    } else if (OptionRec == 2) {
        FrmStatusRec->setVisible(false);
        PrgBarRec->setVisible(false);
        CmdSS->setVisible(true);
        CmdSS->setEnabled(true);
        if (m_Stato != RecRunning) {
            CmdSS->setText(QStringLiteral("Start"));
            TFileRec->setReadOnly(false);
            TFreqRec->setReadOnly(false);
            CmdChange->setEnabled(true);
        } else {
            CmdSS->setText(QStringLiteral("Stop"));
        }
    }
}

void FrmCfgRec::AggiornaStato()
{
    // The time is refreshed while recording and then left, so a stopped recording keeps the last
    // time shown. Ticks that write rows update the count and the bar themselves, not this text.
    if (m_Stato == RecRunning)
        TTimeRec->setText(FormatOreMinSecText(std::floor(m_File.elapsed())));
    // The pause is tested before the lost link, in the same order as the tick, so both places name
    // the same cause.
    TDescStatusRec->setText(m_Stato == RecRunning && m_PauseFrom >= 0 ? kPausedStatus
                            : m_Stato == RecRunning && m_bCommLost    ? QStringLiteral("Communication Lost")
                            : m_Stato == RecRunning                   ? QStringLiteral("Recording in progress")
                            : m_Stato == RecStopped                   ? QStringLiteral("Recording stopped")
                                                                      : QString());
    TNumRec->setText(QString::number(m_NumRec));
    PrgBarRec->setValue(m_NumRec);
}
