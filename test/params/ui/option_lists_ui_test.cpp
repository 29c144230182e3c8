// Option lists of the main window: entries with their codes as item data,
// refills by device version and login level, selection by code.
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "device/ui/frm_setup_ini.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/frm_main.h"
#include "params/password_level.h"
#include "params_ui_fixture.h"

#include <QComboBox>

namespace {

using Entries = std::vector<std::pair<QString, int>>;

Entries entriesOf(const QComboBox *c)
{
    Entries out;
    for (int i = 0; i < c->count(); ++i)
        out.emplace_back(c->itemText(i), c->itemData(i).toInt());
    return out;
}

QComboBox *list(int i) { return form<frmMain>().CmbCfg_Param(i); }

class OptionListsUi : public ParamsUiTest {};

} // namespace

TEST_F(OptionListsUi, InitialisationFillsEveryListWithCodesAsItemData)
{
    device(FamilyQZ, 2, 4);
    for (int16_t i : {18, 26, 67, 70, 71, 79, 80})
        InitCmbCfgParam(i);

    const Entries curves = {{"Linear", 0},          {"Standard curve 1-50", 1}, {"Standard curve 50-1", 2},
                            {"User curve", 3},      {"Standard curve 1-25", 4}, {"Standard curve 25-1", 5},
                            {"Standard curve 1-30", 9}, {"Standard curve 30-1", 10}, {"Feedback Linearization", 15}};
    EXPECT_EQ(entriesOf(list(18)), (Entries{{"Out Of Service (Manual)", 4}, {"In Service", 3}}));
    EXPECT_EQ(entriesOf(list(26)), curves);
    EXPECT_EQ(entriesOf(list(67)), (Entries{{"Actuator Position", 0}, {"'Reverse' Actuator Position", 1}}));
    EXPECT_EQ(entriesOf(list(70)),
              (Entries{{"Off", 0}, {"Shut Down", 1}, {"Pressurize PORT 'A'", 2}, {"Close From Freeze", 3}}));
    EXPECT_EQ(entriesOf(list(71)), (Entries{{"Off", 0}, {"Shut Down", 1}, {"Pressurize PORT 'A'", 2}}));
    const Entries travel = {{"Off", 0}, {"Limit", 1}, {"Cut Off", 2}, {"Soft CutOff", 3}};
    EXPECT_EQ(entriesOf(list(79)), travel);
    EXPECT_EQ(entriesOf(list(80)), travel);
    // Filling selects nothing.
    for (int16_t i : {18, 26, 67, 70, 71, 79, 80}) {
        EXPECT_EQ(list(i)->currentIndex(), -1) << i;
        EXPECT_EQ(GetCmbCfgParamValue(i), -1) << i;
        EXPECT_EQ(GetCmbCfgParamText(i), QString()) << i;
    }
    // Indexes without a list change nothing and read as no selection.
    InitCmbCfgParam(19);
    EXPECT_EQ(GetCmbCfgParamValue(5), -1);
    EXPECT_EQ(GetCmbCfgParamText(1001), QString());
}

TEST_F(OptionListsUi, FamilyAndFirmwareDecideTheOptionalEntries)
{
    device(FamilyQZM, 1, 5);
    for (int16_t i : {26, 70, 79})
        InitCmbCfgParam(i);
    EXPECT_EQ(list(26)->count(), 8);
    EXPECT_EQ(list(70)->count(), 3); // "Close From Freeze" only for QZ
    EXPECT_EQ(list(79)->count(), 3); // "Soft CutOff" from 1.7

    // Code 15 has no entry yet: its text is shown with no entry selected.
    SetData_CmbCfg_Param(26, 15);
    EXPECT_EQ(list(26)->currentIndex(), -1);
    EXPECT_EQ(GetCmbCfgParamText(26), QStringLiteral("Feedback Linearization"));
    EXPECT_EQ(GetCmbCfgParamValue(26), -1);

    // The version becomes 1.7: the refill keeps the selected position.
    SetData_CmbCfg_Param(26, 9);
    SetData_CmbCfg_Param(79, 2);
    device(FamilyQZM, 1, 7);
    InitCmbCfgParam(26);
    InitCmbCfgParam(79);
    EXPECT_EQ(list(26)->count(), 9);
    EXPECT_EQ(GetCmbCfgParamValue(26), 9);
    EXPECT_EQ(list(79)->count(), 4);
    EXPECT_EQ(GetCmbCfgParamValue(79), 2);

    // A list that already fits is left alone, selection included.
    InitCmbLimitCutoff(79);
    EXPECT_EQ(list(79)->count(), 4);
    EXPECT_EQ(GetCmbCfgParamValue(79), 2);
    // An empty selection stays empty over a refill.
    list(26)->setCurrentIndex(-1);
    InitCmbCfgParam(26);
    EXPECT_EQ(list(26)->currentIndex(), -1);
}

