/*
 * Lets the user enter one number by text or slider, then sends it to the device or stores it
 * locally. ParEntryDialog keeps text and slider in step, with movingSlider_ separating the
 * dialog's own slider moves from the user's. FrmSendPar adds the OFF choice and, on confirm,
 * checks the number, limits and scaled value before choosing the destination. A rejected value
 * leaves the dialog open with a message; confirming a valid one, cancelling and closing all end in
 * Unload.
 */
#include "params/ui/frm_send_par.h"

#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "common/ui/named_widget.h"
#include "common/ui/res_icons.h"
#include "common/vb.h"
#include "link/link_state.h"
#include "link/transaction.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/frm_main.h"
#include "params/text_helpers.h"
#include "params/ui/setup_accessors.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

QString DataText(double v)
{
    QString t = CStr(v);
    // CStr may write the locale's decimal sign: with a decimal comma, 2.5 arrives as "2,5" and
    // leaves as "2.5".
    const QString dp = QLocale().decimalPoint();
    if (dp != QStringLiteral("."))
        t.replace(dp, QStringLiteral("."));
    return t;
}

// ---------------------------------------------------------------------------
// Shared part

ParEntryDialog::ParEntryDialog(const QString &caption, QWidget *parent) : EntryDialog(caption, parent)
{
    TParGen = named(new QLineEdit, QStringLiteral("TParGen"));
    TParGen->setMinimumWidth(110);
    SliderSendPar = named(new QSlider(Qt::Horizontal), QStringLiteral("SliderSendPar"));
    SliderSendPar->setTickPosition(QSlider::TicksBelow);
    SliderSendPar->setMinimumWidth(240);
    LbMin = named(new QLabel, QStringLiteral("LbMin"));
    LbMax = named(new QLabel, QStringLiteral("LbMax"));
    LbMax->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto *top = new QHBoxLayout;
    top->addWidget(LbNomePar, 1);
    top->addWidget(TParGen);
    auto *limits = new QHBoxLayout;
    limits->addWidget(LbMin);
    limits->addStretch(1);
    limits->addWidget(LbMax);
    optionRow_ = new QHBoxLayout;
    auto *v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(SliderSendPar);
    v->addLayout(limits);
    v->addLayout(optionRow_);
    v->addLayout(buttonRow());
    // The dialog follows its size hint, so it grows and shrinks as the error line, slider or OFF
    // box appears or goes.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // Without the guard, placing the slider from the text would write the rounded step back: with
    // FatSlider 100, a typed 1.234 puts the slider at 123 and the text would turn into 1.23.
    connect(SliderSendPar, &QSlider::valueChanged, this, [this](int) {
        if (!movingSlider_)
            sliderToText();
    });
    connect(TParGen, &QLineEdit::editingFinished, this, [this] { textToSlider(); });
}

void ParEntryDialog::InitSliderSendVar()
{
    // The former flag is saved and put back at the end, so a call made while the flag is already
    // set does not clear it early.
    const bool was = movingSlider_;
    movingSlider_ = true;
    LbMin->setText(QString());
    LbMax->setText(QString());
    sliderUsable_ = false;
    auto off = [this] {
        SliderSendPar->setVisible(false);
        SliderSendPar->setEnabled(false);
    };
    // Equal limits leave nothing to slide over, so the slider is hidden and the value can only be
    // typed.
    if (LimInf == LimSup) {
        off();
    } else {
        try {
            // One tick is a twentieth of the range, at least one step: limits 0 to 100 with
            // FatSlider 10 give 1000 steps and a tick of 50.
            double step = (LimSup - LimInf) * FatSlider / 20;
            if (step <= 1)
                step = 1;
            // All three conversions come before the slider is touched; if one raises an error, the
            // slider is switched off and its old range is not half replaced.
            const int32_t tick = CLng(step);
            const int32_t mx = CLng(FatSlider * LimSup);
            const int32_t mn = CLng(FatSlider * LimInf);
            SliderSendPar->setTickInterval(tick);
            SliderSendPar->setPageStep(tick);
            // A new range can push the current position inside it and emit valueChanged;
            // movingSlider_ keeps that from overwriting the text.
            SliderSendPar->setRange(mn, mx);
            LbMin->setText(Format(LimInf, FormatStr));
            LbMax->setText(Format(LimSup, FormatStr));
            SliderSendPar->setVisible(true);
            SliderSendPar->setEnabled(true);
            sliderUsable_ = true;
        } catch (...) {
            off();
        }
    }
    movingSlider_ = was;
}

