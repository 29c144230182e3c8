// Parameter controls of the main window: check boxes and lists that write
// the device as soon as they change, the MONO tuning copy, and the commit
// of a text field through the value entry dialog (the field itself takes
// no typing: a key opens the dialog, see commitOnKey).
#include "common/msg_box_mng.h"
#include "common/run_state_reset.h"
#include "common/ui/busy_cursor.h"
#include "common/ui/forms.h"
#include "common/ui/window_place.h"
#include "common/vb.h"
#include "device/ui/frm_4ma_position.h"
#include "device/ui/frm_fail_position.h"
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/frm_graf_v1.h"
#include "link/link_hooks.h"
#include "link/transaction.h"
#include "link/ui/decode_response.h"
#include "link/ui/download.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/frm_main.h"
#include "mainwin/ui/param_editing.h"
#include "mainwin/ui/twin_params.h"
#include "mainwin/ui/ui_state.h"
#include "params/option_texts.h"
#include "params/par_table.h"
#include "params/password_level.h"
#include "params/text_helpers.h"
#include "params/ui/frm_send_par.h"
#include "params/ui/frm_send_str.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QVariant>

#include <tuple>
#include <utility>

namespace {

// Runs a function on one kind of mouse event of a widget.
class MouseEventFilter : public QObject {
public:
    MouseEventFilter(QWidget *w, QEvent::Type type, std::function<void()> f)
        : QObject(w), type_(type), f_(std::move(f))
    {
        w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == type_ && watched == parent()) {
            try {
                f_();
            } catch (...) {
                // the handlers report their own failures
            }
        }
        return false;
    }

private:
    QEvent::Type type_;
    std::function<void()> f_;
};

// The property that keeps the last shown entry of a list, so that a write
// the device refused can put the list back.
const char *const kPrevIndex = "nmqzPrevIndex";

// Sets a control's value while the change handlers are silenced.
template <class F> void silently(F f)
{
    const EventBlock block;
    f();
}

// A failed write puts the control back to what the device holds, but only
// with a device link: offline the values on screen are the user's own (for
// a configuration file) and every write fails at once.
bool online() { return gPortCom >= 1; }

void revertCheck(QCheckBox *box, bool wasChecked)
{
    if (online())
        silently([&] { box->setChecked(wasChecked); });
}

void revertList(QComboBox *list, const QVariant &prev)
{
    if (!online() || !prev.isValid())
        return;
    silently([&] { list->setCurrentIndex(prev.toInt()); });
    list->setProperty(kPrevIndex, list->currentIndex());
}

// One row of the value entry set-up of a field.
struct EntryRow {
    double limInf;
    double limSup;
    double fatMolt;
    double fatSlider;
    const char *format;
    int16_t writeCmd;
};

bool entryRow(int16_t index, EntryRow &r)
{
    auto set = [&r](double li, double ls, double fm, double fs, const char *f, int16_t cmd) {
        r = EntryRow{li, ls, fm, fs, f, cmd};
        return true;
    };
    switch (index) {
    case 0:
    case 1: return set(0.1, 25, 1, 10, "0.0", 128);
    case 2:
    case 3: return set(100, 100000, 1, 1, "0", 128);
    case 4:
    case 5: return set(0, 1000, 1, 1, "0", 128);
    case 7:
    case 8: return set(0, 4095, 1, 1, "0", 130);
    case 31:
    case 32: return set(0, 327.67, 100, 100, "0.00", 130);
    case 33:
    case 34: return set(0, 100, 100, 100, "0.00", 130);
    case 38: return set(-20, 120, 100, 100, "0.00", 130);
    case 40:
    case 41: return set(0, 10, 10, 10, "0.0", 130);
    case 42:
    case 46: return set(0, 255, 1, 1, "0", 132);
    case 43: return set(0, 100, 100, 100, "0.00", 130);
    case 44: return set(0, 10, 10, 10, "0.0", 132);
    case 47: return set(0, 1023, 1, 1, "0", 130);
    case 50: return set(0, 65535, 1, 1, "0", 130);
    case 75:
    case 76: return set(0, 1023, 1, 1, "0", 130);
    case 77: return set(0, 50, 100, 10, "0.0", 130);
    case 78: return set(50, 120, 100, 10, "0.0", 130);
    case 94: return set(5, 200, 1, 10, "0", 130);
    default:
        if (index >= 9 && index <= 17)
            return set(-5, 5, 20, 20, "0.00", 130);
        return false;
    }
}

