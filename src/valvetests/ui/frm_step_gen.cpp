/*
 * Asks for the parameters of an evenly spaced step sequence, turns them into rows of a step grid,
 * and moves both to and from a file section. Each field is paired with a clsPar binding that holds
 * its checked value, and the ramp limit is recalculated from the bound step count, start and end
 * points. On "Generate" the fields are read into the bindings first, then the hook runs;
 * StepGenerate takes its numbers from the bindings and not from the field texts. Saving works the
 * other way: stepSectionOf takes the texts as shown, and applyStepSection puts them back.
 */
#include "valvetests/ui/frm_step_gen.h"

#include "common/msg_box_mng.h"
#include "common/ui/named_widget.h"
#include "common/ui/res_icons.h"
#include "common/ui/vb_color.h"
#include "common/vb.h"
#include "params/text_helpers.h"
#include "valvetests/step_gen.h"
#include "valvetests/step_records.h"
#include "valvetests/ui/cls_par.h"
#include "valvetests/ui/uc_grid.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPalette>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// A handler of the dialog: an error is reported, never passed to Qt.
template <class F> auto handler(const char *name, F body)
{
    // Both captures are copies, since the returned function outlives this call. For name only the
    // pointer is copied, so callers must pass a string literal or something that lives as long.
    return [name, body] {
        try {
            body();
        } catch (...) {
            ErroreInSub(QStringLiteral("FrmStepGen.") + QString::fromLatin1(name));
        }
    };
}

const QString kFormat2 = QStringLiteral("0.00");

QString text2(float v) { return Format(double(v), kFormat2); }

} // namespace