void ParEntryDialog::SetSliderSendVar(double d)
{
    // A disabled slider, because of OFF or a missing range, keeps its position.
    if (!SliderSendPar->isEnabled())
        return;
    const bool was = movingSlider_;
    movingSlider_ = true;
    try {
        // The comparison is made in double before CLng, so a huge value is clamped to an end and
        // never has to fit an integer. With FatSlider 10, 12.3 goes to position 123.
        const double v = d * FatSlider;
        if (v >= SliderSendPar->minimum() && v <= SliderSendPar->maximum())
            SliderSendPar->setValue(CLng(v));
        else if (v < SliderSendPar->minimum())
            SliderSendPar->setValue(SliderSendPar->minimum());
        else
            SliderSendPar->setValue(SliderSendPar->maximum());
    } catch (...) {
        // a value the slider cannot take leaves it where it is
    }
    movingSlider_ = was;
}

std::optional<double> ParEntryDialog::TypedValue()
{
    const std::optional<double> v = tryValWithDot(TParGen->text());
    if (!v)
        ShowError(LbNomePar->text().trimmed() + QStringLiteral(" out of limits"));
    return v;
}

void ParEntryDialog::sliderToText()
{
    // FatSlider is the divisor below; with 0 the text stays as it is.
    if (!SliderSendPar->isEnabled() || FatSlider == 0)
        return;
    const double v = SliderSendPar->value() / FatSlider;
    const QString t = Format(v, FormatStr);
    SliderSendPar->setToolTip(t);
    TParGen->setText(t);
}

void ParEntryDialog::textToSlider()
{
    // A number beyond any double ("1E400") leaves the slider as well.
    const std::optional<double> v = tryValWithDot(TParGen->text());
    // Text outside the limits leaves the slider where it was, although SetSliderSendVar would
    // clamp it: the slider then does not suggest a value the user did not type.
    if (v && LimInf <= *v && *v <= LimSup)
        SetSliderSendVar(*v);
}

void ParEntryDialog::Form_Activate()
{
    const std::optional<double> v = tryValWithDot(TParGen->text());
    // The range has to be set first: SetSliderSendVar returns at once on a disabled slider and
    // clamps to whatever range it finds.
    InitSliderSendVar();
    if (v)
        SetSliderSendVar(*v);
    TParGen->selectAll();
    TParGen->setFocus();
}

// ---------------------------------------------------------------------------
// FrmSendPar

FrmSendPar::FrmSendPar(QWidget *parent) : ParEntryDialog(QStringLiteral("Parameter Send"), parent)
{
    setObjectName(QStringLiteral("FrmSendPar"));
    CkOFF = named(new QCheckBox(QStringLiteral("OFF")), QStringLiteral("CkOFF"));
    CkOFF->setVisible(false);
    optionRow_->addWidget(CkOFF);
    optionRow_->addStretch(1);
    // clicked comes only from the user, not from setChecked, which is why Form_Activate calls
    // CkOFF_Click itself when the text starts as OFF.
    connect(CkOFF, &QCheckBox::clicked, this, [this] { CkOFF_Click(); });
    bUseOff = false;
}

