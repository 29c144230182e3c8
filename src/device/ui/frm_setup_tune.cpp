#include "device/ui/frm_setup_tune.h"

#include "common/ui/named_widget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

FrmSetupTune::FrmSetupTune(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Set-up Wizard"));
    auto *layout = new QVBoxLayout(this);
    group_ = new QButtonGroup(this);
    const QString options[3] = {QStringLiteral("Control parameters and stroke"), QStringLiteral("Only stroke"),
                                QStringLiteral("Only control parameters")};
    for (int i = 0; i < 3; ++i) {
        auto *opt = namedElement(OptSetupTune, this, QStringLiteral("OptSetupTune"), i, options[i]);
        group_->addButton(opt, i);
        layout->addWidget(opt);
    }
    OptSetupTune(0)->setChecked(true);

    auto *progress = new QHBoxLayout;
    ProgBarSetupTune = namedWidget<QProgressBar>(this, QStringLiteral("ProgBarSetupTune"));
    ProgBarSetupTune->setRange(0, 1000);
    ProgBarSetupTune->setValue(0);
    ProgBarSetupTune->setTextVisible(false);
    progress->addWidget(new QLabel(QStringLiteral("0%"), this));
    progress->addWidget(ProgBarSetupTune, 1);
    progress->addWidget(new QLabel(QStringLiteral("100%"), this));
    layout->addLayout(progress);

    auto *error = new QHBoxLayout;
    PictureExc = namedWidget<QLabel>(this, QStringLiteral("PictureExc"));
    PictureExc->setPixmap(style()->standardPixmap(QStyle::SP_MessageBoxCritical));
    PictureExc->hide();
    TxtSetupTuneError = namedWidget<QPlainTextEdit>(this, QStringLiteral("TxtSetupTuneError"));
    TxtSetupTuneError->setReadOnly(true);
    TxtSetupTuneError->setMaximumHeight(60);
    error->addWidget(PictureExc);
    error->addWidget(TxtSetupTuneError, 1);
    layout->addLayout(error);

    auto *buttons = new QHBoxLayout;
    CmdStart = namedWidget<QPushButton>(this, QStringLiteral("CmdStart"), QStringLiteral("Start"));
    CmdAbort = namedWidget<QPushButton>(this, QStringLiteral("CmdAbort"), QStringLiteral("ABORT"));
    CmdAbort->setEnabled(false);
    CmdPrev = namedWidget<QPushButton>(this, QStringLiteral("CmdPrev"), QStringLiteral("< Previous"));
    CmdCancel = namedWidget<QPushButton>(this, QStringLiteral("CmdCancel"), QStringLiteral("Cancel"));
    buttons->addWidget(CmdStart);
    buttons->addWidget(CmdAbort);
    buttons->addStretch();
    buttons->addWidget(CmdPrev);
    buttons->addWidget(CmdCancel);
    layout->addLayout(buttons);
}

void FrmSetupTune::SetFastCalibrationEnabling() {}
