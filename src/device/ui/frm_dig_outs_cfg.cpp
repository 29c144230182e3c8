/*
 * Edits the event masks of two digital outputs, three limits and the pressure shut-down switch.
 * The masks are held back until the user sends: InitForm reads those not yet received, Data2Form
 * spreads each over sixteen check boxes, and CmdInvia_Click writes what Form2Data gathers from
 * them. The limits and the shut-down box do not wait for that button, as a click on them opens the
 * entry dialog or asks and writes at once. SetAbilitazioni applies the user level, the service
 * mode, the device's features and the exclusions between events of OUT 1. The box handlers do
 * nothing while gBloccoEventi is set.
 */
#include "device/ui/frm_dig_outs_cfg.h"

#include "common/msg_box_mng.h"
#include "common/reentry_guard.h"
#include "common/ui/forms.h"
#include "common/ui/frm_help.h"
#include "common/ui/named_widget.h"
#include "device/send_outcome.h"
#include "link/cls_packet.h"
#include "link/transaction.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/frm_main.h"
#include "mainwin/ui/param_editing.h"
#include "params/features.h"
#include "params/par_table.h"
#include "params/text_helpers.h"
#include "params/ui/frm_send_par.h"
#include "params/ui/value_stores.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// One more than 65535, the largest mask that sixteen bits can hold, so no mask built from the
// boxes can be mistaken for it.
constexpr int32_t kMaskNotReceived = 65536;
constexpr int16_t kTries = 5;
constexpr int16_t kServiceModeInService = 3;
const QString kTitle = QStringLiteral("Digital Outputs");

// A null box and a partially checked one both count as not ticked.
bool ticked(const QCheckBox *b) { return b && b->checkState() == Qt::Checked; }

} // namespace

