/*
 * Lets the user pick one of three actuator types, shows connection help that depends on the type
 * and the device family, and sends the choice as parameter 81. An option that turns on reaches
 * OptCfg_Param_81_Click, which marks the page as changed and updates the help; Next writes a
 * changed value and opens the boost type page. The constructor first fills the help with its
 * largest content to measure it, then clears it.
 */
#include "device/ui/frm_setup_act_type.h"

#include "common/ui/named_widget.h"
#include "device/ui/device_ui.h"
#include "device/ui/frm_setup_act_size.h"
#include "device/ui/frm_setup_boost_type.h"
#include "device/ui/wizard_pictures.h"
#include "link/transaction.h"
#include "mainwin/run_state.h"
#include "params/par_table.h"
#include "params/sw_version.h"
#include "params/ui/setup_accessors.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

FrmSetupActType::FrmSetupActType(QWidget *parent) : WizardPage(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select Actuator Type"), this));
    auto *row = new QHBoxLayout;
    ShapeActTypeCfg = namedShape(this, QStringLiteral("ShapeActTypeCfg"));
    auto *panel = new QGridLayout(ShapeActTypeCfg);
    group_ = new QButtonGroup(this);
    // The loop index is at once the control index, the button group id and the type handed to the
    // click handler, so the three must stay equal.
    for (int i = 1; i <= 3; ++i) {
        auto *opt = namedElement(OptCfg_Param_81, ShapeActTypeCfg, QStringLiteral("OptCfg_Param_81"), i);
        auto *lbl = namedElement(LCfg_Param_81, ShapeActTypeCfg, QStringLiteral("LCfg_Param_81"), i);
        group_->addButton(opt, i);
        panel->addWidget(opt, i, 0);
        panel->addWidget(lbl, i, 1);
        // Choosing another option toggles two buttons, the old one off and the new one on. Testing
        // on makes one choice run the handler once. The trailing () calls the wrapped handler at
        // once.
        connect(opt, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                deviceHandler("OptCfg_Param_81_Click", [this, i] { OptCfg_Param_81_Click(i); })();
        });
    }
    row->addWidget(ShapeActTypeCfg);
    PictureHelp = namedWidget<QFrame>(this, QStringLiteral("PictureHelp"));
    PictureHelp->setFrameShape(QFrame::Box);
    auto *help = new QVBoxLayout(PictureHelp);
    for (int i = 0; i <= 3; ++i)
        help->addWidget(namedElement(LabelHelp, PictureHelp, QStringLiteral("LabelHelp"), i));
    auto *pictures = new QHBoxLayout;
    ImageSingleHelp = namedWidget<QLabel>(PictureHelp, QStringLiteral("ImageSingleHelp"));
    ImageSingleHelp->setPixmap(actuatorHelpPicture(false));
    ImageDoubleHelp = namedWidget<QLabel>(PictureHelp, QStringLiteral("ImageDoubleHelp"));
    ImageDoubleHelp->setPixmap(actuatorHelpPicture(true));
    pictures->addWidget(ImageSingleHelp);
    pictures->addWidget(ImageDoubleHelp);
    help->addLayout(pictures);
    row->addWidget(PictureHelp);
    layout->addLayout(row);
    LabelInfo = namedWidget<QLabel>(this, QStringLiteral("LabelInfo"),
                                    QStringLiteral("Click next to confirm selection and to continue."));
    layout->addStretch();
    layout->addWidget(LabelInfo);
    addNavigation(layout, true);
    connect(CmdNext, &QPushButton::clicked, this, deviceHandler("CmdNext_Click", [this] { CmdNext_Click(); }));
    connect(CmdPrev, &QPushButton::clicked, this, deviceHandler("CmdPrev_Click", [this] { CmdPrev_Click(); }));
    // The help keeps the room of its largest text (the single-acting one:
    // four lines and a picture) also while hidden, so the page keeps the
    // wizard's one size whichever type is chosen; the page's least size is
    // left to its layout, so the option texts set later widen it too and
    // no help line is cut.
    const QStringList widest{QStringLiteral("- Move the internal 'MODE SELECTOR'"), QStringLiteral("  to read 'SINGLE'"),
                             QStringLiteral("- Close PORT 'B'"), QStringLiteral("- Connect the actuator to PORT 'A'")};
    for (int i = 0; i <= 3; ++i)
        LabelHelp(i)->setText(widest[i]);
    // The page is not shown yet, so this displays nothing. It matters for the measurement: a
    // layout leaves hidden widgets out of its size hint, so the frame and the single-acting
    // picture must count and the other picture must not.
    PictureHelp->setVisible(true);
    ImageSingleHelp->setVisible(true);
    ImageDoubleHelp->setVisible(false);
    // Has to come after the texts and visibility are set and before ShowActTypeHelp(-1) empties
    // them, or the minimum would be that of blank labels.
    PictureHelp->setMinimumSize(PictureHelp->sizeHint());
    QSizePolicy keep = PictureHelp->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    PictureHelp->setSizePolicy(keep);
    // Type -1 matches no branch, so the measuring texts are cleared and the frame and both
    // pictures are hidden.
    ShowActTypeHelp(-1);
}

