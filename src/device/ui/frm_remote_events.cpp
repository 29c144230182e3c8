#include "device/ui/frm_remote_events.h"

#include "common/hooks.h"
#include "common/msg_box_mng.h"
#include "common/trace_sink.h"
#include "common/ui/forms.h"
#include "common/ui/res_icons.h"
#include "common/util.h"
#include "common/vb.h"
#include "device/ui/asked_device_state.h"
#include "link/cls_packet.h"
#include "link/link_hooks.h"
#include "link/serial_wrapper.h"
#include "link/transaction.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/frm_main.h"
#include "platform/nm_conv.h"
#include "platform/port_library.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <span>

namespace {

constexpr uint8_t kCmdEventsNumber = 210;
constexpr uint8_t kCmdOldestEvent = 211;
constexpr uint8_t kCmdReadEvent = 212;
constexpr uint8_t kCmdEraseEvents = 213;
constexpr int kLogSlots = 32;
constexpr int32_t kTimeOutArg = 200;
constexpr int kTimerMs = 100;
// Tries of an event read that gets no answer before the device is taken
// as gone.
constexpr int kEventTries = 3;

// Data bytes (response code and status included) an answer needs.
constexpr int kCountAnswerBytes = 4; // 210, 211: a 16-bit number
constexpr int kEventAnswerBytes = 10; // 212: code, time stamp, 16-bit year

QString twoDigits(int v) { return v < 10 ? QStringLiteral("0") + QString::number(v) : QString::number(v); }

} // namespace

FrmRemoteEvents::FrmRemoteEvents(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmRemoteEvents"));
    setWindowTitle(QString());
    setWindowIcon(LoadResIcon(QStringLiteral("StdForm")));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    LbListEvents = new QLabel(QStringLiteral("EVENT LOG"), this);
    LbListEvents->setObjectName(QStringLiteral("LbListEvents"));
    LbListEvents->setAlignment(Qt::AlignCenter);
    QFont bold = LbListEvents->font();
    bold.setBold(true);
    LbListEvents->setFont(bold);
    ListEvents = new QListWidget(this);
    ListEvents->setObjectName(QStringLiteral("ListEvents"));
    ListEvents->setMinimumSize(twipsToPixels(7000), twipsToPixels(3500));

    CmdEraseEvents = new QPushButton(QStringLiteral("Erase All Events"), this);
    CmdEraseEvents->setObjectName(QStringLiteral("CmdEraseEvents"));
    CmdRefresh = new QPushButton(QStringLiteral("Refresh"), this);
    CmdRefresh->setObjectName(QStringLiteral("CmdRefresh"));
    CmdRefresh->setToolTip(QStringLiteral("Close Tests Log"));
    CmdOK = new QPushButton(LoadResIcon(QStringLiteral("EXIT")), QString(), this);
    CmdOK->setObjectName(QStringLiteral("CmdOK"));
    CmdOK->setToolTip(QStringLiteral("Close Tests Log"));
    CmdOK->setMinimumSize(twipsToPixels(700), twipsToPixels(600));
    CmdOK->setIconSize(QSize(twipsToPixels(480), twipsToPixels(480)));
    for (QPushButton *b : {CmdEraseEvents, CmdRefresh, CmdOK})
        b->setAutoDefault(false);
    connect(CmdEraseEvents, &QPushButton::clicked, this, [this] { CmdEraseEvents_Click(); });
    connect(CmdRefresh, &QPushButton::clicked, this, [this] { CmdRefresh_Click(); });
    connect(CmdOK, &QPushButton::clicked, this, [this] { CmdOK_Click(); });

    // The list 700 twips narrower than the window and 2000 twips shorter;
    // the buttons on one line under it, OK at the list's right edge.
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(CmdEraseEvents);
    buttons->addStretch(1);
    buttons->addWidget(CmdRefresh);
    buttons->addSpacing(twipsToPixels(200));
    buttons->addWidget(CmdOK);
    auto *all = new QVBoxLayout(this);
    all->setContentsMargins(twipsToPixels(350), twipsToPixels(300), twipsToPixels(350), twipsToPixels(700));
    all->addWidget(LbListEvents);
    all->addWidget(ListEvents, 1);
    all->addSpacing(twipsToPixels(200));
    all->addLayout(buttons);

    InitEventTexts();

    // Enabled from the start: a first tick finds nothing to do and stops it.
    TimerProc = new QTimer(this);
    TimerProc->setObjectName(QStringLiteral("TimerProc"));
    TimerProc->setInterval(kTimerMs);
    connect(TimerProc, &QTimer::timeout, this, [this] { TimerProc_Timer(); });
    TimerProc->start();
}