// What a field is marked with while it holds a value confirmed with no
// device connected: an upload writes it, or never does (then only its own
// entry dialog sends it).
const QString kNotSentTip =
    QStringLiteral("Not sent: entered with no device connected; File > Save keeps it, an upload writes it");
const QString kNotSentNeverUploadedTip =
    QStringLiteral("Not sent: entered with no device connected; File > Save keeps it, the upload never writes it: "
                   "send it from its own field once connected");

// Offline, a value confirmed in the entry dialog goes into its field as the
// device's echo of the write would show it (so that File > Save carries
// it), and the field is marked as not sent to any device.
void takeOfflineValue(const QPointer<QLineEdit> &field, int32_t code, double fatMolt, double deviceValue)
{
    if (!field)
        return;
    const int32_t index = GetParIndex(code);
    QString text;
    if (index == 94 && deviceValue == 0)
        text = QStringLiteral("OFF");
    else if (index >= 0 && index != 1001)
        text = ParShownText(int16_t(index), deviceValue);
    else
        text = Format(fatMolt != 0 ? deviceValue / fatMolt : deviceValue, QStringLiteral("0.00"));
    field->setText(text);
    form<frmMain>().MarkEnteredOffline(field, UploadWritesField(field) ? kNotSentTip : kNotSentNeverUploadedTip);
}

// Sets up FrmSendPar for a field and shows it next to the field, just
// under it, as the test windows' entry dialogs open next to theirs.
void openSendPar(QLineEdit &field, const QString &name, const QString &text, const EntryRow &r, bool useOff,
                 int32_t code)
{
    FrmSendPar &dlg = form<FrmSendPar>();
    dlg.LimInf = r.limInf;
    dlg.LimSup = r.limSup;
    dlg.FatMolt = r.fatMolt;
    dlg.FatSlider = r.fatSlider;
    dlg.FormatStr = QString::fromLatin1(r.format);
    dlg.bUseOff = useOff;
    dlg.LbErr->setVisible(false);
    dlg.LbNomePar->setText(name);
    dlg.TParGen->setText(text);
    dlg.HARTsetcmd = r.writeCmd;
    dlg.HARTparcmd = code;
    placeWindow(dlg, field.mapToGlobal(QPoint(0, field.height())));
    showEntryDialog(dlg, [target = QPointer<QLineEdit>(&field), code, fatMolt = r.fatMolt](double deviceValue) {
        takeOfflineValue(target, code, fatMolt, deviceValue);
    });
}

// Commit of one of the single fields with a fixed device code.
void commitSingleField(QLineEdit *field, int32_t code, const QString &name, const EntryRow &r)
{
    if (!IsNumeroPunto(field->text()))
        SendCommand(131, code, QString(), 5);
    openSendPar(*field, name, field->text(), r, false, code);
}

// The fields of parameters the main window only shows.
bool showsOnly(int16_t index)
{
    return (index >= 27 && index <= 30) || (index >= 35 && index <= 37) || index == 39 || index == 49 ||
           (index >= 86 && index <= 89);
}

// Entry dialogs shown by showEntryDialog so far, and which field's key
// opened the one shown last (at which count): later keys in that field go
// on to the dialog, which is still open for it.
int &entryDialogsShown()
{
    static int shown = 0;
    return shown;
}
struct KeyOpened {
    QPointer<QLineEdit> field;
    int at = -1;
};
KeyOpened &keyOpened()
{
    static KeyOpened opened;
    return opened;
}

