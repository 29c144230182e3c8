// The test program of the windows under a real window manager: starts a
// virtual X server with openbox, then runs its tests on that display.
// Without one the tests skip and say why (fail, when NMQZ_REQUIRE_DISPLAY
// is 1).
#include "common/ui/forms.h"
#include "platform/ui/windows_fonts.h"
#include "wm_session.h"

#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

namespace {
class UnloadForms : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo &) override { unloadAllForms(); }
};
} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    WmSession &session = wmSession();
    session.start();
    qputenv("QT_QPA_PLATFORM", session.ok ? "xcb" : "offscreen");
    int rc = 0;
    {
        QApplication app(argc, argv);
        InstallWindowsFontSubstitutes();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        ::testing::UnitTest::GetInstance()->listeners().Append(new UnloadForms);
        rc = RUN_ALL_TESTS();
        unloadAllForms();
    }
    session.stop();
    return rc;
}