FrmStepGen::FrmStepGen(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmStepGen"));
    setWindowTitle(QStringLiteral("Automatic Step Generation"));
    setWindowIcon(LoadResIcon(QStringLiteral("StdForm")));

    // The bindings come first: children are destroyed in the order they
    // were made, so no binding watches a field that is being destroyed.
    m_pStartPos = new clsPar(this);
    m_pStepNr = new clsPar(this);
    m_pEndPos = new clsPar(this);
    m_pRampTime = new clsPar(this);
    m_pCollTime = new clsPar(this);

    auto *fields = new QGridLayout;
    int row = 0;
    // The label and box are references to the member pointers, so each call fills in the members.
    // The shared row counter makes the order of the calls the order on screen: after the five
    // fields it stands at 5, the row the check box takes.
    auto field = [&](QLabel *&label, QLineEdit *&box, const char *labelName, const char *boxName, const char *caption) {
        label = namedWidget<QLabel>(this, QString::fromLatin1(labelName), QString::fromLatin1(caption));
        box = namedWidget<QLineEdit>(this, QString::fromLatin1(boxName));
        box->setAlignment(Qt::AlignRight);
        label->setBuddy(box);
        fields->addWidget(label, row, 0);
        fields->addWidget(box, row, 1);
        ++row;
    };
    field(LbStartPos, TStartPos, "LbStartPos", "TStartPos", "Start Point");
    field(LbNSteps, TNSteps, "LbNSteps", "TNSteps", "Number of Steps");
    field(LbEndPos, TEndPos, "LbEndPos", "TEndPos", "End Point");
    field(LbTRamp, TTRamp, "LbTRamp", "TTRamp", "Step Ramp Time [sec]");
    field(LbCollTime, TCollTime, "LbCollTime", "TCollTime", "Wait Time [sec]");
    CkAndeRit = namedWidget<QCheckBox>(this, QStringLiteral("CkAndeRit"), QStringLiteral("Up and Down"));
    fields->addWidget(CkAndeRit, row, 1);

    CmdStepGenerate = namedWidget<QPushButton>(this, QStringLiteral("CmdStepGenerate"), QStringLiteral("Generate"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a field would
    // then press "Generate".
    CmdStepGenerate->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmdStepGenerate);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(m_pRampTime, &clsPar::Changed, this, handler("m_pRampTime_Changed", [this] { VerificaRampa(); }));
    connect(m_pStepNr, &clsPar::Changed, this, handler("m_pStepNr_Changed", [this] { VerificaRampa(); }));
    connect(m_pRampTime, &clsPar::ReqToEdit, this,
            handler("m_pRampTime_ReqToEdit", [this] { m_pRampTime_ReqToEdit(); }));
    connect(CmdStepGenerate, &QPushButton::clicked, this,
            handler("CmdStepGenerate_Click", [this] { CmdStepGenerate_Click(); }));

    // Comes last because the set-up takes the box pointers by value, so the fields must exist by
    // now.
    InizializzaCampi();
}

void FrmStepGen::InizializzaCampi()
{
    struct Setup {
        clsPar *par;
        QLineEdit *box;
        const char *name;
        double inf, sup, value;
        const char *format;
    };
    // The ramp's upper limit of 100 is only a starting value: m_pRampTime_ReqToEdit and LeggiCampi
    // replace it with the calculated limit.
    const Setup setups[] = {
        {m_pStartPos, TStartPos, "Start Point", 0, 100, 0, "0.00"},
        {m_pStepNr, TNSteps, "Number Of Steps", 1, 100, 10, "0"},
        {m_pEndPos, TEndPos, "End Point", 0, 100, 100, "0.00"},
        {m_pRampTime, TTRamp, "Step Ramp Time [sec]", 0, 100, 0, "0.00"},
        {m_pCollTime, TCollTime, "Wait Time [sec]", 0, 100, 5, "0.00"},
    };
    for (const Setup &s : setups) {
        s.par->SetTextBox(s.box);
        s.par->setLimInf(s.inf);
        s.par->setLimSup(s.sup);
        s.par->setVarFormat(QString::fromLatin1(s.format));
        s.par->setVarName(QString::fromLatin1(s.name));
        s.par->setFattConv(1);
        s.par->setPhValue(s.value);
    }
    CkAndeRit->setChecked(false);
    ScriviCampi();
    // A dialog started again after a red ramp shows the initial state.
    VerificaRampa();
}

void FrmStepGen::ScriviCampi()
{
    for (clsPar *p : {m_pStartPos, m_pStepNr, m_pEndPos, m_pRampTime, m_pCollTime})
        p->WriteVal();
}

double FrmStepGen::MaxRampaGeneratore() const
{
    // The leading :: is needed, because inside the class the plain name finds this method and not
    // the free function.
    return ::MaxRampaGeneratore(m_pStepNr->PhValue(), m_pStartPos->PhValue(), m_pEndPos->PhValue());
}

// Judges the bound ramp, not the text in the box. A ramp equal to the limit is still accepted.
void FrmStepGen::VerificaRampa()
{
    const bool ok = m_pRampTime->PhValue() <= MaxRampaGeneratore();
    QPalette pal = TTRamp->palette();
    pal.setColor(QPalette::Base, vbColor(ok ? RGB(255, 255, 255) : RGB(255, 80, 80)));
    TTRamp->setPalette(pal);
    CmdStepGenerate->setEnabled(ok);
}

void FrmStepGen::m_pRampTime_ReqToEdit() { m_pRampTime->setLimSup(MaxRampaGeneratore()); }

bool FrmStepGen::LeggiCampi()
{
    // Each field checked as its editor checks it; the ramp against the
    // largest the other three allow.
    for (clsPar *p : {m_pStartPos, m_pStepNr, m_pEndPos})
        if (!p->ReadVal())
            return false;
    // The limit depends on the three values just read, so it must be set after them and before the
    // ramp is read. Reading stops at the first field that fails, and the later ones keep their old
    // values.
    m_pRampTime->setLimSup(MaxRampaGeneratore());
    return m_pRampTime->ReadVal() && m_pCollTime->ReadVal();
}

void FrmStepGen::CmdStepGenerate_Click()
{
    // What the fields show is what the table is made from: a typed value
    // counts as one entered through the editor, and a field that is wrong
    // stops the generation with its message.
    if (!LeggiCampi())
        return;
    // Without a hook the result counts as Declined, so the dialog closes and nothing is built.
    // Closing through accept() bypasses reject(), which would reset the fields.
    const StepGenResult r = StepGenerateHook ? StepGenerateHook() : StepGenResult::Declined;
    if (r != StepGenResult::Refused)
        accept();
}

void FrmStepGen::reject()
{
    // Closed from its close box: the next opening starts from the initial
    // values, as a dialog loaded again.
    InizializzaCampi();
    QDialog::reject();
}

void FrmStepGen::CaricaCampi(const StepSection &s)
{
    // The text is shown even when it cannot become the bound value. A step count of "150" appears
    // in the box, but the limit of 100 keeps the earlier bound value until the field is read
    // again.
    auto put = [](bool has, const QString &text, QLineEdit *box, clsPar *par) {
        if (!has)
            return;
        box->setText(text);
        if (IsNumeroPunto(text)) {
            const std::optional<double> v = tryValWithDot(text);
            if (v && par->limInf() <= *v && *v <= par->limSup())
                par->setPhValue(*v);
        }
    };
    put(s.hasNSteps, s.nSteps, TNSteps, m_pStepNr);
    // vLim carries the ramp time text, as stepSectionOf fills it from TTRamp. The start and end
    // points are not in the section and stay as they are.
    put(s.hasVLim, s.vLim, TTRamp, m_pRampTime);
    put(s.hasCTime, s.cTime, TCollTime, m_pCollTime);
    if (s.hasGoBack)
        CkAndeRit->setChecked(s.goBack);
    VerificaRampa();
}

StepGenResult StepGenerate(const FrmStepGen &gen, ucGrid &grid, const StepTableSetup &setup, StepGenValues *values)
{
    StepGenValues v;
    v.N = CInt(gen.m_pStepNr->PhValue());
    v.ramp = CSng(gen.m_pRampTime->PhValue());
    v.wait = CSng(gen.m_pCollTime->PhValue());
    v.start = CSng(gen.m_pStartPos->PhValue());
    v.end = CSng(gen.m_pEndPos->PhValue());
    v.upDown = gen.CkAndeRit->isChecked();
    v.rows = StepGenRows(v.N, v.upDown);
    // Copied before the checks, so the caller gets the values on a refusal or a "No" too.
    if (values)
        *values = v;
    // Tested before the question below, so the user is not asked to overwrite a table for one that
    // would be refused.
    if (v.rows > kMaxStepRows) {
        MsgBoxMessage(QStringLiteral("Too many steps (at most 100)"), vbCritical, QString());
        return StepGenResult::Refused;
    }
    if (grid.Rows() > 1 &&
        MsgBoxMessage(QStringLiteral("Overwrite Previous Test Configuration?"), vbYesNo, QString()) != vbYes)
        return StepGenResult::Declined;

    // Both early returns lie above this line, so neither leaves the grid with drawing switched
    // off.
    grid.setAutoRedraw(false);
    if (setup.InizializzaTabellaSteps)
        setup.InizializzaTabellaSteps();
    if (v.N >= 1) {
        const std::vector<float> targets = StepGenTargets(v.N, v.start, v.end, v.upDown);
        const QString ramp = text2(v.ramp);
        const QString wait = text2(v.wait);
        for (size_t i = 0; i < targets.size(); ++i) {
            const int32_t r = int32_t(i) + 1;
            // The set-up has left one empty data row, which takes the first target; only later
            // targets need a new row. Row 0 holds the headers, hence index 0 goes to row 1.
            if (i > 0)
                grid.AddRow();
            grid.setData(r, 1, text2(targets[i]));
            grid.setData(r, 2, ramp);
            grid.setData(r, 3, wait);
            for (int32_t c = 1; c <= 3; ++c)
                grid.setFldAlign(r, c, 1);
        }
        // Must follow the loop: the step window's formatting replaces the ramp of row 1, the start
        // position, with "--", which the loop would overwrite.
        if (setup.FormattaTabellaSteps)
            setup.FormattaTabellaSteps();
    }
    grid.setAutoRedraw(true);
    grid.Redraw();
    return StepGenResult::Generated;
}

StepSection stepSectionOf(const FrmStepGen &gen, const ucGrid &grid, int32_t stepCount)
{
    StepSection s;
    s.nSteps = gen.TNSteps->text();
    s.vLim = gen.TTRamp->text();
    s.cTime = gen.TCollTime->text();
    s.goBack = gen.CkAndeRit->isChecked();
    // The smallest of the three counts wins: with a stepCount of 11 and a grid of 6 rows, 6 are
    // saved. A stepCount of 0 saves none.
    const int32_t n = std::min({stepCount, grid.Rows(), kMaxStepRows});
    for (int32_t r = 1; r <= n; ++r)
        s.rows.push_back({grid.data(r, 1), grid.data(r, 2), grid.data(r, 3), true});
    return s;
}

void applyStepSection(const StepSection &s, FrmStepGen &gen, ucGrid &grid)
{
    gen.CaricaCampi(s);
    for (size_t i = 0; i < s.rows.size() && i < size_t(kMaxStepRows); ++i) {
        const StepSectionRow &row = s.rows[i];
        // A skipped row still keeps its place. If the second of three rows was not read, the third
        // goes to grid row 3, and the loop below adds rows 2 and 3, leaving row 2 without data
        // from the section.
        if (!row.read)
            continue;
        const int32_t r = int32_t(i) + 1;
        while (grid.Rows() < r)
            grid.AddRow();
        const QString *texts[] = {&row.target, &row.ramp, &row.wait};
        for (int32_t c = 1; c <= 3; ++c) {
            grid.setFldAlign(r, c, 1);
            grid.setFldFormat(r, c, kFormat2);
            grid.setData(r, c, *texts[c - 1]);
        }
    }
}
