#include "common/ui/forms.h"
#include "platform/ui/windows_fonts.h"

#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

namespace {
// Windows made by one test never leak into the next.
class UnloadForms : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo &) override { unloadAllForms(); }
};
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The windows draw in the faces the program gives them.
    InstallWindowsFontSubstitutes();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new UnloadForms);
    const int rc = RUN_ALL_TESTS();
    unloadAllForms();
    return rc;
}
