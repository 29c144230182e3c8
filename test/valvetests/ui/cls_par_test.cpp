// The numeric binding of a test input: reading, limits, rewriting, the
// physical and raw values and the entry dialog.
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "common/vb.h"
#include "params/ui/frm_edit_par.h"
#include "test_support.h"
#include "valvetests/ui/cls_par.h"

#include <QCoreApplication>
#include <QLocale>
#include <QMouseEvent>
#include <QTimer>

namespace {

// Number texts depend on the default locale, which is shared by the whole process. The fixture
// pins it to C after the base set-up and puts the system's back before the base tear-down, so that
// other tests do not inherit it.
class ClsParTest : public NmqzTest {
protected:
    void SetUp() override
    {
        NmqzTest::SetUp();
        QLocale::setDefault(QLocale::c());
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::system());
        NmqzTest::TearDown();
    }
    // Limits 0.1 .. 10, factor 10, format "0.0", as a frequency field.
    void bind(clsPar &p, QLineEdit &field)
    {
        // The raw value is the physical one times the factor: the limits 0.1 and 10 are physical
        // and correspond to raw 1 and 100. Callers declare the field before the binding, so the
        // field outlives it.
        p.SetTextBox(&field);
        p.setLimInf(0.1);
        p.setLimSup(10);
        p.setVarFormat(QStringLiteral("0.0"));
        p.setVarName(QStringLiteral("Frequency"));
        p.setFattConv(10);
    }
};

