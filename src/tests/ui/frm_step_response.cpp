/*
 * Builds and runs the step response test window: a table of targets, ramps and waits is sent to
 * the device step by step while a chart records the movement. Buttons and the sequencer raise
 * events through dispatch, and the EvOnStatus methods decide per status what an event does.
 * m_Status is the state of the test as the user sees it, m_Stato the phase of the sequencer driven
 * by Timer1, and the two must agree when a run ends. LeggiStepsOK has to fill DatiSteps and
 * NumSteps before AvviaTest, since the start position and the step commands are taken from them.
 */
#include "tests/ui/frm_step_response.h"

#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "common/ui/res_icons.h"
#include "common/util.h"
#include "common/vb.h"
#include "graphs/graph_test_sections.h"
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/frm_graf_file.h"
#include "graphs/ui/frm_graf_mng.h"
#include "link/transaction.h"
#include "link/ui/decode_response.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/display_helpers.h"
#include "mainwin/ui/frm_main.h"
#include "mainwin/ui/ui_state.h"
#include "params/option_texts.h"
#include "params/password_level.h"
#include "params/text_helpers.h"
#include "tests/ui/frm_test_log.h"
#include "tests/ui/test_commands.h"
#include "tests/ui/test_module.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>

namespace {

constexpr uint32_t kColoreErrore = RGB(255, 50, 50);
const QString kConfermaCancellazione = QStringLiteral("This will delete actual test results, continue?");
const QString kFunzioneDisabilitata = QStringLiteral("Function Disabled, Test is Running");

// The name becomes the Qt object name, by which findChild can reach the button. With a null icon
// the button shows its caption alone.
QPushButton *button(QWidget *parent, const char *name, const QString &caption, const char *icon = nullptr)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    if (icon)
        b->setIcon(LoadResIcon(QString::fromLatin1(icon)));
    return b;
}

QLabel *caption(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    return l;
}

// A message of the step test shown as a box only.
void segnala(const QString &text, int32_t style) { SegnalaErrore(text, style, QString(), false, false, true); }

} // namespace