void FrmRemoteEvents::InitEventTexts()
{
    EventTexts = {QStringLiteral("No Errors"),
                  QStringLiteral("Position Out Of Range"),
                  QStringLiteral("Position \u2013 Physical Limits"),
                  QStringLiteral("Diff. Pressure Out Of Range"),
                  QStringLiteral("Port A Pressure Out Of Range"),
                  QStringLiteral("Supply Pressure Out Of Range"),
                  QStringLiteral("Supply Pressure Low"),
                  QStringLiteral("Position Error")};
    MaxEventCode = 7;
}

void FrmRemoteEvents::StartProc()
{
    ReadState = 1;
    TimerProc->start();
}

void FrmRemoteEvents::RefreshEvents()
{
    TimerProc->stop();
    ListEvents->clear();
    StartProc();
}

void FrmRemoteEvents::addLine(const QString &text) { ListEvents->addItem(text); }

// --- One request ---------------------------------------------------------------

bool FrmRemoteEvents::BuildFrameHeader()
{
    if (!gPacket)
        return false;
    auto known = [] {
        for (int i = 0; i <= 4; ++i)
            if (gPacket->GetReqLongAddressByte(i) != 0)
                return true;
        return false;
    };
    if (!known()) {
        // Not identified yet: command 0 through the transaction stores it.
        SendCommand(0, 0, QString(), 5);
        if (!gPacket || !known())
            return false;
    }
    for (int i = 0; i <= 5; ++i)
        LongAddrCopy[size_t(i)] = gPacket->GetReqLongAddressByte(i);
    for (int i = 0; i <= 4; ++i)
        TxFrame[size_t(i)] = 0xFF;
    TxFrame[5] = 0x82;
    TxFrame[6] = uint8_t(LongAddrCopy[0] & 0xBF);
    for (int i = 1; i <= 4; ++i)
        TxFrame[size_t(6 + i)] = LongAddrCopy[size_t(i)];
    return true;
}

void FrmRemoteEvents::TraceTxFrame() const
{
    const TraceHooks &t = hartTraceHooks();
    if (!t.isEnabled())
        return;
    QString line = QStringLiteral("sent: ");
    for (int i = 0; i < TxLen; ++i)
        line += HexByte(TxFrame[size_t(i)]);
    t.append(line);
}

void FrmRemoteEvents::SendReceive(uint8_t cmd)
{
    TraceTxFrame();
    const std::span<const uint8_t> tx(TxFrame.data(), TxLen);
    int32_t received = 0;
    int32_t r = 0;
    if (gModCom == 1) {
        const int mode = callHookOr(0, linkHooks().hartModeIndex);
        r = SendReceiveComHart(tx, TxLen, RxFrame.RxBuf, received, kTimeOutArg, int16_t(mode));
    } else {
        r = SendReceiveCom(tx, TxLen, RxFrame.RxBuf, received, kTimeOutArg);
    }
    PortFailed = r == PortLost || r == PortNotOpen;
    RxFrame.RxCount = received;
    // Parsed before the debugger sees it, so that it shows this answer's
    // verdict.
    ParseFrameRx(RxFrame, cmd);
    FrameToDebug(RxFrame);
}