void FrmSendPar::Form_Activate()
{
    // The shared activation enables the slider, so it must run before the OFF state disables it
    // again.
    ParEntryDialog::Form_Activate();
    CkOFF->setVisible(bUseOff);
    const bool off = TParGen->text() == QStringLiteral("OFF");
    CkOFF->setChecked(off);
    if (off)
        CkOFF_Click();
    else
        TParGen->setReadOnly(false);
}

void FrmSendPar::CkOFF_Click()
{
    if (CkOFF->isChecked()) {
        TParGen->setText(QStringLiteral("OFF"));
        TParGen->setReadOnly(true);
        SliderSendPar->setEnabled(false);
    } else {
        // The slider comes back only where it has a range.
        SliderSendPar->setEnabled(sliderUsable_);
        TParGen->setReadOnly(false);
        // The slider kept its position while disabled, so its value now replaces the word OFF.
        if (SliderSendPar->isEnabled())
            sliderToText();
    }
}

void FrmSendPar::CmdInvia_Click()
{
    const QString text = TParGen->text();
    try {
        // Negative commands are left out, as they name a local target that is filled with or
        // without a device.
        const bool offline = gPortCom < 1 && OfflineTarget && HARTsetcmd >= 0;
        // OFF is handled before the number check, which it would fail. It stands for 0 and passes
        // by the limits and FatMolt.
        if (text == QStringLiteral("OFF") && bUseOff) {
            if (offline)
                OfflineTarget(0);
            else
                SendCommand(HARTsetcmd, HARTparcmd, QStringLiteral("0"), 5);
            Unload();
            return;
        }
        if (!IsNumeroPunto(text)) {
            ShowError(QStringLiteral("Value is not a Number"));
            return;
        }
        const std::optional<double> typed = TypedValue();
        if (!typed)
            return;
        const double value = *typed;
        SetSliderSendVar(value);
        if (LimInf <= value && value <= LimSup) {
            const double scaled = value * FatMolt;
            // A scaled value the write cannot carry is an overflow, not a
            // wrong number sent to the device.
            if (!std::isfinite(scaled))
                throw VbError(vb::ErrOverflow);
            // What the device would hold: the scaled value in the write's type.
            double held = scaled;
            // The conversion matters online too, where held itself is not used: it raises an error
            // for a value outside the write's type, such as 300 for the byte of command 132,
            // before anything is sent.
            switch (HARTsetcmd) {
            case 128: held = CSng(scaled); break;
            case 130: held = CLng(scaled); break;
            case 132: held = CByte(scaled); break;
            default: break;
            }
            if (offline) {
                OfflineTarget(held);
            } else if (HARTsetcmd >= 0) {
                SendCommand(HARTsetcmd, HARTparcmd, DataText(scaled), 5);
            } else if (HARTparcmd == 6) {
                frmMain &w = form<frmMain>();
                w.txtPollingAddress->setText(text);
                w.txtLongAddress->setText(QString());
            } else if (HARTparcmd == 82) {
                // This target gets the value before scaling, so FatMolt is divided out again; with
                // a factor of 0 the product has lost the value and the typed one is used.
                const double typed = FatMolt != 0 ? scaled / FatMolt : value;
                SetNSupplyPress(typed);
            }
            Unload();
        } else {
            ShowError(QStringLiteral("Value out of range ") + CStr(LimInf) + QStringLiteral(" ") + CStr(LimSup));
        }
    } catch (...) {
        int n = 0;
        QString d;
        currentErrorInfo(n, d);
        ShowError(QStringLiteral("Error ") + d + QStringLiteral(" on value"));
    }
}

void FrmSendPar::CmdAnnulla_Click() { Unload(); }

void FrmSendPar::Unload()
{
    // The text is stored on cancel and close as well, so gSendParText alone does not tell whether
    // a value was sent. Repeated unloads do not store it again.
    unloadSelf(this, [this] { gSendParText = TParGen->text(); });
}

void FrmSendPar::closeEvent(QCloseEvent *e)
{
    // The close is refused because Unload hides the dialog and destroys it later, along the same
    // path as the cancel button.
    e->ignore();
    Unload();
}