// LbValDeadBand, ListEvents, TTestDescription and the header labels exist before this body runs,
// so they are only given a parent and a place here. Signals are connected after the widgets and
// tabs are built, so adding the tabs does not set off DisponiControlli.
FrmStepResponse::FrmStepResponse(QWidget *parent) : TestWindow(parent)
{
    setObjectName(QStringLiteral("FrmStepResponse"));
    setWindowTitle(QStringLiteral("Step Response Diagnostic"));
    setWindowIcon(LoadResIcon(QStringLiteral("StdForm")));

    CmdStart = button(this, "CmdStart", QStringLiteral("Start Test"), "START");
    CmdReset = button(this, "CmdReset", QStringLiteral("Stop Test"), "STOP");
    CmdLoad = button(this, "CmdLoad", QStringLiteral("Open Test"), "OPEN");
    CmdSave = button(this, "CmdSave", QStringLiteral("Save Test"), "SAVE");
    CmdSaveReport = button(this, "CmdSaveReport", QStringLiteral("Create Test Report"), "REPORT");
    CmdEdit = button(this, "CmdEdit", QStringLiteral("Edit Test Parameters"), "TESTEDIT");
    CmdNew = button(this, "CmdNew", QStringLiteral("New Test Configuration"));
    CmdEsc = button(this, "CmdEsc", QStringLiteral("Exit"), "EXIT");
    CmdGraph = button(this, "CmdGraph", QStringLiteral("Graph"), "GRAPH");
    CmdLogTest = button(this, "CmdLogTest", QStringLiteral("Test Log"), "LOG");
    CmdHelp = button(this, "CmdHelp", QStringLiteral("Help"));
    CmdDebug = button(this, "CmdDebug", QStringLiteral("Debug"));
    const QList<QPushButton *> tips{CmdStart, CmdReset, CmdLoad, CmdSave, CmdSaveReport, CmdEdit, CmdEsc};
    for (QPushButton *b : tips)
        b->setToolTip(b->text());
    CkCiclic = new QCheckBox(QStringLiteral("Cyclic"), this);
    CkCiclic->setObjectName(QStringLiteral("CkCiclic"));
    LbCycleCounter = new QLabel(QStringLiteral("1"), this);
    LbCycleCounter->setObjectName(QStringLiteral("LbCycleCounter"));
    // Stays hidden until AvviaDaUtente starts a run with the cyclic box checked.
    LbCycleCounter->setVisible(false);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    // "Inputs": the step table and the dead band.
    auto *inputs = new QWidget(SSTab1);
    ucGrid1 = new ucGrid(inputs);
    ucGrid1->setObjectName(QStringLiteral("ucGrid1"));
    LbDeadBand = caption(inputs, QStringLiteral("Dead Band"));
    LbDeadBand->setObjectName(QStringLiteral("LbDeadBand"));
    LbValDeadBand->setParent(inputs);
    LbValDeadBand->setFrameShape(QFrame::Box);
    LbValDeadBand->setMinimumWidth(60);
    auto *inputsLayout = new QGridLayout(inputs);
    inputsLayout->addWidget(ucGrid1, 0, 0, 3, 1);
    inputsLayout->addWidget(LbDeadBand, 0, 1);
    inputsLayout->addWidget(LbValDeadBand, 1, 1);
    inputsLayout->setColumnStretch(0, 1);
    inputsLayout->setRowStretch(2, 1);
    SSTab1->addTab(inputs, QStringLiteral("Inputs"));
    // "Analysis": the results and the transfer curve notice.
    auto *analysis = new QWidget(SSTab1);
    ucGrid2 = new ucGrid(analysis);
    ucGrid2->setObjectName(QStringLiteral("ucGrid2"));
    TMsgTCurve = new QLineEdit(QStringLiteral("Analysis Not Compatible with Transfer Curve"), analysis);
    TMsgTCurve->setObjectName(QStringLiteral("TMsgTCurve"));
    TMsgTCurve->setReadOnly(true);
    TMsgTCurve->setVisible(false);
    auto *analysisLayout = new QVBoxLayout(analysis);
    analysisLayout->addWidget(ucGrid2, 1);
    analysisLayout->addWidget(TMsgTCurve);
    SSTab1->addTab(analysis, QStringLiteral("Analysis"));
    // "General": the recorded test's header and the notes.
    auto *general = new QWidget(SSTab1);
    auto *generalLayout = new QGridLayout(general);
    const QList<QPair<QString, QLabel *>> header{{QStringLiteral(" Tag"), LbTag},
                                                 {QStringLiteral(" Serial#"), LbSerialNumber},
                                                 {QStringLiteral(" Descriptor"), LbDesc},
                                                 {QStringLiteral(" Message"), LbMessage},
                                                 {QStringLiteral(" Date"), LbDate}};
    // Counts the grid rows as they fill: the five header labels take 0 to 4, the start time 5, the
    // end time 6, the notes title 7 and the notes box 8. A new header entry moves the rest down by
    // itself.
    int row = 0;
    for (const auto &[text, label] : header) {
        label->setParent(general);
        label->setFrameShape(QFrame::Box);
        generalLayout->addWidget(caption(general, text), row, 0);
        generalLayout->addWidget(label, row, 1, 1, 3);
        ++row;
    }
    generalLayout->addWidget(caption(general, QStringLiteral(" Time")), row, 0);
    generalLayout->addWidget(caption(general, QStringLiteral("Start")), row, 1);
    LbSTime->setParent(general);
    LbSTime->setFrameShape(QFrame::Box);
    generalLayout->addWidget(LbSTime, row, 2);
    ++row;
    generalLayout->addWidget(caption(general, QStringLiteral("End")), row, 1);
    LbETime->setParent(general);
    LbETime->setFrameShape(QFrame::Box);
    generalLayout->addWidget(LbETime, row, 2);
    ++row;
    generalLayout->addWidget(caption(general, QStringLiteral("Test  Notes:")), row++, 0, 1, 4);
    TTestDescription->setParent(general);
    generalLayout->addWidget(TTestDescription, row, 0, 1, 4);
    generalLayout->setRowStretch(row, 1);
    generalLayout->setColumnStretch(3, 1);
    SSTab1->addTab(general, QStringLiteral("General"));

    ListEvents->setParent(this);

    // Buttons: the test on the left, the run and exit on the right.
    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    for (QPushButton *b : {CmdLoad, CmdSave, CmdSaveReport, CmdEdit, CmdNew})
        top->addWidget(b);
    top->addStretch(1);
    for (QPushButton *b : {CmdHelp, CmdDebug, CmdGraph, CmdLogTest})
        top->addWidget(b);
    root->addLayout(top);
    root->addWidget(SSTab1, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(ListEvents, 1);
    auto *run = new QVBoxLayout;
    auto *cyclic = new QHBoxLayout;
    cyclic->addWidget(CkCiclic);
    cyclic->addWidget(LbCycleCounter);
    run->addLayout(cyclic);
    run->addWidget(CmdStart);
    run->addWidget(CmdReset);
    run->addStretch(1);
    run->addWidget(CmdEsc);
    bottom->addLayout(run);
    root->addLayout(bottom);
    ListEvents->setMaximumHeight(twipsToPixels(1500));
    resize(twipsToPixels(10500), twipsToPixels(8200));

    MnuFlex = new QMenu(QStringLiteral("Flex"), this);
    MnuFlex->setObjectName(QStringLiteral("MnuFlex"));
    MnuRAdd = MnuFlex->addAction(QStringLiteral("Add"));
    MnuRInsert = MnuFlex->addAction(QStringLiteral("Insert"));
    MnuRDelete = MnuFlex->addAction(QStringLiteral("Delete"));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The sequencer looks at its waits once per tick, so a phase can end up to a quarter of a
    // second after its time is over.
    Timer1->setInterval(250);

    connect(CmdStart, &QPushButton::clicked, this, &FrmStepResponse::CmdStart_Click);
    connect(CmdReset, &QPushButton::clicked, this, &FrmStepResponse::CmdReset_Click);
    connect(CmdLoad, &QPushButton::clicked, this, &FrmStepResponse::CmdLoad_Click);
    connect(CmdSave, &QPushButton::clicked, this, &FrmStepResponse::CmdSave_Click);
    connect(CmdEsc, &QPushButton::clicked, this, &FrmStepResponse::CmdEsc_Click);
    connect(CmdSaveReport, &QPushButton::clicked, this, &FrmStepResponse::CmdSaveReport_Click);
    connect(CmdEdit, &QPushButton::clicked, this, &FrmStepResponse::CmdEdit_Click);
    connect(CmdNew, &QPushButton::clicked, this, &FrmStepResponse::CmdNew_Click);
    connect(CmdGraph, &QPushButton::clicked, this, &FrmStepResponse::CmdGraph_Click);
    connect(CmdLogTest, &QPushButton::clicked, this, &FrmStepResponse::CmdLogTest_Click);
    connect(CmdHelp, &QPushButton::clicked, this, &FrmStepResponse::CmdHelp_Click);
    connect(CmdDebug, &QPushButton::clicked, this, &FrmStepResponse::CmdDebug_Click);
    connect(MnuRAdd, &QAction::triggered, this, &FrmStepResponse::MnuRAdd_Click);
    connect(MnuRInsert, &QAction::triggered, this, &FrmStepResponse::MnuRInsert_Click);
    connect(MnuRDelete, &QAction::triggered, this, &FrmStepResponse::MnuRDelete_Click);
    connect(ucGrid1, &ucGrid::MouseDown, this, &FrmStepResponse::ucGrid1_MouseDown);
    // The whole table is checked after each confirmed cell, because a changed target also changes
    // the ramp limit of the row below it.
    connect(ucGrid1, &ucGrid::DataConfirmed, this, [this](int &, int &) { VerificaTabellaSteps(); });
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int) { DisponiControlli(); });
    connect(Timer1, &QTimer::timeout, this, &FrmStepResponse::Timer1_Timer);

    // Load.
    InizializzaTabellaSteps();
    // Must be set before AggiornaInterfaccia, which picks the enabled controls from it.
    m_Status = Notstarted;
    CmdDebug->setVisible(InIDE());
    AggiornaInterfaccia();
    // Enabled as designed: the first tick finds the sequencer idle and stops it.
    Timer1->start();
}