TEST_F(OptionListsUi, ServiceModeListFollowsTheLoginLevelAndKeepsTheShownMode)
{
    device(FamilyQZ, 2, 4);
    InitCmbServiceMode(1);
    EXPECT_EQ(entriesOf(list(18)), (Entries{{"Out Of Service (Manual)", 4}, {"In Service", 3}}));

    InitCmbServiceMode(2);
    EXPECT_EQ(entriesOf(list(18)), (Entries{{"Out Of Service", 0},
                                            {"Out Of Service (FIXED PWM)", 1},
                                            {"Out Of Service (FIXED DP)", 2},
                                            {"Out Of Service (Manual)", 4},
                                            {"In Service", 3}}));
    // Position and code are independent: position 3 carries code 4.
    list(18)->setCurrentIndex(3);
    EXPECT_EQ(GetCmbCfgParamValue(18), 4);

    // A device with the fixed-spool mode offers it from level 2.
    device(FamilyQZM, 2, 2, 11);
    InitCmbServiceMode(3);
    EXPECT_EQ(list(18)->count(), 6);
    EXPECT_EQ(list(18)->itemData(5).toInt(), 5);
    EXPECT_EQ(GetCmbCfgParamValue(18), 4); // still shows the manual mode

    // Dropping to level 1 with a mode the level does not offer: the text stays.
    SetData_CmbCfg_Param(18, 1);
    InitCmbServiceMode(1);
    EXPECT_EQ(list(18)->count(), 2);
    EXPECT_EQ(list(18)->currentIndex(), -1);
    EXPECT_EQ(GetCmbCfgParamText(18), QStringLiteral("Out Of Service (FIXED PWM)"));
    // Selecting an entry drops the shown text.
    list(18)->setCurrentIndex(1);
    list(18)->setCurrentIndex(-1);
    EXPECT_EQ(GetCmbCfgParamText(18), QString());
}

TEST_F(OptionListsUi, SelectingByCodeShowsUnknownCodesAndSendsNothing)
{
    device(FamilyQZ, 2, 4);
    for (int16_t i : {18, 67, 71})
        InitCmbCfgParam(i);
    // The program fills the lists: their change handlers see the blocking flag.
    std::vector<bool> blockedSeen;
    for (int16_t i : {18, 67, 71})
        QObject::connect(list(i), &QComboBox::currentIndexChanged, [&] { blockedSeen.push_back(gBloccoEventi); });

    SetData_CmbCfg_Param(18, 3);
    EXPECT_EQ(GetCmbCfgParamText(18), QStringLiteral("In Service"));
    EXPECT_EQ(GetCmbCfgParamValue(18), 3);
    SetData_CmbCfg_Param(71, 3); // no such digital input 2 function
    EXPECT_EQ(GetCmbCfgParamValue(71), -1);
    EXPECT_EQ(GetCmbCfgParamText(71), QStringLiteral("- Unknown -"));
    SetData_CmbCfg_Param(67, 1);
    SetData_CmbCfg_Param(67, -1); // -1 searches nothing
    EXPECT_EQ(GetCmbCfgParamValue(67), -1);
    EXPECT_EQ(GetCmbCfgParamText(67), QStringLiteral("- Unknown -"));
    InitCmbServiceMode(2);
    EXPECT_EQ(GetCmbCfgParamValue(18), 3);

    ASSERT_FALSE(blockedSeen.empty());
    for (bool b : blockedSeen)
        EXPECT_TRUE(b);
    EXPECT_FALSE(gBloccoEventi); // put back afterwards
}

TEST_F(OptionListsUi, FailPositionListIsTheWizardsAndUpdatesTheMainWindow)
{
    QComboBox *wizardList = form<FrmSetupIni>().CmbCfg_Param_48;
    const QString prompt = wizardList->currentText();
    // The 0-100 % position picture shows where a 4 mA position opposite to
    // a known fail position makes the scale run the other way.
    g4mAPosition = 1;
    QWidget *picture = form<frmMain>().Image0_100Position;

    InitCmbCfgParam(48);
    EXPECT_EQ(entriesOf(wizardList), (Entries{{"Close", 0}, {"Open", 1}}));
    EXPECT_EQ(GetCmbCfgParamValue(48), -1);
    EXPECT_EQ(GetCmbCfgParamText(48), prompt); // filling keeps what the list showed
    SetData_CmbCfg_Param(48, 1);
    EXPECT_EQ(GetCmbCfgParamValue(48), 1);
    EXPECT_EQ(GetCmbCfgParamText(48), QStringLiteral("Open"));
    EXPECT_EQ(gFailPosition, 1);
    EXPECT_EQ(form<frmMain>().TFailPosition->text(), QStringLiteral("Open"));
    EXPECT_FALSE(picture->isHidden());
    SetData_CmbCfg_Param(48, 7);
    EXPECT_EQ(GetCmbCfgParamValue(48), -1);
    EXPECT_EQ(GetCmbCfgParamText(48), QStringLiteral("- Unknown -"));
    EXPECT_EQ(gFailPosition, -1);
    EXPECT_EQ(form<frmMain>().TFailPosition->text(), QStringLiteral(" -- "));
    EXPECT_TRUE(picture->isHidden());
}

TEST_F(OptionListsUi, SelectingInAListWithoutListIsReported)
{
    ScriptedMsgBox box;
    SetData_CmbCfg_Param(5, 1);
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_TRUE(box.calls()[0].text.startsWith(QStringLiteral("Error 340 in Sub SetData_CmbCfg_Param")))
        << box.calls()[0].text.toStdString();
}
