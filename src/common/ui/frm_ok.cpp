#include "common/ui/frm_ok.h"

#include "common/ui/named_widget.h"
#include "common/ui/res_icons.h"
#include "common/ui/window_place.h"
#include "common/vb.h"

#include <QVBoxLayout>

frmOK::frmOK(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOK"));
    markAsBox(*this);
    setWindowTitle(QString());
    setWindowIcon(LoadResIcon(QStringLiteral("StdForm")));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    LblStato = named(new QLabel(this), QStringLiteral("LblStato"));
    LblStato->setAlignment(Qt::AlignCenter);
    LblStato->setMinimumWidth(twipsToPixels(4800));
    CmdOK = named(new QPushButton(QStringLiteral("OK"), this), QStringLiteral("CmdOK"));
    connect(CmdOK, &QPushButton::clicked, this, [this] { CmdOK_Click(); });
    auto *all = new QVBoxLayout(this);
    all->addSpacing(twipsToPixels(600) - 10);
    all->addWidget(LblStato);
    all->addStretch(1);
    all->addWidget(CmdOK, 0, Qt::AlignHCenter);
}

void frmOK::CmdOK_Click() { hide(); }

void frmOK::ShowOver(const QWidget &progressWindow, const QString &result)
{
    // A box the size of its text, where the progress window was (centred
    // on it), whole on the screen.
    LblStato->setText(result);
    // A result with its details over several lines reads from the left.
    LblStato->setAlignment(result.contains(QLatin1Char('\n')) ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    resize(sizeHint());
    const QMargins m = windowFrameMargins(*this);
    const QPoint clientTopLeft = progressWindow.geometry().center() - QPoint(width() / 2, height() / 2);
    placeWindow(*this, clientTopLeft - QPoint(m.left(), m.top()));
    show();
    raise();
}