// ---------------------------------------------------------------- step table

void FrmStepResponse::InizializzaTabellaSteps()
{
    // Leaves the table with its header row alone. Column 0 carries the row names, so the three
    // values sit in columns 1 to 3 and the arrays are read with c - 1.
    GridStore &g = *ucGrid1;
    g.setAutoAddNextRow(false);
    g.setRows(1);
    g.setCols(3);
    g.setRowFixedData(0);
    g.setSizable(false);
    const int32_t widths[] = {85, 97, 115};
    const QString captions[] = {QStringLiteral(" Target Point [%]"), QStringLiteral(" Ramp Time [sec]"),
                                QStringLiteral(" Wait Time [sec]")};
    for (int32_t c = 1; c <= 3; ++c) {
        g.setFldWidth(0, c, widths[c - 1]);
        g.setFldAlign(0, c, 0);
        g.setData(0, c, captions[c - 1]);
    }
}

// Run after each added, inserted or deleted row, because the row names depend on the position. Row
// 1 is the start position and has no ramp, hence the dashes; the rows after it are numbered from
// 1, so row 3 reads "Step 2".
void FrmStepResponse::FormattaTabellaSteps()
{
    GridStore &g = *ucGrid1;
    if (g.Rows() < 2)
        return;
    g.setData(1, 2, QStringLiteral("--"));
    g.setData(1, 0, QStringLiteral(" Start Pos. "));
    for (int32_t r = 1; r <= g.Rows(); ++r) {
        g.setFldAlign(r, 0, 0);
        for (int32_t c = 1; c <= 3; ++c) {
            g.setFldAlign(r, c, 1);
            g.setFldFormat(r, c, QStringLiteral("0.00"));
        }
        if (r >= 2)
            g.setData(r, 0, QStringLiteral(" Step ") + QString::number(r - 1));
    }
}

// Marks the cells that are out of range but blocks nothing; refusing a start or a save is left to
// LeggiStepsOK.
void FrmStepResponse::VerificaTabellaSteps()
{
    GridStore &g = *ucGrid1;
    if (g.Rows() < 1) {
        MsgBoxMessage(QStringLiteral("Test parameters not defined"), vbCritical, QString());
        return;
    }
    // Redrawing is held back while the cells are marked, then done once at the end.
    g.setAutoRedraw(false);
    auto value = [&g](int32_t r, int32_t c) -> float {
        // A text that is no number (or too large) is marked like a value out of range.
        const QString t = g.data(r, c);
        if (!IsNumeroPunto(t))
            return 0;
        try {
            return ValPuntoSingle(t);
        } catch (const VbError &) {
            // NaN fails both range comparisons below, so a number too large for a float ends up
            // marked.
            return std::nanf("");
        }
    };
    auto mark = [&g](int32_t r, int32_t c, bool bad, const QString &tip) {
        // A good cell gets fill 0 and an empty tooltip, which removes the mark of an earlier
        // check.
        g.setFldFillColor(r, c, bad ? double(kColoreErrore) : 0);
        g.setFldTooltip(r, c, bad ? tip : QString());
    };
    for (int32_t r = 1; r <= g.Rows(); ++r) {
        const float target = value(r, 1);
        // Written as "not inside the range" rather than "below or above", because only this form
        // is true for NaN.
        mark(r, 1, !(target >= 0 && target <= 100), QStringLiteral("Range between 0 and 100"));
        if (r >= 2) {
            // The longest ramp depends on the distance from the target of the row above: going
            // from 20 to 50 the limit is MaxStepRampa(30), and the direction does not matter.
            const double limit = MaxStepRampa(std::fabs(double(target) - double(value(r - 1, 1))));
            const float ramp = value(r, 2);
            mark(r, 2, !(ramp >= 0 && ramp <= limit),
                 QStringLiteral("Range between 0 and ") + Format(limit, QStringLiteral("0.00")));
        }
        const float wait = value(r, 3);
        mark(r, 3, !(wait >= 0 && wait <= 1000), QStringLiteral("Range between 0 and 1000"));
    }
    g.setAutoRedraw(true);
    g.Redraw();
}

