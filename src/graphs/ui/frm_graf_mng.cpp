#include "graphs/ui/frm_graf_mng.h"

#include "common/ui/forms.h"
#include "common/ui/named_widget.h"
#include "common/vb.h"
#include "link/hart_frame_rec.h"
#include "link/ui/frm_debug_frame.h"

#include <QGridLayout>
#include <QLabel>

FrmGrafMng::FrmGrafMng(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("GraphMng"));
    auto *layout = new QGridLayout(this);
    const struct {
        QLineEdit **field;
        const char *name;
    } counters[] = {{&TCRCOk, "TCRCOk"}, {&TCrcErr, "TCrcErr"}, {&Terr, "Terr"}};
    int row = 0;
    for (const auto &c : counters) {
        *c.field = namedWidget<QLineEdit>(this, QString::fromLatin1(c.name), QStringLiteral("0"));
        (*c.field)->setReadOnly(true);
        layout->addWidget(new QLabel(QString::fromLatin1(c.name), this), row, 0);
        layout->addWidget(*c.field, row, 1);
        ++row;
    }
    CmdDbgFrame = namedWidget<QPushButton>(this, QStringLiteral("CmdDbgFrame"), QStringLiteral("Debug"));
    layout->addWidget(CmdDbgFrame, row, 0, 1, 2);
    connect(CmdDbgFrame, &QPushButton::clicked, this, [] { form<FrmDebugFrame>().showAtScreenCorner(); });
    installGrafMngCounters();
}

namespace {
void addOne(QLineEdit *FrmGrafMng::*field)
{
    QLineEdit *t = form<FrmGrafMng>().*field;
    t->setText(QString::number(int64_t(Val(t->text())) + 1));
}
} // namespace

void installGrafMngCounters()
{
    FrameRxHooks &c = frameRxHooks();
    c.takeSimulateCrcFail = [] {
        bool &flag = form<FrmGrafMng>().m_bSimulateCrcFail;
        const bool was = flag;
        flag = false;
        return was;
    };
    c.countCrcOk = [] { addOne(&FrmGrafMng::TCRCOk); };
    c.countCrcErr = [] { addOne(&FrmGrafMng::TCrcErr); };
    c.countErr = [] { addOne(&FrmGrafMng::Terr); };
}
