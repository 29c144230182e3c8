/*
 * Builds the versions window in code and fills the two texts that depend on the current state, the
 * graph setting and the actuator type; the other value fields are only created here. Those two are
 * refreshed each time the window is shown or becomes active, so they follow changes made while it
 * stays open. The Run button does not start the other program itself: it stores the path in
 * gComandoUscita and then starts the exit activity.
 */
#include "mainwin/ui/frm_about.h"

#include "common/app_paths.h"
#include "common/hooks.h"
#include "common/msg_box_mng.h"
#include "common/ui/named_widget.h"
#include "common/vb.h"
#include "mainwin/run_state.h"
#include "mainwin/startup.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/window_placeholders.h"
#include "params/sw_version.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Read-only rather than disabled, so the text can still be selected and copied.
QLineEdit *readOnlyField(QWidget *parent, const QString &name)
{
    auto *e = named(new QLineEdit(parent), name);
    e->setReadOnly(true);
    return e;
}

QLabel *namedLabel(QWidget *parent, const QString &name, const QString &text)
{
    auto *l = named(new QLabel(text, parent), name);
    return l;
}

} // namespace

frmAbout::frmAbout(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("Versions Info"));
    // Not modal, so the main window stays usable while this one is open.
    setModal(false);

    auto *v = new QVBoxLayout(this);
    txtTitle = readOnlyField(this, QStringLiteral("txtTitle"));
    QFont f = txtTitle->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    txtTitle->setFont(f);
    txtTitle->setAlignment(Qt::AlignCenter);
    txtTitle->setFrame(false);
    v->addWidget(txtTitle);

    auto *g = new QGridLayout;
    int row = 0;
    // Each call fills the next grid row and sets the two member pointers through references, so
    // the order of the calls is the order on screen. The members are not valid before their call.
    auto add = [&](QLabel *&label, const char *labelName, const QString &caption, QLineEdit *&field,
                   const char *fieldName) {
        label = namedLabel(this, QString::fromLatin1(labelName), caption);
        field = readOnlyField(this, QString::fromLatin1(fieldName));
        field->setMinimumWidth(260);
        g->addWidget(label, row, 0);
        g->addWidget(field, row, 1);
        ++row;
    };
    add(LbNMVersion, "LbNMVersion", QStringLiteral(" NM SW Version"), txtNMVersion, "txtNMVersion");
    add(LbNMlibVersion, "LbNMlibVersion", QStringLiteral(" NMlib SW Version"), txtNMlibVersion, "txtNMlibVersion");
    add(LCfg_Param_83, "LCfg_Param_83", QStringLiteral(" QZ SW Version"), TCfg_Param_83, "TCfg_Param_83");
    add(LCfg_Param_90, "LCfg_Param_90", QStringLiteral(" MIN Required NM SW Vers."), TCfg_Param_90, "TCfg_Param_90");
    add(LbDeviceRevision, "LbDeviceRevision", QStringLiteral(" Device Revision"), TDeviceRevision, "TDeviceRevision");
    add(LbHARTRevision, "LbHARTRevision", QStringLiteral(" HART Revision"), THARTRevision, "THARTRevision");
    add(LbClDataSource, "LbClDataSource", QStringLiteral(" Calibration Data Source"), TClDataSource, "TClDataSource");
    add(LbActuatorType, "LbActuatorType", QStringLiteral(" Actuator Type"), TActuatorType, "TActuatorType");
    add(LbGraphLegth, "LbGraphLegth", QStringLiteral(" Graph Setting"), TGraphLegth, "TGraphLegth");
    add(LbRecommNMExeName, "LbRecommNMExeName", QStringLiteral(" Recommended NM SW Version"), txtRecommNMExeName,
        "txtRecommNMExeName");
    cmdRUN = named(new QPushButton(QStringLiteral("Run"), this), QStringLiteral("cmdRUN"));
    // row already points past the last line: after ten calls it is 10, so the button lands in row
    // 9, beside the recommended version. A line added after that one would take the button with
    // it.
    g->addWidget(cmdRUN, row - 1, 2);
    g->setColumnStretch(1, 1);
    v->addLayout(g);

    LbWarningMessage = namedLabel(this, QStringLiteral("LbWarningMessage"), QStringLiteral(" Messages"));
    v->addWidget(LbWarningMessage);
    LstMessage = named(new QListWidget(this), QStringLiteral("LstMessage"));
    LstMessage->setMinimumHeight(90);
    // The stretch factor gives the list the spare height when the window grows.
    v->addWidget(LstMessage, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdOK = named(new QPushButton(QStringLiteral("OK"), this), QStringLiteral("cmdOK"));
    // The Enter key presses OK.
    cmdOK->setDefault(true);
    buttons->addWidget(cmdOK);
    v->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdRUN, &QPushButton::clicked, this, [this] { cmdRUN_Click(); });
    resize(520, 430);
}

