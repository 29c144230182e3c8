// The "&File" menu's Load and Save of configuration files and the
// "&Device" menu's download and uploads, with the window's one file dialog.
// Load and Save run inside the file-dialog activity (8) from the click to
// the end, so polling stops and no other file command starts meanwhile.
#include "common/ui/file_dialog.h"
#include "common/ui/named_widget.h"
#include "mainwin/ui/frm_main.h"

#include "common/file_mng.h"
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "common/ui/frm_download.h"
#include "common/vb.h"
#include "link/serial_wrapper.h"
#include "link/ui/download.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/twin_params.h"
#include "mainwin/ui/ui_state.h"
#include "params/option_texts.h"
#include "params/password_level.h"
#include "params/ui/config_file.h"

#include <QFileInfo>

namespace {

const QString kConfigFilter = QStringLiteral("Formato QZ-QZM (*.qzk) |*.qzk");
constexpr int16_t kActFileDialog = 8;

// The dialog's filter of "description (pattern) |pattern" pairs as the
// dialog takes it: the descriptions, which carry their patterns in brackets.
QStringList dialogFilters(const QString &filter)
{
    QStringList out;
    const QStringList parts = filter.split(u'|');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString desc = parts[i].trimmed();
        out << (desc.contains(u'(') ? desc : desc + QStringLiteral(" (") + parts[i + 1].trimmed() + u')');
    }
    return out;
}

} // namespace

frmMain::FileMenuHooks &frmMain::fileMenuHooks()
{
    static FileMenuHooks links;
    return links;
}

// Tests start without any hook installed.
static const RunStateReset reset_fileMenuHooks([] { frmMain::fileMenuHooks() = {}; });

void frmMain::InstallFileMenus()
{
    NewFileDialog();
    connect(MnuLoad, &QAction::triggered, this, [this] { MnuLoad_Click(); });
    connect(MnuSave, &QAction::triggered, this, [this] { MnuSave_Click(); });
    connect(MnuReport, &QAction::triggered, this, [this] { MnuReport_Click(); });
    connect(MnuDownload, &QAction::triggered, this, [this] { MnuDownload_Click(); });
    connect(MnuUpload, &QAction::triggered, this, [this] { MnuUpload_Click(); });
    connect(MnuUploadCompleto, &QAction::triggered, this, [this] { MnuUploadCompleto_Click(); });
}

void frmMain::NewFileDialog()
{
    // A dialog keeps the name typed last; a fresh one for every command
    // starts empty, so a report never offers the configuration's name.
    QString folder;
    if (CommonDialog1) {
        folder = CommonDialog1->directory().absolutePath();
        delete CommonDialog1;
    }
    CommonDialog1 = named(new QFileDialog(this), QStringLiteral("CommonDialog1"));
    // The overwrite question is asked by VerificaNuovoFile, once.
    CommonDialog1->setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!folder.isEmpty())
        CommonDialog1->setDirectory(folder);
}

// The extension of the filter's pattern ("qzk" of "... |*.qzk"), empty for
// a pattern without one.
static QString filterExtension(const QString &filter)
{
    const QString pattern = filter.section(u'|', 1, 1).trimmed();
    if (!pattern.startsWith(QStringLiteral("*.")))
        return QString();
    const QString ext = pattern.mid(2);
    return ext.contains(u'*') || ext.contains(u'?') || ext.contains(u';') ? QString() : ext;
}

QString frmMain::ShowFileDialog(const QString &filter, bool save)
{
    NewFileDialog();
    QFileDialog &d = *CommonDialog1;
    const QString ext = filterExtension(filter);
    d.setProperty("Filter", filter);
    d.setNameFilters(dialogFilters(filter));
    d.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    d.setDefaultSuffix(ext);
    // The dialog offers the last name of its own kind of file, or none.
    if (const QString last = LastFileName.value(filter); !last.isEmpty())
        d.selectFile(last);
    QString name = chooseFileName(d, fileMenuHooks().chooseFile);
    if (name.isNull())
        return QString();
    // A name typed without an extension gets the filter's one, unless it
    // names an existing file (the user picked that file).
    if (!Trim(name).isEmpty() && !ext.isEmpty() && QFileInfo(name).suffix().isEmpty() && !name.endsWith(u'.') &&
        !QFileInfo::exists(name))
        name += u'.' + ext;
    // Replacing an existing file is asked first; "No" is a cancel.
    if (save && !Trim(name).isEmpty() && !VerificaNuovoFile(name))
        return QString();
    if (!Trim(name).isEmpty())
        LastFileName.insert(filter, name);
    return name;
}

void frmMain::MnuLoad_Click()
{
    if (gAttFileDialog)
        return;
    StartActivity(kActFileDialog);
    try {
        const QString name = ShowFileDialog(kConfigFilter, false);
        if (!Trim(name).isEmpty()) {
            if (CaricaParametriQZK(name)) {
                SetStatoConfigurazione(1, true);
                CckTuningMONO->setCheckState(Qt::Unchecked);
            }
            const int16_t mode = GetCmbCfgParamValue(18);
            SetStatoInterfaccia(mode, gPasswordLevel);
            SetEtichetteTuning();
        }
    } catch (...) {
        // The reader reports its own errors; the command ends quietly.
    }
    StopActivity(kActFileDialog);
}

void frmMain::MnuSave_Click()
{
    if (gAttFileDialog)
        return;
    // The device's values from before its restart would be saved as its
    // configuration.
    if (gConfigStale && gStatoConfigurazione == 0) {
        MsgBoxMessage(QStringLiteral("The device restarted after its configuration was read: the values shown may "
                                     "no longer be its own. Save them once they are read again (Download)."),
                      vbExclamation, QString());
        return;
    }
    StartActivity(kActFileDialog);
    try {
        const QString name = ShowFileDialog(kConfigFilter, true);
        if (!name.isEmpty())
            SalvaParametriQZ(name);
    } catch (...) {
        // The writer reports its own errors.
    }
    StopActivity(kActFileDialog);
}

void frmMain::MnuDownload_Click()
{
    if ((gModCom != 0 && gModCom != 1) || gAttDownload)
        return;
    // A port closed by an earlier failure (its device went away) is opened
    // again: the user asks for the device.
    if (gPortHandle < 0 && gPortCom >= 1)
        ApriPorta();
    if (gPortHandle < 0)
        return;
    try {
        form<FrmDownload>().exec();
        CmdRefresh_Click();
    } catch (...) {
        ErroreInSub(QStringLiteral("MnuDownload"));
    }
}

void frmMain::MnuUpload_Click() { UploadParametri(false); }

void frmMain::MnuUploadCompleto_Click() { UploadParametri(true); }
