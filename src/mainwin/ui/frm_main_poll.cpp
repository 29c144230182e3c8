// "Poll Device": searches the loop for a device by its HART polling
// address, sending command 0 as a short frame to one address after the
// other from 0, and stops at the first that answers. The device found
// becomes the connected one: the packet object keeps its long address and
// the polling address field the address it answered at, which later
// commands use. The search runs as activity 3 and can be aborted from the
// wait window.
#include "common/msg_box_mng.h"
#include "common/ui/busy_cursor.h"
#include "common/ui/forms.h"
#include "common/ui/frm_ok.h"
#include "common/ui/window_place.h"
#include "common/util.h"
#include "link/cls_packet.h"
#include "link/ui/frm_wait.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/frm_about.h"
#include "mainwin/ui/frm_main.h"
#include "params/text_helpers.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>

namespace {

} // namespace

void frmMain::CmdPoll_Click()
{
    if (gPortCom < 1 || !gPacket)
        return;
    // The address the user polls at; it comes back when nothing answers, so
    // that later commands do not go to the last address tried.
    const QString userAddress = txtPollingAddress->text();

    StartActivity(ActPollDevice);
    setBusyCursor(true);

    auto &wait = form<FrmWait>();
    const QRect main = frameGeometry();
    placeWindow(wait, QPoint(main.left() + main.width() / 2 - wait.width() / 2,
                             main.top() + main.height() / 2 - wait.height() / 2));
    wait.ProgressBarWait->setValue(0);
    wait.lblAttivita->setText(QStringLiteral("Device Polling"));
    wait.show();
    QCoreApplication::processEvents();

    int a = 0;
    bool error = true;
    const int highest = ValPunto(form<frmAbout>().THARTRevision->text()) >= 6 ? 63 : 15;
    try {
        while (a <= highest && error && gAttPolling && gPacket) {
            gPacket->ResetRequestLongAddress();
            txtPollingAddress->setText(QString::number(a));
            txtComando->setText(QStringLiteral("0"));
            QCoreApplication::processEvents();
            for (int t = 0; t < 2 && error && gAttPolling && gPacket; ++t) {
                txtErrorCode->clear();
                const QString address = txtPollingAddress->text();
                gPacket->Prepare(0, 0, QString());
                gPacket->Complete(0, address, false);
                gPacket->SendRec(0, address, false);
                error = gPacket->GetError() != 0;
                txtResponseCode->setText(HexByte(gPacket->GetResponseCode()));
                txtDeviceStatus->setText(HexByte(gPacket->GetDeviceStatus()));
                txtErrorCode->setText(HexByte(gPacket->GetErrorCode()));
            }
            ++a;
            form<FrmWait>().ProgressBarWait->setValue(a * 100 / (highest + 1));
        }
    } catch (...) {
        ErroreInSub(QStringLiteral("CmdPoll_Click"));
    }
    const bool aborted = !gAttPolling;

    auto &ok = form<frmOK>();
    auto &w = form<FrmWait>();
    ok.setGeometry(w.geometry());
    w.hide();
    setBusyCursor(false);
    if (error)
        txtPollingAddress->setText(userAddress);
    StopActivity(ActPollDevice);

    QString result;
    if (!error)
        result = QStringLiteral("Field Device found at polling address ") + txtPollingAddress->text();
    else if (aborted)
        result = QStringLiteral("Device Polling aborted");
    else
        result = QStringLiteral("No Field Device found");
    try {
        ok.LblStato->setText(result);
        ok.show();
        ok.raise();
    } catch (...) {
    }
}