// Turns the table into the run's data. NumSteps and gDurataTest change only when the reading
// succeeds; otherwise the user sees the reader's message and the caller must not go on. NumSteps
// also counts the start position row.
bool FrmStepResponse::LeggiStepsOK()
{
    const GridStore &g = *ucGrid1;
    const LetturaSteps r = LeggiSteps(g.Rows(), [&g](int32_t row, int32_t col) { return g.data(row, col); }, DatiSteps);
    if (!r.ok) {
        segnala(r.message, vbCritical);
        return false;
    }
    NumSteps = r.count;
    gDurataTest = r.duration;
    return true;
}

// The grid passes the cell, not pixels: x is the column and y the row. The menu opens for button 2
// on the row names, and only while the table is editable.
void FrmStepResponse::ucGrid1_MouseDown(int Button, int, float x, float y)
{
    if (!m_Editabile || Button != 2 || int(x) != 0)
        return;
    const int32_t r = int32_t(y);
    const int32_t rows = ucGrid1->Rows();
    MnuRAdd->setVisible(true);
    MnuRInsert->setVisible(true);
    MnuRDelete->setVisible(true);
    // popup returns at once and the menu actions run later, so the clicked row is kept in the grid
    // for them to read back.
    ucGrid1->setSelectedRow(r);
    // The table holds at most as many rows as the records.
    const bool full = rows >= kMaxStepRows;
    // Add is offered on the last row, or anywhere when the table has a single row. In a table of 4
    // rows with space left, row 4 gets all three entries and row 2 gets Insert and Delete.
    const bool add = !full && (r == rows || rows == 1);
    // More than two rows are required, so a deletion leaves at least the start position and one
    // step.
    const bool del = rows > 2 && r > 0;
    const bool ins = !full && r > 0;
    if (!add && !del && !ins)
        return;
    MnuRAdd->setVisible(add);
    MnuRInsert->setVisible(ins);
    MnuRDelete->setVisible(del);
    MnuFlex->popup(QCursor::pos());
}

void FrmStepResponse::MnuRAdd_Click()
{
    // The limit is checked again here, since DatiSteps has no record for a row beyond
    // kMaxStepRows.
    if (ucGrid1->Rows() >= kMaxStepRows)
        return;
    ucGrid1->AddRow();
    FormattaTabellaSteps();
}

void FrmStepResponse::MnuRInsert_Click()
{
    if (ucGrid1->Rows() >= kMaxStepRows)
        return;
    // A selected row that the grid refuses leaves the table as it was, without a message.
    try {
        ucGrid1->InsertRow(ucGrid1->SelectedRow());
    } catch (const VbError &) {
        return;
    }
    FormattaTabellaSteps();
}

void FrmStepResponse::MnuRDelete_Click()
{
    try {
        ucGrid1->DeleteRow(ucGrid1->SelectedRow());
    } catch (const VbError &) {
        return;
    }
    // The rows below the deleted one have moved up and need new step numbers; if row 1 went, the
    // next row becomes the start position and gets its name and dashes.
    FormattaTabellaSteps();
}

// ---------------------------------------------------------------- enabling

void FrmStepResponse::AbilitaModificaParametri(bool bAbilita, bool bCmdEdit)
{
    ucGrid1->setEditable(bAbilita);
    // ucGrid1_MouseDown looks at this flag, because the row menu is opened by this class and not
    // by the grid's own editing.
    m_Editabile = bAbilita;
    CmdNew->setEnabled(bAbilita);
    form<FrmGraf>().EnableInterface(bAbilita);
    // The Edit button is the way back from a locked table, so it shows only when the table is
    // locked and the caller allows leaving that state.
    CmdEdit->setVisible(!bAbilita && bCmdEdit);
    ucGrid1->setForeColor(bAbilita ? RGB(0, 0, 0) : RGB(100, 100, 100));
}

// Derives the controls from m_Status alone, so it can be called at any time after a status change.
// Stop shows only while running; a finished or loaded test is locked but offers Edit.
void FrmStepResponse::AggiornaInterfaccia()
{
    switch (m_Status) {
    case Notstarted:
        AbilitaModificaParametri(true, false);
        CmdReset->setVisible(false);
        break;
    case Running:
        AbilitaModificaParametri(false, false);
        CmdReset->setVisible(true);
        break;
    case Ended:
    case Loaded:
        AbilitaModificaParametri(false, true);
        CmdReset->setVisible(false);
        break;
    default: break;
    }
}

// Empties both curve sets, the analysis table and the header of the recorded test. It does not
// touch m_Status, which the callers set themselves, nor the step table, so the same steps can be
// run again.
void FrmStepResponse::DeleteResults()
{
    FrmGraf &g = form<FrmGraf>();
    g.Grafico.CurveSet(0)->Clear();
    g.Grafico.CurveSet(1)->Clear();
    g.Grafico.RefreshView();
    g.EnableInterface(true);
    PulisciAnalisi(false);
    InitInfoTest(*this);
    AggiungiEventoTest(QStringLiteral("Test Results Erased"));
}