// Starts from blank lines and hidden pictures, so a family and type that no branch names leave no
// help from the previous choice. Types 2 and 3 share one text: on a FamilyQZ device, going from 1
// to 3 swaps the 'SINGLE' lines for the 'DOUBLE' ones and changes the picture.
void FrmSetupActType::ShowActTypeHelp(int type)
{
    QStringList lines{QString(), QString(), QString(), QString()};
    bool panel = false, single = false, dbl = false;
    const int family = gDeviceSWVersion.Family;
    if (family == FamilyQZ && type == 1) {
        lines = {QStringLiteral("- Move the internal 'MODE SELECTOR'"), QStringLiteral("  to read 'SINGLE'"),
                 QStringLiteral("- Close PORT 'B'"), QStringLiteral("- Connect the actuator to PORT 'A'")};
        panel = single = true;
    } else if (family == FamilyQZ && (type == 2 || type == 3)) {
        lines = {QStringLiteral("- Move the internal 'MODE SELECTOR'"), QStringLiteral("  to read 'DOUBLE'"), QString(),
                 QString()};
        panel = dbl = true;
    } else if (family == FamilyQZM && type == 1) {
        lines = {QString(), QStringLiteral("- Plug OUT '1'"), QStringLiteral("- Connect the actuator to OUT '2'"),
                 QString()};
    }
    // Reads lines[0] to lines[3] whatever branch ran, so each branch must supply four entries,
    // padded with empty strings.
    for (int i = 0; i <= 3; ++i)
        LabelHelp(i)->setText(lines[i]);
    PictureHelp->setVisible(panel);
    ImageSingleHelp->setVisible(single);
    ImageDoubleHelp->setVisible(dbl);
}

void FrmSetupActType::Form_Activate()
{
    if (GetOptCfgParValue(81) == -1 && gStatoConfigurazione == 0)
        SendCommand(133, GetParCode(81), QString(), 5);
    // The value is read again because the command above may have changed it. This call also covers
    // an option set while gBloccoEventi was on, since the click handler then returns before
    // updating the help.
    ShowActTypeHelp(GetOptCfgParValue(81));
    focusNext();
}

void FrmSetupActType::OptCfg_Param_81_Click(int index)
{
    // toggled fires for changes made by code as well, and those must not mark the page as changed.
    if (gBloccoEventi)
        return;
    DatiModificati = true;
    ShowActTypeHelp(index);
    if (!CmdNext->isEnabled())
        RefreshInterface();
}

void FrmSetupActType::CmdNext_Click()
{
    // Only a changed page is written, and a write that returns false keeps the user here with the
    // choice still on screen.
    if (DatiModificati && !WriteWizardValue(81, GetOptCfgParValue(81)))
        return;
    OpenWizardPage(form<FrmSetupBoostType>(), this);
}

// Going back does not write, even if DatiModificati is set.
void FrmSetupActType::CmdPrev_Click() { OpenWizardPage(form<FrmSetupActSize>(), this); }