void frmAbout::cmdOK_Click()
{
    // Hidden, not destroyed: the fields and messages keep their contents for the next time the
    // window is shown.
    hide();
}

// Starts the exit with the recommended program as the command to run. An empty name does nothing,
// and a name that is refused or not found gives the same message.
void frmAbout::cmdRUN_Click()
{
    try {
        const QString name = Trim(txtRecommNMExeName->text());
        if (name.isEmpty())
            return;
        const QString folder = programFolder();
        // Only a bare file name beside the program is started: a name that
        // carries a folder (or climbs out of this one) counts as not found.
        const bool bare = QFileInfo(name).fileName() == name && name != QLatin1String("..") &&
                          !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
        const QString path = QDir(folder).filePath(name);
        // isFile also turns down a folder of that name. For example, "NM2.exe" passes when it lies
        // beside the program, while "sub\NM2.exe" fails on the backslash even if that file exists.
        if (bare && QFileInfo(path).isFile()) {
            // Stored before the exit activity starts, so that the path is in place whenever that
            // activity reads it.
            gComandoUscita = path;
            StartActivity(ActExit);
            return;
        }
        SegnalaErrore(QStringLiteral("NM not found in directory ") + QDir::toNativeSeparators(folder), vbExclamation,
                      QString(), false, false, true);
    } catch (...) {
        ErroreInSub(QStringLiteral("cmdRUN_Click"));
    }
}

// Opening the window can run this twice, once for the show and once for the activation; it only
// overwrites the same two texts.
void frmAbout::Form_Activate()
{
    try {
        // Without a hook the length is shown as 0.
        const double maxTime = callHookOr(0.0, pendingWindowHooks().graphMaxTime);
        // The live-graph poll rate factor of the current link.
        const int factor = gModCom == 1 ? gTGraphHart : gTGraph232;
        // The sampling time is the factor times 15.6 ms: a factor of 2 shows 31.2, a factor of 1
        // shows 15.6.
        TGraphLegth->setText(QStringLiteral("lenght: ") + Format(maxTime, QStringLiteral("0")) +
                             QStringLiteral(" sec.   sampling: ") + Format(factor * 15.6, QStringLiteral("0.0")) +
                             QStringLiteral(" msec"));
        // Any value outside 1 to 3, zero included, shows as Unknown.
        switch (gDeviceSWVersion.ActType) {
        case 1: TActuatorType->setText(QStringLiteral("Single Effect")); break;
        case 2: TActuatorType->setText(QStringLiteral("Double Effect")); break;
        case 3: TActuatorType->setText(QStringLiteral("Double Effect with Spring")); break;
        default: TActuatorType->setText(QStringLiteral("Unknown")); break;
        }
    } catch (...) {
        ErroreInSub(QStringLiteral("Form_Activate"));
    }
}

void frmAbout::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    Form_Activate();
}

bool frmAbout::event(QEvent *e)
{
    // Catches a return to a window that was never hidden, for which no show event comes. The event
    // is still passed on to QDialog, which needs it for its own handling.
    if (e->type() == QEvent::WindowActivate)
        Form_Activate();
    return QDialog::event(e);
}