void FrmStepResponse::PulisciAnalisi(bool bMsgTrCurve)
{
    // One row is the header, so this drops the results and keeps the titles.
    ucGrid2->setRows(1);
    TMsgTCurve->setVisible(bMsgTrCurve);
}

// ---------------------------------------------------------------- window

void FrmStepResponse::dispatch(int32_t evento) { GestisciEventoTest(*this, evento); }

// True only for a Yes given while the test is still in the status it had when the question opened.
// Timer events go on behind the box, so m_Status has to be read again afterwards.
bool FrmStepResponse::ConfermaCancellazione()
{
    const int32_t asked = m_Status;
    const bool yes = MsgBoxMessage(kConfermaCancellazione, vbYesNo, QString()) == vbYes;
    // The run may have ended while the question was open: the answer was
    // given to another state of the test.
    return yes && m_Status == asked;
}

void FrmStepResponse::ChiudiForm()
{
    // Before the window was first shown there is nothing to close, and the exit event would put
    // the device back in service for no reason.
    if (!m_Mostrata)
        return;
    dispatch(EvExit);
}

void FrmStepResponse::CaricaDatiTest(const QStringList &) {}

QStringList FrmStepResponse::ScriviDatiTest() { return {}; }

// Returns true only when the file was read and holds at least 101 points; with 100 the header is
// already shown but the status of the test does not become Loaded.
bool FrmStepResponse::CaricaTest()
{
    FrmGraf &g = form<FrmGraf>();
    if (!CaricaGrafico(g, 0, TestStepResponse))
        return false;
    MostraInfoTest(*this);
    if (g.Grafico.NumPunti() < 101)
        return false;
    EseguiAnalisi();
    return true;
}

void FrmStepResponse::SalvaTest()
{
    FrmGraf &g = form<FrmGraf>();
    // The notes are copied to the chart window first, because SalvaGrafico is given that window
    // and not this one.
    g.m_Description = TTestDescription->toPlainText();
    SalvaGrafico(g, TestStepResponse);
}

void FrmStepResponse::TempNew()
{
    // Only a finished run asks before the generator opens; other states go straight to it.
    if (m_Status == Ended && !ConfermaCancellazione())
        return;
    MostraGeneratore();
}

// The edit event comes first, so a finished or loaded test is given up only after the user agrees.
// If the answer is No, or a run is active, the status is not Notstarted and the generator stays
// closed.
void FrmStepResponse::CmdNew_Click()
{
    dispatch(EvEdit);
    if (m_Status == Notstarted)
        MostraGeneratore();
}

void FrmStepResponse::CmdGraph_Click() { MostraGraficoScelto(true); }

void FrmStepResponse::CmdLogTest_Click() { MostraLogTest(*this); }

void FrmStepResponse::CmdHelp_Click() { MostraLegenda(); }

void FrmStepResponse::CmdDebug_Click() { MostraDebug(); }

void FrmStepResponse::DisponiControlli()
{
    // The layouts place the controls; the row header keeps its width.
    ucGrid1->Redraw();
}

void FrmStepResponse::showEvent(QShowEvent *e)
{
    TestWindow::showEvent(e);
    // A window that was minimized is restored when shown again, so that it does not come back as
    // an icon.
    if (isMinimized())
        showNormal();
    // From here on ChiudiForm reacts to close requests.
    m_Mostrata = true;
    DisponiControlli();
}

void FrmStepResponse::resizeEvent(QResizeEvent *e)
{
    TestWindow::resizeEvent(e);
    DisponiControlli();
}

void FrmStepResponse::closeEvent(QCloseEvent *e)
{
    // The close box asks the test: the exit event decides whether the
    // window hides.
    e->ignore();
    ChiudiForm();
}

// ---------------------------------------------------------------- status handlers

void FrmStepResponse::EvOnStatusNotstarted(int32_t &evento)
{
    switch (evento) {
    case EvStart:
        // Looks at the test type shared by all test windows, so a run started from another window
        // also blocks this one; the message names that test.
        if (TestInCorso())
            segnala(NomeTipoTest(gTipoTestInCorso) + QStringLiteral(" Test already running"), vbExclamation);
        else
            AvviaDaUtente();
        break;
    case EvLoad:
        if (TestInCorso())
            segnala(NomeTipoTest(gTipoTestInCorso) + QStringLiteral(" Test running"), vbExclamation);
        else if (CaricaTest())
            m_Status = Loaded;
        break;
    case EvSave:
        // The table is read first, so steps that cannot be read are reported instead of saved.
        if (LeggiStepsOK())
            SalvaTest();
        break;
    case EvExit:
        // The device goes back in service before the window is hidden.
        ImpostaInServizio();
        hide();
        break;
    case EvReport: MsgBoxMessage(QStringLiteral("Nothing to report"), vbCritical, QString()); break;
    default: break;
    }
}