FrmDigOutsCfg::FrmDigOutsCfg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Digital Outputs Configuration"));
    auto *layout = new QVBoxLayout(this);
    ShapeDigOutsCfg = namedShape(this, QStringLiteral("ShapeDigOutsCfg"));
    auto *panel = new QVBoxLayout(ShapeDigOutsCfg);

    // Event rows by bit: 0..6 both outputs, 7..8 OUT1 only, 9..15 unused
    // (kept so that unused bits of a mask read from the device survive).
    const QString captions[16] = {
        QStringLiteral(" Not IN SERVICE"),         QStringLiteral(" Position Below Limit1"),
        QStringLiteral(" Position Above Limit2"),  QStringLiteral(" Pressure Fail (<min)"),
        QStringLiteral(" Position Error (inst.)"), QStringLiteral(" Loop Current Fail"),
        QStringLiteral(" Pressure Fall Back"),     QStringLiteral("Sensor Out Of Range"),
        QStringLiteral("Position Error (latched)"), QStringLiteral(" Free 5"),
        QStringLiteral(" Free 6"),                 QStringLiteral(" Free 7"),
        QStringLiteral(" Free 8"),                 QStringLiteral(" Free 9"),
        QStringLiteral(" Free 10"),                QStringLiteral(" Free 11")};
    FrameDI = namedWidget<QGroupBox>(ShapeDigOutsCfg, QStringLiteral("FrameDI"));
    FramePosError = namedWidget<QGroupBox>(ShapeDigOutsCfg, QStringLiteral("FramePosError"),
                                           QStringLiteral("Position Error"));
    Frame1 = namedWidget<QGroupBox>(ShapeDigOutsCfg, QStringLiteral("Frame1"), QStringLiteral("Non Usati"));
    Frame1->hide();
    QGroupBox *frameDI = FrameDI, *framePosError = FramePosError, *frame1 = Frame1;
    auto *gridDI = new QGridLayout(frameDI);
    auto *gridPos = new QGridLayout(framePosError);
    auto *grid1 = new QGridLayout(frame1);
    LCfg_Param_68 = namedWidget<QLabel>(frameDI, QStringLiteral("LCfg_Param_68"), QStringLiteral("OUT 1"));
    LCfg_Param_69 = namedWidget<QLabel>(frameDI, QStringLiteral("LCfg_Param_69"), QStringLiteral("OUT 2"));
    gridDI->addWidget(LCfg_Param_68, 0, 1);
    gridDI->addWidget(LCfg_Param_69, 0, 2);
    for (int bit = 0; bit < 16; ++bit) {
        QGroupBox *frame = bit <= 6 ? frameDI : bit <= 8 ? framePosError : frame1;
        QGridLayout *grid = bit <= 6 ? gridDI : bit <= 8 ? gridPos : grid1;
        auto *caption = namedElement(LCfg_Param_68_69, frame, QStringLiteral("LCfg_Param_68_69"), bit, captions[bit]);
        auto *out1 = namedElement(CckCfg_Param_68, frame, QStringLiteral("CckCfg_Param_68"), bit);
        auto *out2 = namedElement(CckCfg_Param_69, frame, QStringLiteral("CckCfg_Param_69"), bit);
        const int row = grid->rowCount();
        grid->addWidget(caption, row, 0);
        grid->addWidget(out1, row, 1);
        grid->addWidget(out2, row, 2);
        // Hidden, not left out: Data2Form and Form2Data walk bits 0 to 15 of both outputs and need
        // a box for each.
        if (bit >= 7)
            out2->hide();
        // Qt emits clicked for a user's click but not for setChecked, so filling the boxes from a
        // mask does not mark the form as modified.
        connect(out1, &QCheckBox::clicked, this, [this, bit] { CckCfg_Param_Click(1, int16_t(bit)); });
        connect(out2, &QCheckBox::clicked, this, [this, bit] { CckCfg_Param_Click(2, int16_t(bit)); });
    }
    panel->addWidget(frameDI);
    panel->addWidget(framePosError);
    panel->addWidget(frame1);

    auto *limits = new QGridLayout;
    const QString limitCaptions[3] = {QStringLiteral(" Position Limit 1 (%)"), QStringLiteral(" Position Limit 2 (%)"),
                                      QStringLiteral(" Min PI Pressure (bar)")};
    // The arrays are indexed 1 to 3, and element i belongs to parameter 71 + i, so 1 is parameter
    // 72 and 3 is parameter 74. The local captions start at 0, hence i - 1.
    for (int i = 1; i <= 3; ++i) {
        limits->addWidget(namedElement(LCfg_Param_72_74, ShapeDigOutsCfg, QStringLiteral("LCfg_Param_72_74"), i,
                                       limitCaptions[i - 1]),
                          i, 0);
        auto *field = namedElement(TCfg_Param_72_74, ShapeDigOutsCfg, QStringLiteral("TCfg_Param_72_74"), i);
        limits->addWidget(field, i, 1);
        onMouseRelease(field, [this, i] { TCfg_Param_72_74_MouseUp(int16_t(i)); });
    }
    CkPressureSSD = namedWidget<QCheckBox>(ShapeDigOutsCfg, QStringLiteral("CkPressureSSD"));
    LbPressureSSD = namedWidget<QLabel>(ShapeDigOutsCfg, QStringLiteral("LbPressureSSD"),
                                        QStringLiteral(" Pressure Safety Shut Down"));
    limits->addWidget(LbPressureSSD, 4, 0);
    limits->addWidget(CkPressureSSD, 4, 1);
    panel->addLayout(limits);
    connect(CkPressureSSD, &QCheckBox::clicked, this, [this] { CkPressureSSD_Click(); });

    auto *buttons = new QHBoxLayout;
    CmdInvia = namedWidget<QPushButton>(this, QStringLiteral("CmdInvia"));
    CmdInvia->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    CmdAnnulla = namedWidget<QPushButton>(this, QStringLiteral("CmdAnnulla"));
    CmdAnnulla->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    CmdHelp = namedWidget<QPushButton>(this, QStringLiteral("CmdHelp"));
    CmdHelp->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    for (QPushButton *b : {CmdInvia, CmdAnnulla, CmdHelp}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(60);
    }
    buttons->addWidget(CmdHelp);
    buttons->addStretch(1);
    buttons->addWidget(CmdInvia);
    buttons->addWidget(CmdAnnulla);
    LbStatus = namedWidget<QLabel>(this, QStringLiteral("LbStatus"));
    LbStatus->setWordWrap(true);
    layout->addWidget(ShapeDigOutsCfg);
    layout->addWidget(LbStatus);
    layout->addLayout(buttons);
    connect(CmdInvia, &QPushButton::clicked, this, [this] { CmdInvia_Click(); });
    connect(CmdAnnulla, &QPushButton::clicked, this, [this] { CmdAnnulla_Click(); });
    connect(CmdHelp, &QPushButton::clicked, this, [this] { CmdHelp_Click(); });
}