const RunStateReset resetKeyOpened([] {
    entryDialogsShown() = 0;
    keyOpened() = KeyOpened{};
});

// A key in a field committed through an entry dialog: see commitOnKey.
class KeyCommitFilter : public QObject {
public:
    KeyCommitFilter(QLineEdit *field, std::function<void()> open, std::function<QLineEdit *()> entry)
        : QObject(field), field_(field), open_(std::move(open)), entry_(std::move(entry))
    {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || watched != field_)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const bool confirm = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool typed = !key->text().isEmpty() && key->text().at(0).isPrint() &&
                           !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (!confirm && !typed)
            return false;
        try {
            QLineEdit *entry = entry_ ? entry_() : nullptr;
            KeyOpened &opened = keyOpened();
            const bool openForThis =
                entry && entry->isVisible() && opened.field == field_ && opened.at == entryDialogsShown();
            if (!openForThis) {
                const int before = entryDialogsShown();
                open_();
                entry = entry_ ? entry_() : nullptr;
                if (entryDialogsShown() == before || !entry || !entry->isVisible())
                    return true; // nothing opened for it, or a dialog that has closed again
                opened = {field_, entryDialogsShown()};
                // The key that opened the dialog starts its value; Return
                // only opens it.
                if (confirm)
                    return true;
                if (!entry->isReadOnly())
                    entry->clear();
            }
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                           ushort(key->count()));
            QCoreApplication::sendEvent(entry, &copy);
        } catch (...) {
            // the dialogs report their own failures
        }
        return true;
    }

private:
    QPointer<QLineEdit> field_;
    std::function<void()> open_;
    std::function<QLineEdit *()> entry_;
};

// The text field of the value entry dialog, while it is shown.
QLineEdit *shownSendParEntry()
{
    return formLoaded<FrmSendPar>() && form<FrmSendPar>().isVisible() ? form<FrmSendPar>().TParGen : nullptr;
}

} // namespace

void commitOnKey(QLineEdit *field, std::function<void()> open, std::function<QLineEdit *()> entry)
{
    field->setReadOnly(true);
    new KeyCommitFilter(field, std::move(open), std::move(entry));
}

std::function<QLineEdit *()> sendParEntry() { return shownSendParEntry; }

void onMouseRelease(QWidget *w, std::function<void()> f) { new MouseEventFilter(w, QEvent::MouseButtonRelease, std::move(f)); }

void onDoubleClick(QWidget *w, std::function<void()> f) { new MouseEventFilter(w, QEvent::MouseButtonDblClick, std::move(f)); }

void showEntryDialog(QDialog &dlg, std::function<void(double deviceValue)> offlineTarget)
{
    ++entryDialogsShown();
    if (auto *send = qobject_cast<FrmSendPar *>(&dlg))
        send->OfflineTarget = std::move(offlineTarget);
    if (dlg.isVisible()) {
        // Re-targeted while open: set it up again as on activation.
        if (auto *p = qobject_cast<ParEntryDialog *>(&dlg))
            p->Form_Activate();
    } else {
        dlg.show();
    }
    dlg.raise();
    dlg.activateWindow();
}

void RefreshStatoInterfaccia() { SetStatoInterfaccia(GetCmbCfgParamValue(18), gPasswordLevel); }

void AggiornaLimitiGrafici()
{
    form<FrmGraf>().AggiornaVisualizzazioneLimiti();
    form<FrmGrafV1>().AggiornaVisualizzazioneLimiti();
}

// ---------------------------------------------------------------------------
// Installation

