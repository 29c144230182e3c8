/*
 * Values taken from "key=value" lines, parameter fields and globals are turned into the contents
 * of text fields, check boxes and labels. The line readers look for the given prefix, change the
 * widget only when it matches, and report the match as their result. The position text combines
 * two globals, so one of them has to be set before the call, and the call may overwrite both. Some
 * tests use local widgets, while others go through the program's shared forms.
 */
#include "common/ui/forms.h"
#include "device/ui/frm_fail_position.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/frm_main.h"
#include "params/ui/text_helpers_ui.h"
#include "test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>

using TextHelpersUi = NmqzTest;

TEST_F(TextHelpersUi, TextAndCheckReaders)
{
    QLineEdit field;
    QCheckBox box;
    // A default-constructed QLocale holds the current default, so this keeps it for restoring
    // after the locale changes below, which would otherwise affect later tests.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_TRUE(LeggiTextDaRiga(QStringLiteral("P=1.5"), QStringLiteral("P="), &field));
    EXPECT_EQ(field.text(), QStringLiteral("1,5")); // shown with the user's separator
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The separator in the line need not match the user's locale: a comma is read under the
    // English locale and shown as a point.
    EXPECT_TRUE(LeggiTextDaRiga(QStringLiteral("P=1,5"), QStringLiteral("P="), &field));
    EXPECT_EQ(field.text(), QStringLiteral("1.5"));
    EXPECT_TRUE(LeggiTextDaRiga(QStringLiteral("P=0.1"), QStringLiteral("P="), &field));
    EXPECT_EQ(field.text(), QStringLiteral("0.1")); // shortest text of the single value
    // The result only says that the prefix was found. An unreadable value still returns true and
    // empties the field, whereas a line with another prefix leaves the field alone.
    EXPECT_TRUE(LeggiTextDaRiga(QStringLiteral("P=n/a"), QStringLiteral("P="), &field));
    EXPECT_EQ(field.text(), QString());
    field.setText(QStringLiteral("kept"));
    EXPECT_FALSE(LeggiTextDaRiga(QStringLiteral("Q=1"), QStringLiteral("P="), &field));
    EXPECT_EQ(field.text(), QStringLiteral("kept"));
    QLocale::setDefault(saved);

    // The value is rounded to a whole number and only 1 ticks the box: 1.4 becomes 1 and ticks it,
    // 1.5 becomes 2 and does not.
    const struct { const char *line; bool ticked; } checks[] = {
        {"C=1", true}, {"C= 1 ", true}, {"C=0", false}, {"C=1.4", true}, {"C=1.5", false}, {"C=x", false}, {"C=01", true},
    };
    for (const auto &c : checks) {
        // The box starts in the opposite state, so a reader that left it untouched would fail.
        box.setChecked(!c.ticked);
        EXPECT_TRUE(LeggiCheckDaRiga(QString::fromLatin1(c.line), QStringLiteral("C="), &box));
        EXPECT_EQ(box.isChecked(), c.ticked) << c.line;
    }
    box.setChecked(true);
    EXPECT_FALSE(LeggiCheckDaRiga(QStringLiteral("D=0"), QStringLiteral("C="), &box));
    EXPECT_TRUE(box.isChecked());
}

TEST_F(TextHelpersUi, CheckFromParameterField)
{
    frmMain &m = form<frmMain>();
    QLineEdit t;
    if (!m.TCfg_Param.exists(2))
        m.TCfg_Param.add(2, &t);
    QCheckBox box;
    // Here the value is not rounded to 1 first: 0,5 is not zero and ticks the box.
    m.TCfg_Param(2)->setText(QStringLiteral("0,5"));
    SetCheckDaCfgParam(&box, 2);
    EXPECT_TRUE(box.isChecked());
    m.TCfg_Param(2)->setText(QStringLiteral("0"));
    SetCheckDaCfgParam(&box, 2);
    EXPECT_FALSE(box.isChecked());
}

TEST_F(TextHelpersUi, FailAndFourMilliampPositions)
{
    frmMain &m = form<frmMain>();
    QComboBox *failList = form<frmFailPosition>().CmbOption;
    // The 4 mA code is relative to the fail position: 0 means the same position and 1 the
    // opposite, so fail 1 with code 1 gives Open and Close. An unknown fail code blanks both texts
    // but leaves the 4 mA code alone, while an unknown 4 mA code blanks only its own text. Unknown
    // codes are stored as -1.
    const struct { int16_t fail, fourMa; const char *failText, *fourText; int16_t gFail, g4; } cases[] = {
        {0, 0, "Close", "Close", 0, 0}, {0, 1, "Close", "Open", 0, 1},  {1, 0, "Open", "Open", 1, 0},
        {1, 1, "Open", "Close", 1, 1},  {5, 1, " -- ", " -- ", -1, 1},  {1, 7, "Open", " -- ", 1, -1},
    };
    for (const auto &c : cases) {
        // This must be set before the call, which reads it and may replace it with -1, so each
        // case sets it anew.
        g4mAPosition = c.fourMa;
        SetTFailPositionText(c.fail);
        EXPECT_EQ(m.TFailPosition->text(), QString::fromLatin1(c.failText)) << c.fail << c.fourMa;
        EXPECT_EQ(m.T4mAPosition->text(), QString::fromLatin1(c.fourText)) << c.fail << c.fourMa;
        EXPECT_EQ(gFailPosition, c.gFail);
        EXPECT_EQ(g4mAPosition, c.g4);
        EXPECT_EQ(failList->currentIndex(), c.gFail) << "the fail position window follows";
    }
}

TEST_F(TextHelpersUi, DurationIntoLabelAndField)
{
    QLabel l;
    QLineEdit e;
    // 3725 seconds are 3600 + 2 x 60 + 5. Minutes and seconds are padded to two digits, the hours
    // are not.
    FormatOreMinSec(3725, &l);
    FormatOreMinSec(59.6, &e);
    EXPECT_EQ(l.text(), QStringLiteral("1h 02m 05s"));
    EXPECT_EQ(e.text(), QStringLiteral("0h 00m 60s"));
}