// Builds and exchanges one frame: dataCount 0, or 2 with the bytes (0,
// slot). Good when the answer is complete, for this command, with response
// code 0 or 8 and at least minByteCount data bytes.
bool FrmRemoteEvents::Request(uint8_t cmd, int dataCount, uint8_t slot, int minByteCount)
{
    if (!BuildFrameHeader())
        return false;
    int n = 11;
    TxFrame[size_t(n++)] = cmd;
    TxFrame[size_t(n++)] = uint8_t(dataCount);
    if (dataCount == 2) {
        TxFrame[size_t(n++)] = 0;
        TxFrame[size_t(n++)] = slot;
    }
    uint8_t x = 0;
    for (int i = 5; i < n; ++i)
        x ^= TxFrame[size_t(i)];
    TxFrame[size_t(n++)] = x;
    TxFrame[size_t(n++)] = 0;
    TxFrame[size_t(n++)] = 0;
    TxLen = uint8_t(n);

    ResetFrameRecParser(RxFrame);
    RxFrame.RxCount = 0;
    RxFrame.ErrCode = -1;
    // A port that failed when its device went away is opened again first.
    if (PortFailed && gPortCom >= 1)
        ReopenPortQuietly();
    SendReceive(cmd);
    // Nothing came, or the port failed under the answer (its device went
    // away while it answered).
    NoAnswer = RxFrame.RxCount <= 0 || PortFailed;
    return RxFrame.ErrCode == 0 && RxFrame.Cmd == cmd && RxFrame.ByteCount >= minByteCount;
}

bool FrmRemoteEvents::ReadEventsNumber()
{
    bool ok = false;
    try {
        ok = Request(kCmdEventsNumber, 0, 0, kCountAnswerBytes);
        if (ok)
            getUShortIeeeINV(std::span<const uint8_t>(RxFrame.Data.data() + 2, 2), EventsCount);
    } catch (...) {
        ok = false;
    }
    addLine(ok ? QStringLiteral("saved events: ") + Str(EventsCount) : QStringLiteral("Error reading Events Number"));
    return ok;
}

bool FrmRemoteEvents::ReadOldestEvent()
{
    bool ok = false;
    try {
        ok = Request(kCmdOldestEvent, 0, 0, kCountAnswerBytes);
        if (ok)
            getUShortIeeeINV(std::span<const uint8_t>(RxFrame.Data.data() + 2, 2), OldestEventId);
    } catch (...) {
        ok = false;
    }
    addLine(ok ? QStringLiteral("Oldest Event id: ") + Str(OldestEventId) : QStringLiteral("Error reading oldest events"));
    return ok;
}

bool FrmRemoteEvents::ReadEvent(int16_t i)
{
    bool ok = false;
    // The log is a ring of 32 slots starting at the oldest. An oldest id
    // or an event number that no 32-slot log has cannot name a slot.
    int slot = OldestEventId + i;
    if (slot > kLogSlots - 1)
        slot -= kLogSlots;
    const bool slotValid = OldestEventId >= 0 && OldestEventId < kLogSlots && i >= 0 && i < kLogSlots &&
                           slot >= 0 && slot < kLogSlots;
    NoAnswer = false;
    if (slotValid) {
        try {
            // A device that does not answer is asked again; one that
            // answers wrongly is not.
            for (int t = 0; t < kEventTries && !ok; ++t) {
                ok = Request(kCmdReadEvent, 2, uint8_t(slot), kEventAnswerBytes);
                if (!ok && !NoAnswer)
                    break;
            }
            if (ok) {
                const auto &d = RxFrame.Data;
                CurEvent.Id = int16_t(slot);
                CurEvent.Reset = d[2] >= 128;
                CurEvent.Code = uint8_t(d[2] & 0x7F);
                CurEvent.Second = d[3];
                CurEvent.Minute = d[4];
                CurEvent.Hour = d[5];
                CurEvent.Month = d[6];
                CurEvent.Day = d[7];
                int32_t year = 0;
                getUShortIeeeINV(std::span<const uint8_t>(d.data() + 8, 2), year);
                CurEvent.Year = int16_t(year);
            }
        } catch (...) {
            ok = false;
        }
    }
    if (!ok && NoAnswer) {
        // The device went away: the reading stops here and says which
        // events it did not read; Refresh reads them once it answers.
        addLine(QStringLiteral("Communication Lost"));
        const int last = EventsCount - 1;
        addLine((i == last ? QStringLiteral("Event") + Str(i)
                           : QStringLiteral("Events") + Str(i) + QStringLiteral(" to") + Str(last)) +
                QStringLiteral(" not read: Refresh reads them when the positioner answers"));
        ListEvents->setCurrentRow(ListEvents->count() - 1);
        endReading();
        return false;
    }
    if (ok)
        FormatEvent();
    else
        addLine(QStringLiteral("Lettura evento ") + Str(i) + QStringLiteral(" Fallita"));
    // A slot no 32-entry log has: the count or the oldest id is wrong, and
    // every further slot would be as well.
    if (!slotValid)
        endReading();
    return ok;
}

