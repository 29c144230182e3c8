/*
 * Clicks through the step response debug window with its operations replaced by functions that
 * record their calls, so the list shows which operation each button runs and in what order. The
 * duration button is checked by its label, which joins the test length with the graph's longest
 * time, and the report button by the report window appearing.
 */
#include "valvetests/ui/frm_step_response_debug.h"

#include "common/ui/forms.h"
#include "common/vb.h"
#include "graphs/ui/frm_graf_mng.h"
#include "test_support.h"
#include "valvetests/ui/frm_rtf.h"
#include "valvetests/ui/test_module.h"

#include <gtest/gtest.h>

namespace {
class FrmStepResponseDebugTest : public NmqzTest {};
} // namespace

TEST_F(FrmStepResponseDebugTest, ButtonsRunTheTestWindowsOperations)
{
    FrmStepResponseDebug &d = form<FrmStepResponseDebug>();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Step Response Debug"));
    const std::pair<QPushButton *, const char *> captions[] = {
        {d.CmdDurata, "Durata"},   {d.CmdDelResult, "Del. Results"},   {d.CmdAnalisi, "Analisi"},
        {d.CmdZStep, "Zoom Step"}, {d.CmdShowGrafPanel, "Graf Panel"}, {d.CmdRTF, "RTF"}};
    for (const auto &[b, text] : captions)
        EXPECT_EQ(b->text(), QString::fromLatin1(text));

    QStringList calls;
    // Stands in for reading the steps and sets the global test length, which the label then shows
    // as T=125.
    d.Operazioni_.LeggiStepsOK = [&] {
        calls << QStringLiteral("read");
        gDurataTest = 125;
        return true;
    };
    d.Operazioni_.DeleteResults = [&] { calls << QStringLiteral("delete"); };
    d.Operazioni_.EseguiAnalisi = [&] { calls << QStringLiteral("analyse"); };
    d.Operazioni_.ZoomSuStep = [&](int32_t n) { calls << QStringLiteral("zoom %1").arg(n); };

    d.CmdDurata->click();
    EXPECT_EQ(d.LbDurata->text(), QStringLiteral("T=125 sec. G=") +
                                      Format(form<FrmGrafMng>().GraphMaxTime(), QStringLiteral("0")) +
                                      QStringLiteral(" sec."));
    d.CmdDelResult->click();
    d.CmdAnalisi->click();
    // Halves go to the even neighbour, as in VB: 2.5 becomes step 2 and 3.5 becomes step 4.
    // Ordinary rounding would give 3 for the first.
    d.TNrStep->setText(QStringLiteral("2.5"));
    d.CmdZStep->click();
    d.TNrStep->setText(QStringLiteral("3.5"));
    d.CmdZStep->click();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("read"), QStringLiteral("delete"), QStringLiteral("analyse"),
                                  QStringLiteral("zoom 2"), QStringLiteral("zoom 4")}));

    d.CmdRTF->click();
    EXPECT_TRUE(form<FrmRtf>().isVisible());
    form<FrmRtf>().hide();
}
