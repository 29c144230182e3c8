/*
 * Builds a small window of buttons and labels. Four of the buttons do their work inside a common
 * exception barrier: three hand over to callbacks held in Operazioni_, and the duration button
 * also refreshes its own label. The other two bring up the graph manager and RTF windows directly,
 * outside that barrier. Callbacks are looked up at click time, so they can be installed or
 * replaced after construction.
 */
#include "valvetests/ui/frm_step_response_debug.h"

#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "common/ui/res_icons.h"
#include "common/vb.h"
#include "graphs/ui/frm_graf_mng.h"
#include "valvetests/ui/frm_rtf.h"
#include "valvetests/ui/test_module.h"

#include <QGridLayout>

namespace {

template <class T> void showModeless()
{
    // The window is held by reference and not owned here. show() alone does nothing for a window
    // already visible behind others, hence the raise and the activation; it returns at once, so
    // the panel stays usable.
    T &w = form<T>();
    w.show();
    w.raise();
    w.activateWindow();
}

// A button's work; a fault is reported and the panel stays usable.
void guarded(const char *proc, const std::function<void()> &body)
{
    // Qt does not support exceptions leaving a slot through its event loop, so every type is
    // stopped here.
    try {
        body();
    } catch (...) {
        ErroreInSub(QString::fromLatin1(proc));
    }
}

} // namespace

// Qt::Window keeps the panel a separate top-level window even when it has a parent, which would
// still delete it.
FrmStepResponseDebug::FrmStepResponseDebug(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FrmStepResponseDebug"));
    setWindowTitle(QStringLiteral("Step Response Debug"));
    setWindowIcon(LoadResIcon(QStringLiteral("StdForm")));
    // Returns the pointer with its own type, so creation, naming and assignment fit in one
    // statement.
    auto named = [this](auto *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    // Each widget is a child of the panel, which deletes it; the members are plain pointers.
    LbProcState = named(new QLabel(QStringLiteral("0"), this), "LbProcState");
    Label1 = named(new QLabel(this), "Label1");
    CmdDurata = named(new QPushButton(QStringLiteral("Durata"), this), "CmdDurata");
    LbDurata = named(new QLabel(this), "LbDurata");
    CmdDelResult = named(new QPushButton(QStringLiteral("Del. Results"), this), "CmdDelResult");
    CmdAnalisi = named(new QPushButton(QStringLiteral("Analisi"), this), "CmdAnalisi");
    CmdZStep = named(new QPushButton(QStringLiteral("Zoom Step"), this), "CmdZStep");
    TNrStep = named(new QLineEdit(QStringLiteral("1"), this), "TNrStep");
    CmdShowGrafPanel = named(new QPushButton(QStringLiteral("Graf Panel"), this), "CmdShowGrafPanel");
    CmdRTF = named(new QPushButton(QStringLiteral("RTF"), this), "CmdRTF");

    auto *g = new QGridLayout(this);
    g->addWidget(LbProcState, 0, 0);
    g->addWidget(Label1, 0, 1);
    g->addWidget(CmdDurata, 1, 0);
    g->addWidget(LbDurata, 1, 1);
    g->addWidget(CmdDelResult, 2, 0);
    g->addWidget(CmdAnalisi, 2, 1);
    g->addWidget(CmdZStep, 3, 0);
    g->addWidget(TNrStep, 3, 1);
    g->addWidget(CmdShowGrafPanel, 4, 0);
    g->addWidget(CmdRTF, 4, 1);

    connect(CmdDurata, &QPushButton::clicked, this, &FrmStepResponseDebug::CmdDurata_Click);
    connect(CmdDelResult, &QPushButton::clicked, this, &FrmStepResponseDebug::CmdDelResult_Click);
    connect(CmdAnalisi, &QPushButton::clicked, this, &FrmStepResponseDebug::CmdAnalisi_Click);
    connect(CmdZStep, &QPushButton::clicked, this, &FrmStepResponseDebug::CmdZStep_Click);
    connect(CmdShowGrafPanel, &QPushButton::clicked, this, &FrmStepResponseDebug::CmdShowGrafPanel_Click);
    connect(CmdRTF, &QPushButton::clicked, this, &FrmStepResponseDebug::CmdRTF_Click);
}

void FrmStepResponseDebug::CmdDurata_Click()
{
    guarded("CmdDurata_Click", [this] {
        // Must run before the label is composed, because it sets gDurataTest. Without the
        // callback, the label shows the value already there.
        if (Operazioni_.LeggiStepsOK)
            Operazioni_.LeggiStepsOK();
        // With a duration of 30 and a chart span of 45 the label reads "T=30 sec. G=45 sec.".
        LbDurata->setText(QStringLiteral("T=") + Format(gDurataTest, QStringLiteral("0")) + QStringLiteral(" sec.") +
                          QStringLiteral(" G=") + Format(form<FrmGrafMng>().GraphMaxTime(), QStringLiteral("0")) +
                          QStringLiteral(" sec."));
    });
}

void FrmStepResponseDebug::CmdDelResult_Click()
{
    guarded("CmdDelResult_Click", [this] {
        if (Operazioni_.DeleteResults)
            Operazioni_.DeleteResults();
    });
}

void FrmStepResponseDebug::CmdAnalisi_Click()
{
    guarded("CmdAnalisi_Click", [this] {
        if (Operazioni_.EseguiAnalisi)
            Operazioni_.EseguiAnalisi();
    });
}

void FrmStepResponseDebug::CmdZStep_Click()
{
    guarded("CmdZStep_Click", [this] {
        // Converted inside the guard, so an exception from the conversion is reported too. No
        // range is checked here: the callback receives the number as typed.
        const int32_t n = CInt(Val(TNrStep->text()));
        if (Operazioni_.ZoomSuStep)
            Operazioni_.ZoomSuStep(n);
    });
}

void FrmStepResponseDebug::CmdShowGrafPanel_Click() { showModeless<FrmGrafMng>(); }

void FrmStepResponseDebug::CmdRTF_Click() { showModeless<FrmRtf>(); }