// Returns false when a value that was missing could not be read; the boxes are then still filled
// from whatever is held.
bool FrmDigOutsCfg::InitForm()
{
    bool ok = true;
    try {
        // The device is asked only in configuration state 0, and then only for values not held
        // yet, so opening the window again after a full read costs no exchange.
        if (gStatoConfigurazione == 0) {
            MultiExchangeCommand multi;
            // A refusal as "not implemented" is the device's answer that it
            // lacks the parameter.
            const auto read = [&multi](int16_t cmd, int16_t index) {
                // The tests run from left to right for a reason: gPacket is checked for null
                // before its methods are used, and a lost port or a missing answer is ruled out
                // before a refusal is believed.
                return SendCommand(cmd, GetParCode(index), QString(), kTries) ||
                       (!multi.portLost() && gPacket && !gPacket->IsNoAnswer() &&
                        gPacket->IsResponseCodeEqualCmdNotImplemented());
            };
            // With ok in the condition the first failure ends this loop and skips the next, so a
            // dead link costs one series of tries and not five. Output n belongs to parameter 67 +
            // n, that is 68 or 69.
            for (int16_t n = 1; n <= 2 && ok; ++n)
                if (GetCfgPar68_69(n) == kMaskNotReceived)
                    ok = read(131, int16_t(67 + n));
            // The third limit, the pressure, is read with command 133 and the two positions with
            // 131. TCfg_Param_72_74_MouseUp makes the same split and adds the matching set
            // commands, 132 and 130.
            for (int16_t k = 1; k <= 3 && ok; ++k)
                if (!IsNumeroPunto(TCfg_Param_72_74(k)->text()))
                    ok = read(k == 3 ? 133 : 131, int16_t(71 + k));
            // Inside the download the download says the loss in its result.
            if (multi.outermost())
                SayPortLoss(multi.outcome());
        }
        // From here the form shows the stored masks, so sending without a further click writes
        // nothing.
        bModificato = false;
        LbStatus->clear();
        // Lives to the end of the try block and so covers both fills.
        EventBlock block;
        Data2Form(1);
        Data2Form(2);
    } catch (...) {
        ErroreInSub(QStringLiteral("InitForm"));
    }
    return ok;
}

void FrmDigOutsCfg::Data2Form(int16_t ind)
{
    if (ind != 1 && ind != 2)
        return;
    ControlArray<QCheckBox> &boxes = ind == 1 ? CckCfg_Param_68 : CckCfg_Param_69;
    // A mask that was not received has only bit 16 set, so all sixteen boxes come out unticked;
    // CmdInvia_Click is what keeps that empty picture from being sent.
    const int32_t mask = GetCfgPar68_69(ind);
    for (int b = 0; b <= 15; ++b) {
        // A mask of 258 is 256 + 2 and ticks boxes 8 and 1.
        const int32_t v = int32_t(1) << b;
        boxes(b)->setChecked((mask & v) == v);
    }
}

// The inverse of Data2Form: boxes 1 and 8 give 2 + 256 = 258. Disabled and hidden boxes count as
// well, which carries the unused bits from the device back to it. Any ind other than 1 is taken as
// output 2.
int32_t FrmDigOutsCfg::Form2Data(int16_t ind) const
{
    const ControlArray<QCheckBox> &boxes = ind == 1 ? CckCfg_Param_68 : CckCfg_Param_69;
    int32_t mask = 0;
    for (int b = 0; b <= 15; ++b)
        if (ticked(boxes(b)))
            mask += int32_t(1) << b;
    return mask;
}

