// Login, selection, preparing and wait windows: their controls and captions,
// and the wait window's abort.
#include "common/ui/forms.h"
#include "support/control_table.h"
#include "link/ui/frm_wait.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/frm_about.h"
#include "mainwin/ui/frm_ch_pwd.h"
#include "mainwin/ui/frm_login.h"
#include "mainwin/ui/frm_preparing.h"
#include "mainwin/ui/frm_select_device.h"
#include "mainwin/ui/frm_selezione.h"
#include "params/password_level.h"
#include "params/sw_version.h"
#include "test_support.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

// Turns a window class into a callable for the table below, so that form<T>() runs only when the
// callable is called, not while the table is being built. The callable hands out the address of
// the object form<T>() refers to, so its caller borrows the window and must not delete it.
template <class T> std::function<QWidget *()> maker()
{
    return [] { return static_cast<QWidget *>(&form<T>()); };
}

class StartWindows : public NmqzTest {};

TEST_F(StartWindows, EveryNamedControlExistsWithItsCaption)
{
    // An entry with only a name, such as {"cmdOK"}, states no text, while {"txtPassword", ""}
    // states an empty one. The two are different, so add "" only where an empty text is expected.
    checkWindows({
        {"frmLogin", maker<frmLogin>(), "Login", {{"txtPassword", ""}, {"cmdOK"}, {"cmdCancel", "Cancel"}}},
        {"frmChPwd", maker<frmChPwd>(), "Change Password",
         {{"txtPassword(0)", ""}, {"txtPassword(1)", ""}, {"txtPassword(2)", ""}, {"cmdOK"}, {"cmdCancel", "Cancel"}}},
        {"frmPreparing", maker<frmPreparing>(), "Brindle Farlink", {{"Label1", "preparing data"}}},
        {"frmSelectDevice", maker<frmSelectDevice>(), "Device Selection",
         {{"opQZ", "QZ  Smart Positioner"}, {"opQZM", "QZM Smart Positioner"}, {"opSNG", "Single Effect"},
          {"opDBL", "Double Effect"}, {"CmdOK", "OK"}}},
        {"FrmSelezione", maker<FrmSelezione>(), "Select Communication",
         {{"CmbModalita", "RS232"}, {"CmbPorta"}, {"CmbBaudRate", "57600"}, {"LbPollingAddress", "Polling Address"},
          {"txtPolAdr", "0"}, {"CmdConferma"}, {"Timer1"}}},
        {"FrmWait", maker<FrmWait>(), "Waiting",
         {{"lblAttivita", ""}, {"ProgressBarWait"}, {"Label1", ""}, {"CmdAbort", "Abort"}}},
    });
    // The table holds names and texts only, so the echo mode, the preselected buttons and the list
    // contents are checked one by one.
    EXPECT_EQ(form<frmLogin>().txtPassword->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(form<frmSelectDevice>().opQZ->isChecked());
    EXPECT_TRUE(form<frmSelectDevice>().opSNG->isChecked());
    EXPECT_EQ(form<FrmSelezione>().CmbModalita->itemText(1), QStringLiteral("HART MODEM"));
    EXPECT_EQ(form<FrmSelezione>().CmbBaudRate->count(), 15);
}

TEST_F(StartWindows, PasswordLevelOutlivesTheLoginWindow)
{
    // The login window and gPasswordLevel must show one and the same level. The test needs it to
    // be 0 on entry, then writes 2 through the window and 3 through the global, and reads each
    // value back from the other side.
    EXPECT_EQ(form<frmLogin>().PasswordLevel, 0);
    form<frmLogin>().PasswordLevel = 2;
    EXPECT_EQ(gPasswordLevel, 2);
    // The 2 has to be found again after the unload, so the level must not be kept only in the
    // window.
    unloadForm<frmLogin>();
    EXPECT_EQ(form<frmLogin>().PasswordLevel, 2);
    gPasswordLevel = 3;
    EXPECT_EQ(form<frmLogin>().PasswordLevel, 3);
}

TEST_F(StartWindows, OfflineDeviceChosenByFamilyAndActuator)
{
    // QZ and QZM select the family; single effect must end as ActType 1 and double effect as 2.
    // QZM with double effect, for example, gives FamilyQZM and 2.
    const struct {
        bool qzm, doubleEffect;
        int32_t family, actType;
    } cases[] = {{false, false, FamilyQZ, 1}, {true, true, FamilyQZM, 2}, {false, true, FamilyQZ, 2}};
    for (const auto &c : cases) {
        resetRunStateForTest();
        auto &d = form<frmSelectDevice>();
        (c.qzm ? d.opQZM : d.opQZ)->setChecked(true);
        (c.doubleEffect ? d.opDBL : d.opSNG)->setChecked(true);
        d.show();
        // click() runs the connected slots before it returns, so the results can be read at once
        // without an event loop.
        d.CmdOK->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_FALSE(d.isVisible());
        EXPECT_TRUE(gOfflineDevice);
        EXPECT_EQ(gDeviceSWVersion.Family, c.family);
        EXPECT_EQ(gDeviceSWVersion.ActType, c.actType);
        // The reference d must not be used after this; the next round fetches the window again.
        unloadForm<frmSelectDevice>();
    }
}

TEST_F(StartWindows, AbortClearsTheRunFlagsAndHides)
{
    auto &w = form<FrmWait>();
    // The second round starts with the flags already clear: Abort must still hide the window and
    // must not switch a flag on.
    for (bool running : {true, false}) {
        gAttDownload = gAttUpload = gAttPolling = gCmdInCorso = gRefreshInCorso = running;
        gAttFileDialog = true; // not a flag the wait window stops
        w.show();
        w.CmdAbort->click();
        EXPECT_FALSE(gAttDownload || gAttUpload || gAttPolling || gCmdInCorso || gRefreshInCorso);
        EXPECT_TRUE(gAttFileDialog);
        EXPECT_FALSE(w.isVisible());
    }
}

} // namespace

// The version window closes with Return (its OK button) and with Escape,
// wherever the focus is in it.
TEST_F(StartWindows, VersionWindowClosesWithReturnAndEscape)
{
    frmAbout &a = form<frmAbout>();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        // The element type is spelled out because the three pointers have different classes and
        // would not deduce to a common one.
        for (QWidget *focus : std::initializer_list<QWidget *>{a.cmdOK, a.LstMessage, a.txtNMVersion}) {
            a.show();
            QApplication::setActiveWindow(&a);
            focus->setFocus(Qt::TabFocusReason);
            // Where the platform gives no widget the focus, focusWidget() is null and the key goes
            // straight to the wanted widget. Qt passes a key press that a widget does not accept
            // on to its parent, which is how the window gets to see it.
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : focus;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(target, &press);
            EXPECT_FALSE(a.isVisible()) << key << " " << qPrintable(focus->objectName());
            // Hides the window even when the check above failed, so that the next combination
            // starts from a closed window.
            a.hide();
        }
    }
}
