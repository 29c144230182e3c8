// Accessors of the wizard's and the digital-output window's parameter fields.
#include "common/ui/forms.h"
#include "device/ui/frm_dig_outs_cfg.h"
#include "device/ui/frm_setup_act_size.h"
#include "device/ui/frm_setup_act_type.h"
#include "device/ui/frm_setup_boost_type.h"
#include "device/ui/frm_setup_n_supply_press.h"
#include "mainwin/run_state.h"
#include "params/option_texts.h"
#include "params/sw_version.h"
#include "params/ui/setup_accessors.h"
#include "test_support.h"

namespace {
class SetupAccessors : public NmqzTest {};
} // namespace

TEST_F(SetupAccessors, DigitalOutputLimitsAsTextWithTheirDecimals)
{
    FrmDigOutsCfg &w = form<FrmDigOutsCfg>();
    // Limits 1 and 2 are written with two decimals and limit 3 with one, so 2.25 shows as "2.3".
    // There is no fourth limit: setting index 4 has no effect on what is read back.
    SetCfgPar72_74(1, 12.345);
    SetCfgPar72_74(2, 80);
    SetCfgPar72_74(3, 2.25);
    SetCfgPar72_74(4, 9);
    EXPECT_EQ(w.TCfg_Param_72_74(1)->text(), QStringLiteral("12.35"));
    EXPECT_EQ(w.TCfg_Param_72_74(2)->text(), QStringLiteral("80.00"));
    EXPECT_EQ(w.TCfg_Param_72_74(3)->text(), QStringLiteral("2.3"));
    // The getter parses the field's text, so the rounding of the display is final: 12.345 comes
    // back as 12.35. A decimal comma typed by the user is accepted as well.
    EXPECT_FLOAT_EQ(GetCfgPar72_74(1), 12.35f);
    w.TCfg_Param_72_74(2)->setText(QStringLiteral("7,5"));
    EXPECT_FLOAT_EQ(GetCfgPar72_74(2), 7.5f);
    // Indexes on either side of 1 to 3 read as zero, which a caller cannot tell from a limit that
    // really is zero.
    EXPECT_EQ(GetCfgPar72_74(0), 0.0f);
    EXPECT_EQ(GetCfgPar72_74(4), 0.0f);
}

TEST_F(SetupAccessors, OptionsAndTheProgramWideActuatorType)
{
    FrmSetupActType &act = form<FrmSetupActType>();
    // The captions compared below are read after this call has prepared the options of each
    // parameter.
    InitOptCfgPar(81);
    InitOptCfgPar(85);
    EXPECT_EQ(act.LCfg_Param_81(1)->text(), QStringLiteral("Single Acting"));
    EXPECT_EQ(act.LCfg_Param_81(3)->text(), QStringLiteral("Double Acting with spring"));
    EXPECT_EQ(form<FrmSetupBoostType>().LCfg_Param_85(0)->text(), QStringLiteral("No"));
    EXPECT_EQ(form<FrmSetupBoostType>().LCfg_Param_85(1)->text(), QStringLiteral("Yes"));

    // -1 means that no option is chosen. It has to differ from 0, because 0 is a real code for
    // parameter 85.
    EXPECT_EQ(GetOptCfgParValue(81), -1);
    // Choosing an option of parameter 81 also sets the program-wide actuator type, so the two are
    // checked together after each change.
    SetOptCfgParValue(81, 2);
    EXPECT_EQ(GetOptCfgParValue(81), 2);
    EXPECT_EQ(GetActuatorType(), 2);
    // A code without an option clears them all and leaves the type unknown.
    SetOptCfgParValue(81, 5);
    EXPECT_EQ(GetOptCfgParValue(81), -1);
    for (int i = 1; i <= 3; ++i)
        EXPECT_FALSE(act.OptCfg_Param_81(i)->isChecked()) << i;
    EXPECT_EQ(GetActuatorType(), 0);
    SetOptCfgParValue(81, 3);
    ClearOptCfgPar(81);
    EXPECT_EQ(GetOptCfgParValue(81), -1);
    EXPECT_EQ(GetActuatorType(), 0);
    // A device chosen offline keeps its actuator type.
    SetOptCfgParValue(81, 1);
    // The flag decides what clearing does to the actuator type: above, the type fell back to 0,
    // while here the options are cleared but the type stays 1.
    gOfflineDevice = true;
    ClearOptCfgPar(81);
    EXPECT_EQ(GetOptCfgParValue(81), -1);
    EXPECT_EQ(GetActuatorType(), 1);

    SetOptCfgParValue(85, 1);
    EXPECT_EQ(GetOptCfgParValue(85), 1);
    SetOptCfgParValue(85, 0);
    EXPECT_EQ(GetOptCfgParValue(85), 0);
    // Parameter 85 knows the codes 0 and 1 only, so 2 clears the choice. Parameter 84 is not an
    // option parameter and reads as -1 too.
    SetOptCfgParValue(85, 2);
    EXPECT_EQ(GetOptCfgParValue(85), -1);
    EXPECT_EQ(GetOptCfgParValue(84), -1);
}