void FrmStepResponse::EvOnStatusRunning(int32_t &evento)
{
    switch (evento) {
    case EvStart:
        segnala(NomeTipoTest(gTipoTestInCorso) + QStringLiteral(" Test already running"), vbExclamation);
        break;
    case EvStop: InterrompiTest(); break;
    case EvSequenceEnd:
        // FermaTest leaves m_Status alone, so each of its callers sets the final status: Ended
        // here, Notstarted when a run is aborted.
        FermaTest();
        AggiungiEventoTest(QStringLiteral("Step Response Test OK"));
        m_Status = Ended;
        break;
    case EvLoad:
    case EvSave:
    case EvReport:
    case EvEdit: MsgBoxMessage(kFunzioneDisabilitata, vbExclamation, QString()); break;
    case EvExit: {
        // Any answer but No counts as Yes.
        const bool stop =
            MsgBoxMessage(QStringLiteral("Stop Step Response Test ?"), vbYesNo, QString()) != vbNo;
        // A run that ended or was aborted while the question was open
        // keeps the state it reached.
        if (!stop || m_Status != Running)
            break;
        FermaTest();
        AbilitaModificaParametri(true, false);
        AggiungiEventoTest(QStringLiteral("Step Response Aborted"));
        // The status must change before the event is sent again: under Running it would only
        // repeat the question, under Notstarted it hides the window.
        m_Status = Notstarted;
        dispatch(evento);
        break;
    }
    default: break;
    }
}

void FrmStepResponse::EvOnStatusEnded(int32_t &evento)
{
    switch (evento) {
    // Both give up the results after a confirmation, go back to Notstarted and send the same event
    // again, so the start or load itself is written only in EvOnStatusNotstarted.
    case EvStart:
    case EvLoad:
        if (ConfermaCancellazione()) {
            DeleteResults();
            m_Status = Notstarted;
            dispatch(evento);
        }
        break;
    case EvSave: SalvaTest(); break;
    case EvExit:
    // EvOnStatusNotstarted has no case for the edit event, so sending it again does nothing more:
    // the reset status is all that editing needs. The exit event does act there and closes the
    // window.
    case EvEdit:
        if (ConfermaCancellazione()) {
            m_Status = Notstarted;
            DeleteResults();
            dispatch(evento);
        }
        break;
    case EvReport: GeneraReport(); break;
    default: break;
    }
}

void FrmStepResponse::EvOnStatusLoaded(int32_t &evento)
{
    switch (evento) {
    case EvStart:
        if (ConfermaCancellazione()) {
            DeleteResults();
            m_Status = Notstarted;
            dispatch(evento);
        }
        break;
    // Replaces the loaded test without a question; the status stays Loaded whatever the result.
    case EvLoad: CaricaTest(); break;
    case EvSave: SalvaTest(); break;
    case EvExit:
        // No question here, unlike in EvOnStatusEnded: this data was read from a file, not just
        // measured.
        DeleteResults();
        m_Status = Notstarted;
        dispatch(evento);
        break;
    case EvReport: GeneraReport(); break;
    case EvEdit:
        if (ConfermaCancellazione()) {
            m_Status = Notstarted;
            DeleteResults();
            dispatch(evento);
        }
        break;
    default: break;
    }
}

// ---------------------------------------------------------------- the run

void FrmStepResponse::AvviaDaUtente()
{
    // The controls are locked before the checks, because those open message boxes and talk to the
    // device while the user could still edit the table.
    CmdReset->setVisible(true);
    AbilitaModificaParametri(false, false);
    // Each check runs only if the one before it passed. LeggiStepsOK must come before the lines
    // below, which use DatiSteps, NumSteps and the duration it fills in.
    bool ok = ImpostaManuale() && VerificaLinearita() && LeggiStepsOK();
    if (ok) {
        // What the step command cannot carry is refused before the run.
        const QString bad = VerificaStepsInviabili(DatiSteps, NumSteps);
        if (!bad.isEmpty()) {
            segnala(bad, vbCritical);
            ok = false;
        }
    }
    // AvviaTest is last, so a run refused for its length has not moved the valve yet.
    ok = ok && ConfermaDurataTest() && AvviaTest();
    if (!ok) {
        AbilitaModificaParametri(true, false);
        CmdReset->setVisible(false);
        return;
    }
    // Set only after the start position was sent; until then a stop or exit event is still handled
    // as Notstarted.
    m_Status = Running;
    gTipoTestInCorso = TestStepResponse;
    LbCycleCounter->setText(QStringLiteral("1"));
    LbCycleCounter->setVisible(CkCiclic->isChecked());
}

// Parameter 26 counts as linear with the values 0 and 15; any other value makes VerificaLinearita
// ask.
bool FrmStepResponse::CurvaLineare()
{
    const int16_t v = GetCmbCfgParamValue(26);
    return v == 0 || v == 15;
}

// True means the run may start: either the curve is linear, or the user accepts a run without
// analysis.
bool FrmStepResponse::VerificaLinearita()
{
    if (CurvaLineare())
        return true;
    return MsgBoxMessage(QStringLiteral("Transfer Function not linear. Analysis will") + gCrLf +
                             QStringLiteral(" not be done. Continue?"),
                         vbYesNo, QString()) == vbYes;
}