void FrmDigOutsCfg::SetAbilitazioni(int16_t mode, int16_t Level)
{
    // The box changes below can lead back here through the interface state.
    if (inSetAbilitazioni_)
        return;
    const ReentryGuard guard(inSetAbilitazioni_);

    const bool A = Level >= 1 && !gAttSetupTune;
    // A covers the events of OUT 1, the limits and the send button. B, for the shut-down box, asks
    // for a higher level and for a mode other than In Service. Both are off while gAttSetupTune is
    // set.
    const bool B = Level >= 2 && mode != kServiceModeInService && !gAttSetupTune;
    ControlArray<QCheckBox> &o1 = CckCfg_Param_68;
    ControlArray<QCheckBox> &o2 = CckCfg_Param_69;

    const bool qz = IsQZFamily();
    FramePosError->setVisible(qz);
    // Hiding the frame is not enough: a tick left in box 7 or 8 would keep the group below
    // disabled with nothing visible to explain it, and would still go out in the mask.
    if (!qz) {
        o1(7)->setChecked(false);
        o1(8)->setChecked(false);
    }
    // Boxes 0, 1, 2, 4 and 6 of OUT 1 form a group that excludes box 5. Ticking 5 disables the
    // group, and a tick in the group, say in 2, disables 5 until it is removed. Boxes 7 and 8 also
    // block the group but leave 5 alone; box 3 and the boxes of OUT 2 take no part.
    o1(0)->setEnabled(A && !ticked(o1(5)) && !ticked(o1(7)) && !ticked(o1(8)));
    // Read back from the box, so it is false also while a parent widget is disabled.
    const bool group = o1(0)->isEnabled();
    for (int b : {1, 2, 4})
        o1(b)->setEnabled(group);
    const bool fallBack = HasPressureFallBack();
    o1(6)->setEnabled(fallBack && group);
    o1(6)->setVisible(fallBack);
    o2(6)->setVisible(fallBack);
    bool noneOfGroup = true;
    for (int b : {0, 1, 2, 4, 6})
        noneOfGroup = noneOfGroup && !ticked(o1(b));
    o1(5)->setEnabled(A && noneOfGroup);
    CmdInvia->setEnabled(A);
    const bool ssd = HasPressureSSD();
    if (ssd) {
        CkPressureSSD->setEnabled(B);
    } else {
        CkPressureSSD->setEnabled(false);
        LbPressureSSD->setEnabled(false);
    }
    CkPressureSSD->setVisible(ssd);
    LbPressureSSD->setVisible(ssd);
    for (int k = 1; k <= 3; ++k)
        TCfg_Param_72_74(k)->setEnabled(A);
}

void FrmDigOutsCfg::Form_Activate()
{
    const bool qz = IsQZFamily();
    // Outside the QZ family the event boxes disappear and the limits remain, which is why the
    // title changes too. The position error frame is handled in SetAbilitazioni.
    FrameDI->setVisible(qz);
    setWindowTitle(qz ? QStringLiteral("Digital Outputs Configuration") : QStringLiteral("Warning Limits Configuration"));
}

void FrmDigOutsCfg::showEvent(QShowEvent *e)
{
    Form_Activate();
    QDialog::showEvent(e);
}

void FrmDigOutsCfg::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

void FrmDigOutsCfg::CckCfg_Param_Click(int16_t ind, int16_t)
{
    if (gBloccoEventi)
        return;
    bModificato = true;
    // The exclusions concern OUT 1 only, so a click on OUT 2 cannot change which boxes are
    // enabled.
    if (ind == 1)
        RefreshStatoInterfaccia();
}

void FrmDigOutsCfg::CmdInvia_Click()
{
    try {
        bool ok = true;
        // With no box clicked since InitForm nothing is sent, ok stays true and the window simply
        // closes.
        if (bModificato) {
            LbStatus->clear();
            StartActivity(ActDigOutsSend);
            MultiExchangeCommand multi;
            // What each output now holds in the device.
            ValueSent held[2] = {ValueSent::AsBefore, ValueSent::AsBefore};
            // Both conditions are tested before each output: a failed write of OUT1, or
            // gAttInviaDigOuts cleared in the meantime, keeps OUT2 from being written.
            for (int16_t n = 68; n <= 69 && ok && gAttInviaDigOuts; ++n) {
                const int16_t ind = int16_t(n - 67);
                // A mask never read is not known in its hidden bits:
                // writing the boxes would clear them in the device.
                if (GetCfgPar68_69(ind) == kMaskNotReceived) {
                    MsgBoxMessage(QStringLiteral("The OUT") + QString::number(ind) +
                                      QStringLiteral(" event mask was not read from the positioner and is not sent."),
                                  vbExclamation, kTitle);
                    // ok stays true, so the other output is still sent, while this one keeps the
                    // state AsBefore.
                    continue;
                }
                ok = SendCommand(130, GetParCode(n), QString::number(Form2Data(ind)), kTries);
                // A failed write is NotConfirmed and not AsBefore, because the device may have
                // taken it without its answer arriving. If OUT1 fails, OUT2 is not tried and stays
                // AsBefore.
                held[ind - 1] = ok ? ValueSent::Sent : ValueSent::NotConfirmed;
            }
            // A write that failed leaves the outputs in part written: the
            // status says which.
            if (!ok)
                LbStatus->setText(sendStoppedText(
                    {{QStringLiteral("OUT1"), held[0]}, {QStringLiteral("OUT2"), held[1]}}));
            if (!gAttInviaDigOuts)
                SegnalaErrore(QStringLiteral("Digital Outputs Sending aborted"), vbExclamation, kTitle, false, false,
                              true);
            StopActivity(ActDigOutsSend);
            SayPortLoss(multi.outcome());
        }
        // After a failed write the window stays, its status saying what the
        // device holds, so that the user can send again.
        if (ok)
            hide();
    } catch (...) {
        ErroreInSub(QStringLiteral("CmdInvia_Click"));
    }
}