void frmMain::InstallParamEditing()
{
    for (int i = 0; i <= 95; ++i) {
        const auto index = int16_t(i);
        if (CckCfg_Param.exists(i))
            connect(CckCfg_Param(i), &QCheckBox::stateChanged, this, [this, index](int) { CckCfg_Param_Click(index); });
        if (CmbCfg_Param.exists(i)) {
            QComboBox *list = CmbCfg_Param(i);
            list->setProperty(kPrevIndex, list->currentIndex());
            connect(list, &QComboBox::currentIndexChanged, this, [this, index](int) { CmbCfg_Param_Click(index); });
        }
        if (TCfg_Param.exists(i)) {
            // What a field shows is what the device (or a loaded file)
            // holds: a value goes to the device through the entry dialog,
            // never typed into the field.
            QLineEdit *field = TCfg_Param(i);
            if (showsOnly(index))
                field->setReadOnly(true);
            else
                commitOnKey(
                    field, [this, index] { TCfg_Param_MouseUp(index); }, sendParEntry());
            onMouseRelease(field, [this, index] { TCfg_Param_MouseUp(index); });
            connect(field, &QLineEdit::textChanged, this, [this, index](const QString &) { TCfg_Param_Change(index); });
        }
    }
    connect(CckTuningMONO, &QCheckBox::stateChanged, this, [this](int) { CckTuningMONO_Click(); });
    connect(CkQExit0, &QCheckBox::stateChanged, this, [this](int) { CkQExit0_Click(); });
    connect(CkQExit100, &QCheckBox::stateChanged, this, [this](int) { CkQExit100_Click(); });
    CmbPressureFallBack->setProperty(kPrevIndex, CmbPressureFallBack->currentIndex());
    connect(CmbPressureFallBack, &QComboBox::currentIndexChanged, this, [this](int) { CmbPressureFallBack_Click(); });

    const std::pair<QLineEdit *, std::function<void()>> valueFields[] = {
        {TDeadBand, [this] { TDeadBand_MouseUp(); }},         {TQuickExit0, [this] { TQuickExit0_MouseUp(); }},
        {TQuickExit100, [this] { TQuickExit100_MouseUp(); }}, {T4mAPosition, [this] { T4mAPosition_MouseUp(); }},
        {TFailPosition, [this] { TFailPosition_MouseUp(); }},
    };
    for (const auto &[field, commit] : valueFields) {
        // The two positions open a modal choice: a key only opens it.
        const bool modal = field == T4mAPosition || field == TFailPosition;
        commitOnKey(field, commit, modal ? nullptr : sendParEntry());
        onMouseRelease(field, commit);
    }
    connect(TQuickExit0, &QLineEdit::textChanged, this, [] { AggiornaLimitiGrafici(); });
    connect(TQuickExit100, &QLineEdit::textChanged, this, [] { AggiornaLimitiGrafici(); });

    const auto sendStrEntry = []() -> QLineEdit * {
        return formLoaded<FrmSendStr>() && form<FrmSendStr>().isVisible() ? form<FrmSendStr>().TStrGen : nullptr;
    };
    const std::tuple<QLineEdit *, std::function<void()>, std::function<QLineEdit *()>> hartFields[] = {
        {txtHARTMessage, [this] { txtHARTMessage_MouseUp(); }, sendStrEntry},
        {txtHARTTag, [this] { txtHARTTag_MouseUp(); }, sendStrEntry},
        {txtHARTDesc, [this] { txtHARTDesc_MouseUp(); }, sendStrEntry},
        {txtHARTDate, [this] { txtHARTDate_MouseUp(); }, sendStrEntry},
        {txtPollingAddress, [this] { txtPollingAddress_MouseUp(); }, sendParEntry()},
    };
    for (const auto &[field, commit, entry] : hartFields) {
        commitOnKey(field, commit, entry);
        onMouseRelease(field, commit);
    }
    connect(CmbHARTMode, &QComboBox::currentIndexChanged, this, [this](int) { CmbHARTMode_Click(); });

    // The request of command 18 carries all three items: the two not
    // being written come from the fields.
    auto field = [](QLineEdit *frmMain::*m) {
        return [m]() -> QString { return formLoaded<frmMain>() ? (form<frmMain>().*m)->text() : QString(); };
    };
    linkHooks().hartTag = field(&frmMain::txtHARTTag);
    linkHooks().hartDesc = field(&frmMain::txtHARTDesc);
    linkHooks().hartDate = field(&frmMain::txtHARTDate);

    onDoubleClick(LabelQuickExit0, [this] { LabelQuickExit0_DblClick(); });
    onDoubleClick(LabelQuickExit100, [this] { LabelQuickExit100_DblClick(); });
    onDoubleClick(LbSerialNumber, [this] { LbSerialNumber_DblClick(); });
}