bool FrmStepResponse::AvviaTest()
{
    // With the sequencer already active only the time and position references are renewed: no
    // command is sent and the phase stays. RiavviaCiclo therefore sets Idle before it calls this.
    if (m_Stato != Idle) {
        m_TimeStamp = GetTickCount();
        gUltimaPosTest = gActPosition;
        return true;
    }
    ListEvents->clear();
    AggiungiEventoTest(QStringLiteral("Step Response Test Started"));
    AggiungiEventoTest(QStringLiteral("Test Duration: ") + Format(gDurataTest, QStringLiteral("0")) +
                       QStringLiteral("sec"));
    CalcolaPosizioneIniziale();
    m_StepCorrente = 0;
    if (!InviaPosizioneIniziale()) {
        MsgBoxMessage(QStringLiteral("Test Not Started"), vbCritical, QString());
        AggiungiEventoTest(QStringLiteral("Test Aborted"));
        return false;
    }
    AggiungiEventoTest(QStringLiteral("Moving to Start Position"));
    m_TimeStamp = GetTickCount();
    m_Stato = ToStart;
    // The timer stops itself whenever the sequencer is idle, so every start has to switch it on
    // again.
    Timer1->start();
    gTipoTestInCorso = TestStepResponse;
    if (formLoaded<frmMain>())
        SetStatoInterfaccia(GetCmbCfgParamValue(18), gPasswordLevel);
    // Both references are taken as late as possible, so the time spent on commands and on the
    // interface does not count towards the 10 seconds allowed for the first movement.
    m_TimeStamp = GetTickCount();
    gUltimaPosTest = gActPosition;
    return true;
}

bool FrmStepResponse::CalcolaPosizioneIniziale()
{
    // Without a main window the limits keep their default values, and the expected position
    // follows from the target alone.
    LimitiPosizione limits;
    if (formLoaded<frmMain>()) {
        frmMain &m = form<frmMain>();
        limits.lowerText = m.TCfg_Param(77)->text();
        limits.upperText = m.TCfg_Param(78)->text();
        limits.lowerMode = m.CmbCfg_Param(79)->currentIndex();
        limits.upperMode = m.CmbCfg_Param(80)->currentIndex();
    }
    // This is the position the valve is expected to reach, used for the arrival check in
    // SequenzaStep. The command sent to the device carries the plain target instead.
    m_PosIniziale = ::PosizioneIniziale(DatiSteps[0].Target, limits);
    AggiungiEventoTest(QStringLiteral("Input Start:") + Format(m_PosIniziale, QStringLiteral("0.00")));
    return true;
}

bool FrmStepResponse::InviaPosizioneIniziale()
{
    // The first step measures its travel from here; CostruisciFrameStep moves the value on after
    // each step it sends.
    m_TargetPrecedente = DatiSteps[0].Target;
    // The set-point is a whole number of hundredths of a percent.
    const int32_t sp = CLng(double(DatiSteps[0].Target) * 100);
    const bool ok = SendCommand(130, 129, QString::number(sp), 5);
    DebugLabel1(QStringLiteral("0"));
    return ok;
}

void FrmStepResponse::Timer1_Timer()
{
    // A tick that comes while the previous one still works (a message box
    // or an exchange runs pending events) is dropped.
    if (m_InTick)
        return;
    m_InTick = true;
    try {
        SequenzaStep();
    } catch (...) {
        ErroreInSub(QStringLiteral("SequenzaStep"));
    }
    m_InTick = false;
    DebugProcState(m_Stato);
}

// One call does at most one move through the phases ToStart, Settling, GraphStarted and Stepping.
// Each phase measures its wait from m_TimeStamp, so a change of phase must renew it.
void FrmStepResponse::SequenzaStep()
{
    switch (m_Stato) {
    case Idle: Timer1->stop(); break;
    case ToStart:
        if (formLoaded<frmMain>())
            form<frmMain>().RefreshStdVariabili();
        // Within 1 % counts as arrived. The run is given up only if 10 seconds have passed and the
        // valve is still within 1 % of where it began: from 20 towards 50, a valve at 20.4 is
        // aborted, while one at 35 is still waited for.
        if (std::fabs(gActPosition - m_PosIniziale) < 1.0f) {
            m_Stato = Settling;
            m_TimeStamp = GetTickCount();
            AggiungiEventoTest(QStringLiteral("Actuator Arrived in Start Position"));
            AggiungiEventoTest(QStringLiteral("Waiting"));
        } else if (ElapsedMs(m_TimeStamp) > 10000 && std::fabs(gActPosition - gUltimaPosTest) < 1.0f) {
            // Idle first: no later tick repeats the message while it is shown.
            m_Stato = Idle;
            MsgBoxMessage(QStringLiteral("Actuator Unable to go to start position: Test Aborted"), vbCritical,
                          QString());
            // The run may have been stopped while the box was open, and then there is nothing left
            // to stop.
            if (m_Status == Running)
                dispatch(EvStop);
        }
        break;
    case Settling:
        // The wait time of the first table row, in seconds, lets the valve settle before the
        // recording begins.
        if (ElapsedMs(m_TimeStamp) > 1000 * double(DatiSteps[0].StepTime)) {
            FrmGraf &g = form<FrmGraf>();
            g.CmdNormalView_Click();
            // The time axis is set to the planned duration in milliseconds before the first point
            // arrives.
            g.Grafico.ZoomAll(double(gDurataTest) * 1000);
            form<FrmGrafMng>().StartGrafico(false);
            m_Stato = GraphStarted;
            m_TimeStamp = GetTickCount();
            MostraInfoTest(*this);
        }
        break;
    case GraphStarted:
        // Two seconds are recorded at the start position before the first step, so the curve
        // begins with a still valve.
        if (ElapsedMs(m_TimeStamp) > 2000) {
            if (NumSteps < 2) {
                // Only the start point: nothing to send.
                FineSequenza();
                break;
            }
            m_StepCorrente = 1;
            // If the command is not accepted the phase stays the same, so the next tick tries step
            // 1 again.
            if (CostruisciFrameStep(m_StepCorrente)) {
                AggiungiEventoTest(QStringLiteral("Moving to step ") + QString::number(1));
                form<FrmGrafMng>().ContinuaGrafico();
                m_TimeStamp = GetTickCount();
                m_Stato = Stepping;
            }
        }
        break;
    case Stepping:
        // Waits out the time of the step under way before sending the next. With NumSteps 3, steps
        // 1 and 2 are sent; the index then reaches 3 and the sequence ends.
        if (ElapsedMs(m_TimeStamp) > 1000 * double(DatiSteps[size_t(m_StepCorrente)].StepTime)) {
            m_TimeStamp = GetTickCount();
            ++m_StepCorrente;
            if (m_StepCorrente < NumSteps) {
                if (CostruisciFrameStep(m_StepCorrente)) {
                    AggiungiEventoTest(QStringLiteral("Moving to step ") + QString::number(m_StepCorrente));
                    form<FrmGrafMng>().ContinuaGrafico();
                    m_TimeStamp = GetTickCount();
                }
            } else {
                FineSequenza();
            }
        }
        break;
    }
}

