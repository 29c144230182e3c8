// Escape and the navigation buttons as a user meets them: Escape on the
// download window stops the download (its Abort), on the curve window
// closes it (its Close), on the login dialog presses Cancel (which logs
// out, as the button does); the first page of the set-up wizard offers no
// "< Previous", and the actuator-type page shows its help lines whole.
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "common/ui/frm_download.h"
#include "device/ui/frm_setup_act_size.h"
#include "device/ui/frm_setup_act_type.h"
#include "device/ui/frm_setup_ini.h"
#include "device/ui/frm_table.h"
#include "device/ui/wizard_page.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/frm_login.h"
#include "mainwin/ui/frm_main.h"
#include "params/password_level.h"
#include "params/sw_version.h"
#include "support/return_key.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

class UserControls : public NmqzTest {};

TEST_F(UserControls, EscapeOnTheDownloadWindowAbortsTheDownload)
{
    ScriptedMsgBox boxes;
    FrmDownload &dl = form<FrmDownload>();
    bool aborted = false, ran = false;
    downloadWindowHooks().download = [&] {
        ran = true;
        gAttDownload = true;
        pressKeyIn(dl, Qt::Key_Escape);
        aborted = !gAttDownload;
        return DownloadOutcome{};
    };
    dl.show();
    QElapsedTimer t;
    t.start();
    while (!ran && t.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(ran);
    EXPECT_TRUE(aborted) << "Escape did not stop the download";
    EXPECT_FALSE(dl.isVisible());
}

TEST_F(UserControls, EscapeOnTheCurveWindowClosesIt)
{
    ScriptedMsgBox boxes;
    FrmTable &t = form<FrmTable>();
    t.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(t.isVisible());
    pressKeyIn(t, Qt::Key_Escape);
    EXPECT_FALSE(t.isVisible());
}

TEST_F(UserControls, EscapeOnTheLoginDialogIsItsCancelAndLogsOut)
{
    ScriptedMsgBox boxes;
    form<frmMain>();
    frmLogin &l = form<frmLogin>();
    gPasswordLevel = 2;
    l.show();
    l.txtPassword->setText(QStringLiteral("typed"));
    pressKeyIn(l, Qt::Key_Escape);
    EXPECT_FALSE(l.isVisible());
    EXPECT_EQ(gPasswordLevel, 0);
    EXPECT_TRUE(l.txtPassword->text().isEmpty());
    // The close box only hides it.
    gPasswordLevel = 2;
    l.show();
    l.close();
    EXPECT_FALSE(l.isVisible());
    EXPECT_EQ(gPasswordLevel, 2);
}

TEST_F(UserControls, TheFirstWizardPageHasNoPreviousPage)
{
    FrmSetupIni &first = form<FrmSetupIni>();
    EXPECT_FALSE(first.CmdPrev->isVisibleTo(&first));
    EXPECT_TRUE(first.CmdNext->isVisibleTo(&first));
    EXPECT_TRUE(first.CmdCancel->isVisibleTo(&first));
    FrmSetupActSize &second = form<FrmSetupActSize>();
    EXPECT_TRUE(second.CmdPrev->isVisibleTo(&second));
}

// The actuator-type page opens at the size of the page before it; its
// help, shown once a type is chosen, and the option texts set after the
// page was made are whole.
TEST_F(UserControls, TheActuatorTypePageShowsItsHelpLinesWhole)
{
    ScriptedMsgBox boxes;
    gDeviceSWVersion.Family = FamilyQZ;
    FrmSetupActSize &before = form<FrmSetupActSize>();
    before.show();
    before.resize(before.minimumSizeHint());
    QCoreApplication::processEvents();
    FrmSetupActType &page = form<FrmSetupActType>();
    for (int i = 1; i <= 3; ++i)
        page.LCfg_Param_81(i)->setText(QStringLiteral("Double acting, spring return to the fail position %1").arg(i));
    OpenWizardPage(page, &before);
    page.ShowActTypeHelp(1);
    QCoreApplication::processEvents();
    for (int i = 0; i <= 3; ++i)
        EXPECT_GE(page.LabelHelp(i)->width(), page.LabelHelp(i)->sizeHint().width())
            << qPrintable(page.LabelHelp(i)->text());
    for (int i = 1; i <= 3; ++i)
        EXPECT_GE(page.LCfg_Param_81(i)->width(), page.LCfg_Param_81(i)->sizeHint().width()) << i;
    page.grab().save(picturePath(QStringLiteral("wizard_page_4_help.png")));
    page.hide();
}

} // namespace