void FrmDigOutsCfg::CmdAnnulla_Click() { hide(); }

void FrmDigOutsCfg::CmdHelp_Click()
{
    // Title and picture are static members of frmHelp, so they are set before the window is
    // fetched and shown.
    frmHelp::TitleHelp = kTitle;
    frmHelp::ImageFileHelp = QStringLiteral("help\\HelpDigitalOutputs.jpg");
    frmHelp &h = form<frmHelp>();
    h.show();
    h.raise();
}

void FrmDigOutsCfg::CkPressureSSD_Click()
{
    if (gBloccoEventi)
        return;
    try {
        // Qt has already flipped the box when clicked arrives, so this is the state the user
        // wants, and !on is the one to restore after a "no" or a failed write.
        const bool on = CkPressureSSD->isChecked();
        if (MsgBoxMessage(QStringLiteral("Switch the Pressure Safety Shut Down ") +
                              (on ? QStringLiteral("ON ?") : QStringLiteral("OFF ?")),
                          vbYesNo, kTitle) != vbYes) {
            EventBlock block;
            CkPressureSSD->setChecked(!on);
            return;
        }
        // After a successful write the box already shows the new state, so nothing is left to do.
        if (SendCommand(132, 201, on ? QStringLiteral("1") : QStringLiteral("0"), kTries))
            return;
        // The device kept its setting (the failure has been reported): the
        // box goes back to it, and a read of it shows what the device holds.
        {
            EventBlock block;
            CkPressureSSD->setChecked(!on);
        }
        SendCommand(133, 201, QString(), kTries);
    } catch (...) {
        ErroreInSub(QStringLiteral("CkPressureSSD_Click"));
    }
}

void FrmDigOutsCfg::TCfg_Param_72_74_MouseUp(int16_t k)
{
    try {
        if (k < 1 || k > 3)
            return;
        const int32_t code = GetParCode(int16_t(71 + k));
        // Without a valid code there is nothing to read or set, so the dialog is not opened.
        if (code < 0)
            return;
        QLineEdit *field = TCfg_Param_72_74(k);
        // The device is asked only if the field holds no number yet. Should the read fail, the
        // dialog still opens with the text as it is.
        if (!IsNumeroPunto(field->text()))
            SendCommand(k == 3 ? 133 : 131, code, QString(), kTries);
        FrmSendPar &dlg = form<FrmSendPar>();
        const bool pressure = k == 3;
        dlg.LimInf = 0;
        dlg.LimSup = pressure ? 10 : 100;
        // The factor is the power of ten that matches the decimals of the format: 10 for the
        // pressure with "0.0", 100 for a position with "0.00".
        dlg.FatMolt = pressure ? 10 : 100;
        dlg.FatSlider = dlg.FatMolt;
        dlg.FormatStr = pressure ? QStringLiteral("0.0") : QStringLiteral("0.00");
        dlg.HARTsetcmd = pressure ? 132 : 130;
        dlg.HARTparcmd = code;
        dlg.bUseOff = false;
        dlg.LbErr->setVisible(false);
        dlg.LbNomePar->setText(LCfg_Param_72_74(k)->text());
        dlg.TParGen->setText(field->text());
        const frmMain &m = form<frmMain>();
        // Places the dialog relative to the main window: with that at (100, 100) and 1000 by 800
        // in size, it goes to 100 + 400 = 500 across and 100 + 440 = 540 down.
        dlg.move(m.x() + m.width() * 2 / 5, m.y() + int(m.height() * 0.55));
        showEntryDialog(dlg);
    } catch (...) {
        ErroreInSub(QStringLiteral("TCfg_Param_72_74_MouseUp"));
    }
}