void FrmStepResponse::FineSequenza()
{
    // Read at the end of each cycle, so clearing the box during a run makes the current cycle the
    // last one.
    if (CkCiclic->isChecked()) {
        RiavviaCiclo();
        return;
    }
    // Idle comes before the recording is stopped and the end event is sent, so that no tick in
    // between takes up the sequence again.
    m_Stato = Idle;
    form<FrmGrafMng>().StopGrafico();
    AggiungiEventoTest(QStringLiteral("Graph Stopped"));
    Timer1->stop();
    EseguiAnalisi();
    DebugLabel1(QStringLiteral("fine"));
    dispatch(EvSequenceEnd);
}

bool FrmStepResponse::CostruisciFrameStep(int16_t &step)
{
    // Keeps the index inside DatiSteps, whose records go up to kMaxStepRows.
    if (step < 0 || step >= kMaxStepRows)
        return false;
    const DatiStep &s = DatiSteps[size_t(step)];
    // The command is worked out from the target, the previous target and the ramp time. A ramp
    // that is too long is cut and noted in the test log, and the run goes on.
    const StepCommandValues v = CalcolaComandoStep(s.Target, m_TargetPrecedente, s.RampTime);
    if (v.rampCapped)
        AggiungiEventoTest(QStringLiteral("Warning: Step Time set to max"));
    const auto payload = PayloadComandoStep(v);
    if (!InviaComandoTest(kTestCodeStep, payload))
        return false;
    // Moved on only after the command was accepted, so a repeated attempt starts from the same
    // previous target.
    m_TargetPrecedente = s.Target;
    DebugLabel1(QString::number(step));
    return true;
}

// The common end of a run: it frees the shared test type for other tests, stops the sequencer and
// the recording and refreshes the header. The final status and the locking are left to the caller.
void FrmStepResponse::FermaTest()
{
    gTipoTestInCorso = 0;
    m_Stato = Idle;
    form<FrmGrafMng>().StopGrafico();
    MostraInfoTest(*this);
}

void FrmStepResponse::InterrompiTest()
{
    FermaTest();
    AbilitaModificaParametri(true, false);
    AggiungiEventoTest(QStringLiteral("Step Response Aborted"));
    m_Status = Notstarted;
    m_Stato = Idle;
}

void FrmStepResponse::RiavviaCiclo()
{
    form<FrmGrafMng>().StopGrafico();
    AggiungiEventoTest(QStringLiteral("Graph Stopped"));
    // The next cycle starts on an empty chart, so only the curves of the last cycle remain at the
    // end.
    DeleteResults();
    m_Stato = Idle;
    if (!AvviaTest()) {
        // The start point could not be written: the run ends as aborted,
        // never left running with the sequencer idle.
        InterrompiTest();
        // A restart comes from the timer and not from a user event, so the controls are brought in
        // line with the new status here.
        AggiornaInterfaccia();
        return;
    }
    // The count lives in the label text alone: "1" becomes "2". AvviaDaUtente sets it back to "1"
    // for a new run.
    LbCycleCounter->setText(QString::number(int64_t(Val(LbCycleCounter->text())) + 1));
}

// ---------------------------------------------------------------- analysis, report, debug panel
// The analysis (EseguiAnalisi), the report flow and its document
// (GeneraReport, SaveTestReport), the analysis definitions window
// (MostraLegenda) and the debug panel (MostraDebug and its two labels) are
// filled here by their modules; until then they do nothing.

void FrmStepResponse::EseguiAnalisi() {}

void FrmStepResponse::GeneraReport() {}

bool FrmStepResponse::SaveTestReport(const QString &) { return false; }

void FrmStepResponse::MostraLegenda() {}

void FrmStepResponse::MostraDebug() {}

void FrmStepResponse::DebugLabel1(const QString &) {}

void FrmStepResponse::DebugProcState(int32_t) {}

// ---------------------------------------------------------------- step generator
// "New Test Configuration" shows the step generator modally over this
// window.

void FrmStepResponse::MostraGeneratore() {}