TEST_F(ClsParTest, ReadValAcceptsRewritesAndStoresTheShownValue)
{
    struct Case {
        const char *typed;
        const char *shown;
        double raw;
    };
    // A half in the shown text rounds away from zero: 0.25 becomes "0.3", which is then stored as
    // raw 3. The integer conversions tested further down round to even instead.
    const Case cases[] = {
        {"2,5", "2.5", 25},                      // "," read as the decimal separator
        {"2.5", "2.5", 25},  {"0.25", "0.3", 3}, // stored as shown, not 2.5
        {"0.1", "0.1", 1},                       // both limits included
        {"10", "10.0", 100}, {" 7 ", "7.0", 70}, {"1e0", "1.0", 10},
    };
    for (const Case &c : cases) {
        ScriptedMsgBox boxes;
        QLineEdit field;
        clsPar p;
        bind(p, field);
        int changed = 0;
        // Connected after the binding is set up, so the count holds only what ReadVal emits.
        QObject::connect(&p, &clsPar::Changed, [&changed] { ++changed; });
        field.setText(QString::fromLatin1(c.typed));
        EXPECT_TRUE(p.ReadVal()) << c.typed;
        EXPECT_EQ(field.text(), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_DOUBLE_EQ(p.rawValue(), c.raw) << c.typed;
        EXPECT_DOUBLE_EQ(p.PhValue(), c.raw / 10) << c.typed;
        EXPECT_EQ(changed, 1) << c.typed;
        EXPECT_TRUE(boxes.calls().empty()) << c.typed;
    }
}

TEST_F(ClsParTest, ReadValRefusesKeepingValueAndText)
{
    struct Case {
        const char *typed;
        const char *message;
    };
    // The limits apply to the number as typed, before formatting: 0.09 would show as "0.1" and
    // 10.01 as "10.0", both within the limits, yet both are refused. 1E400 is well formed but too
    // large for a double, so it counts as out of limits and not as non-numeric.
    const Case cases[] = {
        {"abc", "Frequency is not a numeric value"},
        {"1,234.5", "Frequency is not a numeric value"}, // grouping is not a number
        {"1.2.3", "Frequency is not a numeric value"},
        {"", "Frequency is not a numeric value"},
        {"0.09", "Frequency out of limits"},
        {"10.01", "Frequency out of limits"},
        {"-1", "Frequency out of limits"},
        {"1E400", "Frequency out of limits"}, // beyond any number
        {"-1e400", "Frequency out of limits"},
    };
    for (const Case &c : cases) {
        ScriptedMsgBox boxes;
        QLineEdit field;
        clsPar p;
        bind(p, field);
        // A known earlier value, raw 20, shows that a refusal leaves the stored value alone. It is
        // set before the signal is connected, so the count must stay 0.
        p.setPhValue(2);
        int changed = 0;
        QObject::connect(&p, &clsPar::Changed, [&changed] { ++changed; });
        field.setText(QString::fromLatin1(c.typed));
        EXPECT_FALSE(p.ReadVal()) << c.typed;
        ASSERT_EQ(boxes.calls().size(), 1u) << c.typed;
        EXPECT_EQ(boxes.calls()[0].text, QString::fromLatin1(c.message));
        EXPECT_EQ(boxes.calls()[0].style, 16);
        EXPECT_TRUE(boxes.calls()[0].title.isEmpty());
        EXPECT_EQ(field.text(), QString::fromLatin1(c.typed)) << "the field keeps what was typed";
        EXPECT_DOUBLE_EQ(p.rawValue(), 20) << c.typed;
        EXPECT_EQ(changed, 0);
    }
}

TEST_F(ClsParTest, IntegerValuesRoundHalfToEvenAndByteOverflows)
{
    // No factor is set here, so raw and physical values are equal. 12.5 and 13.5 lie on either
    // side of 13 and both go to the even neighbour, 12 and 14.
    clsPar p;
    p.setLimSup(255);
    p.setPhValue(12.5);
    EXPECT_EQ(p.ByteVal(), 12);
    EXPECT_EQ(p.longVal(), 12);
    p.setPhValue(13.5);
    EXPECT_EQ(p.ByteVal(), 14);
    EXPECT_EQ(p.longVal(), 14);
    p.setPhValue(255);
    EXPECT_EQ(p.ByteVal(), 255);
    // PhValue does not check the limits; the byte conversion overflows.
    p.setPhValue(300);
    EXPECT_DOUBLE_EQ(p.rawValue(), 300);
    EXPECT_EQ(p.longVal(), 300);
    // Caught by hand because the error number matters too: 6 is Visual Basic's overflow.
    try {
        p.ByteVal();
        ADD_FAILURE() << "no overflow";
    } catch (const VbError &e) {
        EXPECT_EQ(e.number, 6);
    }
    // A byte has no negative values, so the conversion fails below 0 as it does above 255.
    p.setPhValue(-1);
    EXPECT_THROW(p.ByteVal(), VbError);

    // The factor in force when PhValue is set is the one applied.
    clsPar q;
    // Raw 1 is stored under the initial factor and is not rescaled when the factor becomes 10, so
    // the physical value reads 1 / 10 = 0.1. Set the factor before the value, as bind does.
    q.setPhValue(1);
    q.setFattConv(10);
    EXPECT_DOUBLE_EQ(q.rawValue(), 1);
    EXPECT_DOUBLE_EQ(q.PhValue(), 0.1);
}

TEST_F(ClsParTest, WriteValShowsThePhysicalValueAndUnboundIsQuiet)
{
    ScriptedMsgBox boxes;
    QLineEdit field;
    clsPar p;
    bind(p, field);
    p.setPhValue(4.0);
    p.WriteVal();
    EXPECT_EQ(field.text(), QStringLiteral("4.0"));
    // The byte comes from the raw value, 4.0 * 10, not from the number shown.
    EXPECT_EQ(p.ByteVal(), 40);

    clsPar unbound;
    EXPECT_FALSE(unbound.ReadVal());
    unbound.WriteVal();
    unbound.TBox_Commit();
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_EQ(unbound.TBox(), nullptr);
}

TEST_F(ClsParTest, CommitGestureEditsThroughTheEntryDialog)
{
    ScriptedMsgBox boxes;
    QLineEdit field;
    clsPar p;
    bind(p, field);
    p.setPhValue(2);
    p.WriteVal();
    int changed = 0, reqToEdit = 0;
    // ReqToEdit has to come before the dialog is filled: the limit lowered from 10 to 5 here is
    // the one the dialog must show.
    QObject::connect(&p, &clsPar::Changed, [&changed] { ++changed; });
    // The owner may change the limits when asked to edit.
    QObject::connect(&p, &clsPar::ReqToEdit, [&] {
        ++reqToEdit;
        p.setLimSup(5);
    });

    // Confirmed: the dialog was filled from the binding and its text is read.
    QString name, shownText;
    double limSup = 0;
    // Queued before the gesture, because the commit does not return until the dialog closes; the
    // timer fires in the dialog's own event loop. The locals captured by reference are therefore
    // still alive.
    QTimer::singleShot(0, [&] {
        FrmEditPar &d = form<FrmEditPar>();
        name = d.LbNomePar->text();
        shownText = d.TParGen->text();
        limSup = d.LimSup;
        d.TParGen->setText(QStringLiteral("3,25"));
        d.CmdInvia_Click();
    });
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // sendEvent delivers at once, so the whole edit is over when it returns. The typed "3,25" has
    // been read as 3.25, shown as "3.3" and stored as raw 33.
    QCoreApplication::sendEvent(&field, &release);
    EXPECT_EQ(reqToEdit, 1);
    EXPECT_EQ(name, QStringLiteral("Frequency"));
    EXPECT_EQ(shownText, QStringLiteral("2.0"));
    EXPECT_EQ(limSup, 5);
    EXPECT_EQ(field.text(), QStringLiteral("3.3"));
    EXPECT_DOUBLE_EQ(p.rawValue(), 33);
    EXPECT_EQ(changed, 1);

    // Cancelled: nothing changes.
    QTimer::singleShot(0, [] { form<FrmEditPar>().CmdAnnulla_Click(); });
    // Called directly this time, without the mouse. The count stays at 1 from the confirmed edit,
    // so cancelling emits nothing.
    p.TBox_Commit();
    EXPECT_EQ(field.text(), QStringLiteral("3.3"));
    EXPECT_DOUBLE_EQ(p.rawValue(), 33);
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(boxes.calls().empty());
}

} // namespace
