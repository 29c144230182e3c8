/*
 * Fills the combo boxes of the coded parameters, selects entries by code and reads back the code
 * or text shown. CfgParamList finds the box for an index, and the operations work on that box,
 * with the entry lists supplied by the option text functions. A code without an entry is shown as
 * text with no selection, so a list can show something while its value reads as -1.
 * InstallOptionListWindows registers these functions in the shared hook table.
 */
#include "params/ui/option_lists_ui.h"

#include "common/hooks.h"
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "device/ui/frm_setup_ini.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/frm_main.h"
#include "params/option_texts.h"
#include "params/ui/text_helpers_ui.h"

#include <QSignalBlocker>

namespace {

// Adds the entries at the end, each with its code as item data. The
// entries are added quietly: adding to a list selects nothing and raises no
// change of its own.
void addEntries(QComboBox *list, const OptionList &items)
{
    const QSignalBlocker quiet(list);
    // Qt selects the first entry by itself when an empty list gets one, so the position is noted
    // here and restored below; a list at -1 stays at -1.
    const int before = list->currentIndex();
    const QString shown = list->currentText();
    for (const OptionItem &it : items)
        list->addItem(it.text, int(it.code));
    if (list->currentIndex() != before)
        list->setCurrentIndex(before);
    // In an editable list, changing the position also changes the text part, so the user's text is
    // put back last.
    if (list->isEditable() && list->currentText() != shown)
        list->setEditText(shown);
}

// No entry selected; the list shows the text instead (an editable list in
// its text part, any other list as its placeholder).
void showWithoutEntry(QComboBox *list, const QString &text)
{
    list->setCurrentIndex(-1);
    if (list->isEditable())
        list->setEditText(text);
    else
        list->setPlaceholderText(text);
}

// Clears the list (no selection, no text of its own) and refills it with the
// entries; then selects the remembered position again when it still exists.
void refill(QComboBox *list, const OptionList &items)
{
    // The position is remembered, not the entry: if the new entries are in another order, a
    // different one is selected, and if the list is now shorter, none is.
    const int pos = list->currentIndex();
    {
        const QSignalBlocker quiet(list);
        list->clear();
        list->setPlaceholderText(QString());
    }
    addEntries(list, items);
    // This selection runs after the blocker has gone, so the list's change signals are emitted for
    // it.
    if (pos >= 0 && pos < list->count())
        list->setCurrentIndex(pos);
}

} // namespace

QComboBox *CfgParamList(int16_t index)
{
    if (index == 48)
        return form<FrmSetupIni>().CmbCfg_Param_48;
    frmMain &w = form<frmMain>();
    // Existence is tested first because the array raises an error for an index without a list.
    return w.CmbCfg_Param.exists(index) ? w.CmbCfg_Param(index) : nullptr;
}

QString ListShownText(const QComboBox *list)
{
    if (!list)
        return QString();
    // With no selection, a list that is not editable has an empty current text; what the user sees
    // is its placeholder.
    if (list->isEditable() || list->currentIndex() >= 0)
        return list->currentText();
    return list->placeholderText();
}

void ListShowText(QComboBox *list, const QString &text)
{
    if (!list)
        return;
    // An empty text is not searched for and always means no selection. Case counts, so "Linear"
    // does not select "LINEAR".
    const int found = text.isEmpty() ? -1 : list->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found >= 0) {
        // The old placeholder is removed, or it would show up again once the selection is cleared.
        list->setPlaceholderText(QString());
        list->setCurrentIndex(found);
    } else {
        showWithoutEntry(list, text);
    }
}

void InitCmbCfgParamUi(int16_t index)
{
    if (!IsCfgParListIndex(index))
        return;
    if (index == 79 || index == 80) {
        InitCmbLimitCutoffUi(index);
        return;
    }
    QComboBox *list = CfgParamList(index);
    if (!list)
        return;
    const EventBlock block;
    // A refilled list is emptied first; any other list keeps its entries and selection and has the
    // items appended.
    if (CfgParListIsRefilled(index))
        refill(list, CfgParOptionItems(index));
    else
        addEntries(list, CfgParOptionItems(index));
}

void InitCmbServiceModeUi(int16_t level)
{
    QComboBox *list = CfgParamList(18);
    if (!list)
        return;
    const EventBlock block;
    // The shown text is remembered, not the position, because the entries depend on the level and
    // the same mode may move. If the new entries lack it, the text stays visible without a
    // selection.
    const QString shown = ListShownText(list);
    {
        const QSignalBlocker quiet(list);
        list->clear();
        list->setPlaceholderText(QString());
    }
    addEntries(list, ServiceModeItems(level));
    ListShowText(list, shown);
}

void InitCmbLimitCutoffUi(int16_t index)
{
    if (index != 79 && index != 80)
        return;
    QComboBox *list = CfgParamList(index);
    if (!list)
        return;
    const OptionList items = LimitCutoffItems();
    // An equal number of entries counts as already filled, so repeated calls leave the list and
    // its selection alone.
    if (list->count() == items.size())
        return;
    const EventBlock block;
    refill(list, items);
}

QString GetCmbCfgParamTextUi(int16_t index)
{
    return ListShownText(CfgParamList(index));
}

int16_t GetCmbCfgParamValueUi(int16_t index)
{
    const QComboBox *list = CfgParamList(index);
    // -1 covers both a missing list and one showing text without an entry.
    if (!list || list->currentIndex() < 0)
        return -1;
    return int16_t(list->currentData().toInt());
}

void SetData_CmbCfg_ParamUi(int16_t index, int16_t code)
{
    try {
        // The main window's array raises 340 for an index without a list.
        QComboBox *list = index == 48 ? CfgParamList(48) : form<frmMain>().CmbCfg_Param(index);
        {
            // The block ends with this scope, before the follow-up work for index 48 below.
            const EventBlock block;
            int found = -1;
            // -1 is not looked up, so it ends with no entry selected even if an entry carried that
            // code.
            if (code != -1) {
                for (int i = 0; i < list->count(); ++i) {
                    if (list->itemData(i).toInt() == code) {
                        found = i;
                        break;
                    }
                }
            }
            // With entries coded 0, 1 and 4, code 4 selects position 2, while code 3 selects
            // nothing and shows its option text.
            if (found >= 0) {
                list->setPlaceholderText(QString());
                list->setCurrentIndex(found);
            } else {
                showWithoutEntry(list, GetCfgParOptionText(index, code));
            }
        }
        if (index == 48) {
            SetTFailPositionText(code);
            form<frmMain>().SistemaInterfaccia0_100Position();
        }
    } catch (...) {
        ErroreInSub(QStringLiteral("SetData_CmbCfg_Param"));
    }
}

void InstallOptionListWindows()
{
    // The reference matters: the assignments must reach the shared table, not a copy. A second
    // call stores the same functions again.
    OptionListHooks &h = optionListHooks();
    h.initCmbCfgParam = InitCmbCfgParamUi;
    h.initCmbServiceMode = InitCmbServiceModeUi;
    h.initCmbLimitCutoff = InitCmbLimitCutoffUi;
    h.getCmbCfgParamText = GetCmbCfgParamTextUi;
    h.getCmbCfgParamValue = GetCmbCfgParamValueUi;
    h.setDataCmbCfgParam = SetData_CmbCfg_ParamUi;
}