bool FrmRemoteEvents::EraseEvents()
{
    bool ok = false;
    try {
        ok = Request(kCmdEraseEvents, 0, 0, 2);
    } catch (...) {
        ok = false;
    }
    addLine(ok ? QStringLiteral("Events erased") : QStringLiteral("Events erasing error"));
    return ok;
}

void FrmRemoteEvents::FormatEvent()
{
    const RemoteEvent &e = CurEvent;
    QString line = twoDigits(e.Day) + QStringLiteral("-") + twoDigits(e.Month) + QStringLiteral("-") +
                   QString::number(e.Year) + QStringLiteral("  ") + twoDigits(e.Hour) + QStringLiteral(":") +
                   twoDigits(e.Minute) + QStringLiteral(":") + twoDigits(e.Second);
    if (e.Code <= MaxEventCode)
        line += QStringLiteral("  ") + EventTexts[e.Code];
    if (e.Reset)
        line += QStringLiteral(" Reset");
    line += QStringLiteral("  (code:") + QString::number(e.Code) + QStringLiteral("  id:") + QString::number(e.Id) +
            QStringLiteral(")");
    addLine(line);
    ListEvents->setCurrentRow(ListEvents->count() - 1);
}

// --- Reading -------------------------------------------------------------------

void FrmRemoteEvents::endReading()
{
    ReadState = 0;
    TimerProc->stop();
}

void FrmRemoteEvents::ReadEventsStep()
{
    switch (ReadState) {
    case 1:
        ReadState = ReadEventsNumber() ? 2 : 0;
        break;
    case 2:
        if (!ReadOldestEvent()) {
            ReadState = 0;
            break;
        }
        EventIndex = 0;
        if (EventsCount < 1) {
            ReadState = 0;
            break;
        }
        addLine(QStringLiteral(" Events:"));
        ReadState = 3;
        break;
    case 3:
        if (EventIndex < EventsCount) {
            ReadEvent(EventIndex);
            ++EventIndex;
            break;
        }
        for (int k = 0; k < 5; ++k)
            addLine(QString());
        ListEvents->setCurrentRow(ListEvents->count() - 1);
        ListEvents->clearSelection();
        ListEvents->setCurrentRow(-1);
        endReading();
        break;
    default:
        break;
    }
}

void FrmRemoteEvents::TimerProc_Timer()
{
    TimerProc->stop();
    // No raw frame goes out while a command or refresh transaction runs;
    // the step waits for the next tick.
    if (gCmdInCorso || gRefreshInCorso) {
        if (ReadState != 0)
            TimerProc->start();
        return;
    }
    try {
        ReadEventsStep();
    } catch (...) {
        ErroreInSub(QStringLiteral("TimerProc_Timer"));
    }
    if (ReadState != 0)
        TimerProc->start();
}

// --- Buttons and window ----------------------------------------------------------

void FrmRemoteEvents::CmdEraseEvents_Click()
{
    if (!AskBeforeDeviceWrite(QStringLiteral("Erase all events stored in the positioner ?"), vbYesNo,
                              QStringLiteral("EVENT LOG")))
        return;
    if (EraseEvents())
        StartProc();
}

void FrmRemoteEvents::CmdRefresh_Click() { RefreshEvents(); }

void FrmRemoteEvents::CmdOK_Click()
{
    TimerProc->stop();
    hide();
    if (formLoaded<frmMain>()) {
        frmMain &m = form<frmMain>();
        m.CmdDiag->setIcon(QIcon(m.ImgCmdDiag(0)->pixmap()));
    }
}

void FrmRemoteEvents::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    TimerProc->start();
}

void FrmRemoteEvents::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        TimerProc->start();
}

void FrmRemoteEvents::closeEvent(QCloseEvent *e)
{
    e->ignore();
    CmdOK_Click();
}

void FrmRemoteEvents::reject() { CmdOK_Click(); }