// ---------------------------------------------------------------------------
// Check boxes and lists

void frmMain::CckCfg_Param_Click(int16_t index)
{
    try {
        if (index >= 19 && index <= 22)
            return; // travel-control flags: shown only
        const int32_t code = GetParCode(index);
        if (code < 0 || gBloccoEventi || !CckCfg_Param.exists(index))
            return;
        QCheckBox *box = CckCfg_Param(index);
        const bool checked = box->isChecked();
        if (index == 2 || index == 3) {
            // The integral time is switched off by writing 0; ticking the
            // box only lets the user enter a time again.
            if (!checked && !SendCommand(128, code, QStringLiteral("0"), 5))
                revertCheck(box, true);
            RefreshStatoInterfaccia();
            return;
        }
        if (!SendCommand(132, code, checked ? QStringLiteral("1") : QStringLiteral("0"), 5))
            revertCheck(box, !checked);
    } catch (...) {
        ErroreInSub(QStringLiteral("CckCfg_Param_Click"));
    }
}

void frmMain::CmbCfg_Param_Click(int16_t index)
{
    try {
        if (!CmbCfg_Param.exists(index))
            return;
        QComboBox *list = CmbCfg_Param(index);
        const QVariant prev = list->property(kPrevIndex);
        list->setProperty(kPrevIndex, list->currentIndex());
        if (index == 79 || index == 80)
            AggiornaLimitiGrafici();
        const int32_t code = GetParCode(index);
        if (code < 0 || gBloccoEventi)
            return;
        const int16_t value = GetCmbCfgParamValue(index);
        if (value < 0)
            return; // no entry selected: nothing to write
        if (!SendCommand(132, code, QString::number(value), 5)) {
            if (index == 26 && gPortCom < 1)
                RefreshStatoInterfaccia();
            revertList(list, prev);
        }
    } catch (...) {
        ErroreInSub(QStringLiteral("CmbCfg_Param_Click"));
    }
}

void frmMain::CckTuningMONO_Click()
{
    try {
        RefreshStatoInterfaccia();
        if (!CckTuningMONO->isChecked() || gBloccoEventi)
            return;
        StartActivity(ActMonoSetup);
        {
            const BusyCursorScope busy(Qt::WaitCursor);
            for (int16_t i : {0, 2, 4, 32, 42, 24}) {
                if (!CopiaParamMono(i) || !gAttTuningMono)
                    break;
            }
        }
        if (!gAttTuningMono)
            SegnalaErrore(QStringLiteral("MONO Setup aborted"), vbExclamation, QStringLiteral("MONO"), false, false, true);
        StopActivity(ActMonoSetup);
    } catch (...) {
        ErroreInSub(QStringLiteral("CckTuningMONO_Click"));
    }
}

namespace {
void quickExitClick(QCheckBox *box, int32_t code)
{
    if (!gBloccoEventi) {
        const bool checked = box->isChecked();
        if (!SendCommand(132, code, checked ? QStringLiteral("1") : QStringLiteral("0"), 5))
            revertCheck(box, !checked);
    }
    AggiornaLimitiGrafici();
    RefreshStatoInterfaccia();
}
} // namespace

void frmMain::CkQExit0_Click()
{
    try {
        quickExitClick(CkQExit0, 195);
    } catch (...) {
        ErroreInSub(QStringLiteral("CkQExit0_Click"));
    }
}

void frmMain::CkQExit100_Click()
{
    try {
        quickExitClick(CkQExit100, 188);
    } catch (...) {
        ErroreInSub(QStringLiteral("CkQExit100_Click"));
    }
}

