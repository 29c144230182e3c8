// The HART panel of the main window: the identity fields open the text
// entry dialog, the polling address the value entry dialog, and the
// send/receive mode list keeps its choice in the settings store.
#include "common/app_paths.h"
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "common/ui/window_place.h"
#include "common/vb.h"
#include "link/transaction.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/frm_main.h"
#include "mainwin/ui/param_editing.h"
#include "params/sw_version.h"
#include "params/ui/frm_send_par.h"
#include "params/ui/frm_send_str.h"

#include <QSettings>

namespace {

enum class IdentRead { Message, TagDescDate };

void commitIdentity(frmMain &w, QLineEdit *field, IdentRead read, const QString &name, int16_t setCmd,
                    int32_t parCmd, int16_t strType, int16_t maxLen)
{
    if (read == IdentRead::Message) {
        if (w.txtHARTMessage->text().isEmpty())
            SendCommand(12, 0, QString(), 5);
    } else if (w.txtHARTTag->text().isEmpty() || w.txtHARTDesc->text().isEmpty() || w.txtHARTDate->text().isEmpty()) {
        SendCommand(13, 0, QString(), 5);
    }
    FrmSendStr &dlg = form<FrmSendStr>();
    dlg.LbErr->setVisible(false);
    dlg.LbNomePar->setText(name);
    dlg.HARTsetcmd = setCmd;
    dlg.HARTparcmd = parCmd;
    dlg.StrType = strType;
    dlg.MaxStrLen = maxLen;
    dlg.TStrGen->setText(field->text());
    showEntryDialog(dlg);
}

} // namespace

void frmMain::txtHARTMessage_MouseUp()
{
    try {
        commitIdentity(*this, txtHARTMessage, IdentRead::Message, QStringLiteral("Message"), 17, 0, 1, 32);
    } catch (...) {
        ErroreInSub(QStringLiteral("txtHARTMessage_MouseUp"));
    }
}

void frmMain::txtHARTTag_MouseUp()
{
    try {
        commitIdentity(*this, txtHARTTag, IdentRead::TagDescDate, QStringLiteral("Tag"), 18, 1, 1, 8);
    } catch (...) {
        ErroreInSub(QStringLiteral("txtHARTTag_MouseUp"));
    }
}

void frmMain::txtHARTDesc_MouseUp()
{
    try {
        commitIdentity(*this, txtHARTDesc, IdentRead::TagDescDate, QStringLiteral("Descriptor"), 18, 2, 1, 16);
    } catch (...) {
        ErroreInSub(QStringLiteral("txtHARTDesc_MouseUp"));
    }
}

void frmMain::txtHARTDate_MouseUp()
{
    try {
        commitIdentity(*this, txtHARTDate, IdentRead::TagDescDate, QStringLiteral("Date [mm/dd/yyyy]"), 18, 3, 2, 10);
    } catch (...) {
        ErroreInSub(QStringLiteral("txtHARTDate_MouseUp"));
    }
}

void frmMain::txtPollingAddress_MouseUp()
{
    try {
        FrmSendPar &dlg = form<FrmSendPar>();
        dlg.LbErr->setVisible(false);
        dlg.LbNomePar->setText(QStringLiteral("Polling Address"));
        dlg.LimInf = 0;
        // HART 6 and later know the addresses up to 63.
        dlg.LimSup = gHartRev >= 6 ? 63 : 15;
        dlg.FatMolt = 1;
        dlg.FatSlider = 1;
        dlg.FormatStr = QStringLiteral("0");
        dlg.bUseOff = false;
        dlg.TParGen->setText(txtPollingAddress->text());
        if (!Trim(txtLongAddress->text()).isEmpty()) {
            dlg.HARTsetcmd = 6;
            dlg.HARTparcmd = 0;
        } else {
            dlg.HARTsetcmd = -1;
            dlg.HARTparcmd = 6;
        }
        placeWindow(dlg, QPoint(x(), y() + height() * 3 / 7));
        showEntryDialog(dlg);
    } catch (...) {
        ErroreInSub(QStringLiteral("txtPollingAddress_MouseUp"));
    }
}

void frmMain::CmbHARTMode_Click()
{
    // While the list is being filled (fewer than its two entries) the
    // selection is not the user's choice yet.
    const int index = CmbHARTMode->currentIndex();
    if (index < 0 || CmbHARTMode->count() < 2)
        return;
    const QString why = saveSettings({{QStringLiteral("HART/SendReceiveMode"), Str(index)}});
    // The initialisation says its own writes of the store at once.
    if (!why.isEmpty() && !gAttInizializza)
        reportUnsavedSettings(
            QStringLiteral("The HART mode could not be saved; the next start uses the one saved before."), why);
}