TEST_F(SetupAccessors, NominalSupplyPressure)
{
    QLineEdit *field = form<FrmSetupNSupplyPress>().TCfg_Param_82;
    // The pressure is kept as text with one decimal, so 6.25 is shown as 6.3 and read back as 6.3.
    SetNSupplyPress(6.25);
    EXPECT_EQ(field->text(), QStringLiteral("6.3"));
    EXPECT_DOUBLE_EQ(GetNSupplyPress(), 6.3);
    // Both ends of the range 0 to 10 are valid, and 10.1 and -0.1 are just outside it. Empty or
    // non-numeric text is invalid rather than zero, and a decimal comma is understood.
    const std::pair<const char *, bool> cases[] = {{"10", true},   {"0", true},    {"10.1", false},
                                                   {"-0.1", false}, {"abc", false}, {"", false},
                                                   {"5,5", true}};
    for (auto [text, valid] : cases) {
        field->setText(QString::fromLatin1(text));
        EXPECT_EQ(IsNSupplyPressValid(), valid) << text;
    }
    ClearNSupplyPress();
    EXPECT_TRUE(field->text().isEmpty());
}

TEST_F(SetupAccessors, ActuatorSizeSliderAndDontKnowBox)
{
    FrmSetupActSize &w = form<FrmSetupActSize>();
    InitActSizeSlider();
    EXPECT_EQ(w.SliCfg_Param_84->minimum(), 1);
    EXPECT_EQ(w.SliCfg_Param_84->maximum(), 10);
    EXPECT_EQ(w.SliCfg_Param_84->value(), 5);
    EXPECT_EQ(w.CckCfg_Param_84->checkState(), Qt::PartiallyChecked);
    // The slider stands at 5, but its position counts only while the box is unticked; a greyed box
    // makes the size read as 0.
    EXPECT_EQ(GetActSize(), 0); // greyed

    // Sizes above the slider's range are clamped, so 15 becomes 10, and a positive size unticks
    // the box. Zero ticks it and a negative size greys it.
    SetActSize(15);
    EXPECT_EQ(w.SliCfg_Param_84->value(), 10);
    EXPECT_EQ(w.CckCfg_Param_84->checkState(), Qt::Unchecked);
    EXPECT_EQ(GetActSize(), 10);
    EXPECT_TRUE(IsActSizeValid());
    SetActSize(0);
    EXPECT_EQ(w.CckCfg_Param_84->checkState(), Qt::Checked);
    EXPECT_EQ(GetActSize(), 0);
    SetActSize(-3);
    EXPECT_EQ(w.CckCfg_Param_84->checkState(), Qt::PartiallyChecked);
    SetActSize(3);
    EXPECT_EQ(GetActSize(), 3);

    // The box changes with the event-blocking flag set, and the flag comes back.
    std::vector<bool> seen;
    // The slot records the flag at the moment the box changes. The box is unticked after
    // SetActSize(3), so each of the two calls below really changes the state and gives one entry.
    QObject::connect(w.CckCfg_Param_84, &QCheckBox::stateChanged, [&] { seen.push_back(gBloccoEventi); });
    SetActSizeCheck(1);
    SetActSizeCheck(0);
    EXPECT_EQ(seen, (std::vector<bool>{true, true}));
    EXPECT_FALSE(gBloccoEventi);

    SetActSizeCaption(4);
    EXPECT_EQ(w.SliCfg_Param_84->toolTip(), QStringLiteral("MEDIUM"));
    // 11 lies beyond the slider's maximum of 10, and the earlier caption is removed instead of
    // being left standing.
    SetActSizeCaption(11);
    EXPECT_EQ(w.SliCfg_Param_84->toolTip(), QString());
}