void frmMain::CmbPressureFallBack_Click()
{
    try {
        QComboBox *list = CmbPressureFallBack;
        const QVariant prev = list->property(kPrevIndex);
        list->setProperty(kPrevIndex, list->currentIndex());
        const int index = list->currentIndex();
        if (gBloccoEventi || index < 0)
            return;
        if (!SendCommand(132, 198, QString::number(index), 5))
            revertList(list, prev);
    } catch (...) {
        ErroreInSub(QStringLiteral("CmbPressureFallBack_Click"));
    }
}

// ---------------------------------------------------------------------------
// Text fields

void frmMain::TCfg_Param_MouseUp(int16_t index)
{
    try {
        if (showsOnly(index))
            return;
        const int32_t code = GetParCode(index);
        if (code < 0 || !TCfg_Param.exists(index))
            return;
        QLineEdit *field = TCfg_Param(index);
        if (!IsNumeroPunto(field->text())) {
            int16_t readCmd = 131;
            if (index <= 5)
                readCmd = 129;
            else if (index == 42 || index == 44 || index == 46)
                readCmd = 133;
            SendCommand(readCmd, code, QString(), 5);
        }
        EntryRow r{};
        if (!entryRow(index, r))
            return;
        if (index == 33) {
            const QString other = TCfg_Param(34)->text();
            r.limSup = IsNumeroPunto(other) ? ValPunto(other) - 20 : 100;
        } else if (index == 34) {
            const QString other = TCfg_Param(33)->text();
            r.limInf = IsNumeroPunto(other) ? double(CLng(ValPunto(other) + 20)) : 0;
        } else if (index == 47) {
            switch (GetCmbCfgParamValue(18)) {
            case 2: r.limInf = -10000, r.limSup = 10000; break;
            case 5: r.limInf = 0, r.limSup = 4096; break;
            default: r.limInf = 0, r.limSup = 1023; break;
            }
        }
        const QString name = LCfg_Param.exists(index) ? LCfg_Param(index)->text() : QString();
        openSendPar(*field, name, field->text(), r, index == 94, code);
    } catch (...) {
        ErroreInSub(QStringLiteral("TCfg_Param_MouseUp"));
    }
}

void frmMain::TDeadBand_MouseUp()
{
    try {
        commitSingleField(TDeadBand, 50, LCfg_Param(6)->text(), EntryRow{0, 10, 100, 100, "0.00", 130});
    } catch (...) {
        ErroreInSub(QStringLiteral("TDeadBand_MouseUp"));
    }
}

void frmMain::TQuickExit0_MouseUp()
{
    try {
        commitSingleField(TQuickExit0, 196, LCfg_Param(77)->text() + QStringLiteral(" Quick Exit"),
                          EntryRow{0, 50, 100, 10, "0.0", 130});
    } catch (...) {
        ErroreInSub(QStringLiteral("TQuickExit0_MouseUp"));
    }
}

void frmMain::TQuickExit100_MouseUp()
{
    try {
        commitSingleField(TQuickExit100, 197, LCfg_Param(78)->text() + QStringLiteral(" Quick Exit"),
                          EntryRow{50, 120, 100, 10, "0.0", 130});
    } catch (...) {
        ErroreInSub(QStringLiteral("TQuickExit100_MouseUp"));
    }
}

void frmMain::T4mAPosition_MouseUp()
{
    try {
        frm4mAPosition &dlg = form<frm4mAPosition>();
        dlg.Data2Form();
        dlg.exec();
    } catch (...) {
        ErroreInSub(QStringLiteral("T4mAPosition_MouseUp"));
    }
}

void frmMain::TFailPosition_MouseUp()
{
    try {
        frmFailPosition &dlg = form<frmFailPosition>();
        dlg.Data2Form();
        dlg.exec();
    } catch (...) {
        ErroreInSub(QStringLiteral("TFailPosition_MouseUp"));
    }
}

void frmMain::TCfg_Param_Change(int16_t index)
{
    if (index == 77 || index == 78)
        AggiornaLimitiGrafici();
}
