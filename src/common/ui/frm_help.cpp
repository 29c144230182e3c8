#include "common/ui/frm_help.h"

#include "common/app_paths.h"
#include "common/ui/forms.h"
#include "common/ui/named_widget.h"
#include "common/ui/res_icons.h"

#include <QFileInfo>
#include <QPixmap>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

// The pictures built into the program live in a static library: make sure
// they are registered before the first look-up.
static void initHelpResources() { Q_INIT_RESOURCE(common); }

frmHelp::frmHelp(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Help"));
    setWindowIcon(LoadResIcon(QStringLiteral("StdForm")));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ImageHelp = named(new QLabel(this), QStringLiteral("ImageHelp"));
    ImageHelp->setAlignment(Qt::AlignCenter);
    LabelHelp = named(new QLabel(QStringLiteral("No Help available"), this), QStringLiteral("LabelHelp"));
    LabelHelp->setFont(QFont(QStringLiteral("Arial"), 12));
    LabelHelp->setAlignment(Qt::AlignCenter);
    CmdClose = named(new QPushButton(QStringLiteral("Close"), this), QStringLiteral("CmdClose"));
    connect(CmdClose, &QPushButton::clicked, this, [this] { CmdClose_Click(); });
    auto *all = new QVBoxLayout(this);
    all->addWidget(ImageHelp, 1);
    all->addWidget(LabelHelp, 1);
    all->addWidget(CmdClose, 0, Qt::AlignHCenter);
    Form_Load();
}

void frmHelp::Form_Load()
{
    static const bool registered = [] {
        initHelpResources();
        return true;
    }();
    (void)registered;
    setWindowTitle(QStringLiteral("Help - ") + TitleHelp);
    // The name is given with "\" as folder separator.
    QString rel = ImageFileHelp;
    rel.replace(u'\\', u'/');
    QPixmap picture;
    if (!rel.trimmed().isEmpty()) {
        const QString path = besideProgram(rel);
        if (QFileInfo(path).isFile())
            picture.load(path);
        // The pictures supplied with the program are also built into it.
        const QString builtIn = QStringLiteral(":/help/") + QFileInfo(rel).fileName();
        if (picture.isNull() && !QFileInfo(path).isFile() && QFileInfo::exists(builtIn))
            picture.load(builtIn);
    }
    if (!picture.isNull()) {
        LabelHelp->clear();
        LabelHelp->hide();
        ImageHelp->setPixmap(picture);
        ImageHelp->show();
    } else {
        ImageHelp->clear();
        ImageHelp->hide();
        LabelHelp->setText(QStringLiteral("No Help available"));
        LabelHelp->show();
    }
    adjustSize();
}

void frmHelp::showEvent(QShowEvent *e)
{
    // The caller sets the picture and title before showing: load them now.
    if (!e->spontaneous())
        Form_Load();
    QDialog::showEvent(e);
}

void frmHelp::CmdClose_Click()
{
    hide();
    // Unloaded once this click has been handled, unless shown again meanwhile.
    QTimer::singleShot(0, [] {
        if (formLoaded<frmHelp>() && !form<frmHelp>().isVisible())
            unloadForm<frmHelp>();
    });
}
