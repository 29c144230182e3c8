// Closing the main window: refused while a test window stays open, a
// warning when the device is not in service, no questions when the system
// or the program closes it, and the exit routine run once.
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/frm_main.h"
#include "valvetests/ui/frm_step_response.h"
#include "valvetests/ui/frm_test_freq.h"
#include "valvetests/ui/frm_valve_signature.h"
#include "test_support.h"

#include <QEvent>

namespace {

// Keeps a window open when it is asked to hide, as a busy test window does
// (a running wave test whose "Stop Frequency Test ?" is answered No).
class StaysOpen : public QObject {
public:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Hide)
            static_cast<QWidget *>(o)->show();
        return false;
    }
};

class Close : public NmqzTest {
protected:
    void SetUp() override
    {
        NmqzTest::SetUp();
        activityHooks().endProgram = [this] { ++exits; };
        form<frmMain>();
    }
    bool userClose()
    {
        bool cancel = false;
        form<frmMain>().Form_QueryUnload(cancel, 0);
        if (!cancel)
            form<frmMain>().Form_Unload(cancel);
        return !cancel;
    }
    int exits = 0;
    ScriptedMsgBox box;
};

TEST_F(Close, BusyTestWindowKeepsTheMainWindowOpen)
{
    gServiceMode = 3;
    form<FrmStepResponse>().show();
    form<FrmTestFreq>().show();
    StaysOpen busy;
    form<FrmTestFreq>().installEventFilter(&busy);
    EXPECT_FALSE(userClose());
    EXPECT_EQ(exits, 0);
    EXPECT_TRUE(box.calls().empty());
    EXPECT_FALSE(form<FrmStepResponse>().isVisible()) << "a window that agreed to close is closed";
    EXPECT_TRUE(form<FrmTestFreq>().isVisible());

    // Once the test window lets go, the close goes ahead.
    form<FrmTestFreq>().removeEventFilter(&busy);
    EXPECT_TRUE(userClose());
    EXPECT_EQ(exits, 1);
}

TEST_F(Close, ServiceModeDecidesTheWarning)
{
    struct Case {
        int serviceMode;
        int answer; // 0: no question expected
        bool closes;
    } cases[] = {{3, 0, true}, {255, 0, true}, {4, vbNo, false}, {4, vbYes, true}, {0, vbYes, true}};
    for (const Case &c : cases) {
        resetRunStateForTest();
        activityHooks().endProgram = [this] { ++exits; };
        exits = 0;
        box.clear();
        gServiceMode = uint8_t(c.serviceMode);
        if (c.answer)
            box.answer(c.answer);
        form<FrmValveSignature>().show();
        EXPECT_EQ(userClose(), c.closes) << c.serviceMode;
        EXPECT_EQ(exits, c.closes ? 1 : 0) << c.serviceMode;
        EXPECT_FALSE(form<FrmValveSignature>().isVisible());
        if (c.answer) {
            ASSERT_EQ(box.calls().size(), 1u);
            EXPECT_EQ(box.calls()[0].text, QStringLiteral("Warning: System is not in service continue?"));
            EXPECT_EQ(box.calls()[0].style, vbYesNo | vbDefaultButton2) << "Yes leaves the valve out of service";
            EXPECT_TRUE(box.calls()[0].title.isEmpty());
        } else {
            EXPECT_TRUE(box.calls().empty()) << c.serviceMode;
        }
    }
}

TEST_F(Close, SystemAndProgramClosesAskNothingAndExitOnce)
{
    gServiceMode = 4;
    form<FrmStepResponse>().show();
    StaysOpen busy;
    form<FrmStepResponse>().installEventFilter(&busy);
    for (int mode : {1, 2, 3}) {
        bool cancel = false;
        form<frmMain>().Form_QueryUnload(cancel, int16_t(mode));
        EXPECT_FALSE(cancel) << mode;
    }
    EXPECT_TRUE(box.calls().empty());
    EXPECT_TRUE(form<FrmStepResponse>().isVisible()) << "test windows are not asked";
    EXPECT_EQ(exits, 0);

    // The program's own close goes through the unload: the exit routine
    // runs, and only once however often the window is closed.
    form<frmMain>().show();
    EXPECT_TRUE(form<frmMain>().close());
    EXPECT_EQ(exits, 1);
    form<frmMain>().close();
    bool cancel = false;
    form<frmMain>().Form_Unload(cancel);
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(box.calls().empty());
    form<FrmStepResponse>().removeEventFilter(&busy);
}

} // namespace
