#include "mainwin/ui/frm_main.h"

#include <QStyle>
#include <QVBoxLayout>

frmMain::frmMain(QWidget *parent) : QMainWindow(parent)
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    TFailPosition = new QLineEdit(central);
    TFailPosition->setObjectName(QStringLiteral("TFailPosition"));
    T4mAPosition = new QLineEdit(central);
    T4mAPosition->setObjectName(QStringLiteral("T4mAPosition"));
    CmdDiag = new QPushButton(central);
    CmdDiag->setObjectName(QStringLiteral("CmdDiag"));
    for (int i = 0; i < 2; ++i) {
        auto *img = new QLabel(central);
        img->setObjectName(QStringLiteral("ImgCmdDiag_%1").arg(i));
        img->setPixmap(style()->standardPixmap(i == 0 ? QStyle::SP_FileDialogInfoView : QStyle::SP_MessageBoxWarning));
        img->hide();
        ImgCmdDiag.add(i, img);
    }
    CmdDiag->setIcon(QIcon(ImgCmdDiag(0)->pixmap()));
    layout->addWidget(TFailPosition);
    layout->addWidget(T4mAPosition);
    layout->addWidget(CmdDiag);
    setCentralWidget(central);
}
