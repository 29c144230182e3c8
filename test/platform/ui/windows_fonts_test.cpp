#include "platform/ui/windows_fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <gtest/gtest.h>

// "MS Sans Serif" resolves to the first installed stand-in, and a step
// table header laid out for it (85 pixels) fits again.
TEST(WindowsFonts, DesignSansSerifResolvesToANarrowStandIn)
{
    InstallWindowsFontSubstitutes();
    QString expected;
    const QStringList installed = QFontDatabase::families();
    for (const QString &f : WindowsSansSubstitutes()) {
        if (installed.contains(f)) {
            expected = f;
            break;
        }
    }
    if (expected.isEmpty())
        GTEST_SKIP() << "none of the stand-in faces is installed";
    QFont design(QStringLiteral("MS Sans Serif"));
    design.setPointSizeF(8.25);
    EXPECT_EQ(QFontInfo(design).family(), expected);
    if (expected == QStringLiteral("DejaVu Sans Condensed")) {
        EXPECT_LT(QFontMetrics(design).horizontalAdvance(QStringLiteral("Target Point [%]")), 85 - 4);
    }
}
