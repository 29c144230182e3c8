/*
 * Fills the dialog from the stored settings, keeps its port list current while it is open and
 * turns a confirmed choice into run-state globals before saving it. The constructor loads the
 * boxes and starts the timer, whose ticks go through the same list routine as the loading, so
 * selection and path tool tips are treated alike. gSelezioneAnnullata is set at construction and
 * cleared on Confirm, so one dialog object serves one showing.
 */
#include "mainwin/ui/frm_selezione.h"

#include "common/app_paths.h"
#include "common/msg_box_mng.h"
#include "common/ui/named_widget.h"
#include "common/ui/res_icons.h"
#include "common/ui/window_place.h"
#include "common/util.h"
#include "common/vb.h"
#include "link/serial_wrapper.h"
#include "mainwin/run_state.h"
#include "mainwin/startup.h"
#include "params/text_helpers.h"
#include "platform/port_library.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString kSection = QStringLiteral("Config/");

QString setting(const QString &key, const QString &fallback)
{
    return appSettings()->value(kSection + key, fallback).toString();
}

// A stored number: the leading number of the text, "," read as ".", as a
// 16-bit integer; a number beyond 16 bits gives the fallback.
int16_t storedNumber(const QString &key, int16_t fallback)
{
    // The fallback passes through text too, so a missing key takes the same conversion as a stored
    // one. A stored "3" gives 3; "70000" makes CInt throw and gives the fallback.
    try {
        return CInt(double(ValPuntoSingle(setting(key, QString::number(fallback)))));
    } catch (const VbError &) {
        return fallback;
    }
}

// Without a port used last time, the first present port that the user
// mapped in the settings section "Ports" (not one the port library numbered
// when it found it); -1 (NOPORT) when there is none.
int16_t firstMappedPort()
{
    for (int n : PortNumbersPresent())
        if (isPortMappedByUser(n))
            return int16_t(n);
    return -1;
}

} // namespace

FrmSelezione::FrmSelezione(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Select Communication"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *layout = new QVBoxLayout(this);
    auto *frame = new QGroupBox(QStringLiteral("Communication Port"), this);
    auto *grid = new QGridLayout(frame);
    CmbModalita = namedWidget<QComboBox>(frame, QStringLiteral("CmbModalita"));
    CmbPorta = namedWidget<QComboBox>(frame, QStringLiteral("CmbPorta"));
    CmbBaudRate = namedWidget<QComboBox>(frame, QStringLiteral("CmbBaudRate"));
    LbPollingAddress = namedWidget<QLabel>(frame, QStringLiteral("LbPollingAddress"), QStringLiteral("Polling Address"));
    txtPolAdr = namedWidget<QLineEdit>(frame, QStringLiteral("txtPolAdr"));
    grid->addWidget(CmbModalita, 0, 0);
    grid->addWidget(CmbPorta, 0, 1);
    grid->addWidget(CmbBaudRate, 0, 2);
    grid->addWidget(LbPollingAddress, 1, 0);
    grid->addWidget(txtPolAdr, 1, 1);
    layout->addWidget(frame);
    CmdConferma = namedWidget<QPushButton>(this, QStringLiteral("CmdConferma"));
    CmdConferma->setToolTip(QStringLiteral("Confirm"));
    // Enter anywhere in the dialog clicks Confirm.
    CmdConferma->setDefault(true);
    layout->addWidget(CmdConferma, 0, Qt::AlignRight);
    Timer1 = named(new QTimer(this), QStringLiteral("Timer1"));
    Timer1->setInterval(100);

    // Loading, in order.
    // 1. Icon and the OK picture.
    setWindowIcon(LoadResIcon(QStringLiteral("StdForm")));
    CmdConferma->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    // 2.
    CmbModalita->addItems({QStringLiteral("RS232"), QStringLiteral("HART MODEM")});
    // 3. The rate is shown only while developing; the link does not use it.
    CmbBaudRate->addItems({QStringLiteral("110"), QStringLiteral("300"), QStringLiteral("600"), QStringLiteral("1200"),
                           QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"),
                           QStringLiteral("14400"), QStringLiteral("19200"), QStringLiteral("38400"),
                           QStringLiteral("56000"), QStringLiteral("57600"), QStringLiteral("115200"),
                           QStringLiteral("128000"), QStringLiteral("256000")});
    CmbBaudRate->setCurrentText(QStringLiteral("57600"));
    CmbBaudRate->setVisible(InIDE());
    // 4.
    gSelezioneAnnullata = true;
    // 5.
    storedPort_ = storedNumber(QStringLiteral("PortCom"), -1);
    // A stored 3 is passed on as the current port; a stored -1 or 0 gives way to the first port
    // the user mapped, or to -1 when there is none.
    ListaPorteConPercorsi(storedPort_ >= 1 ? storedPort_ : firstMappedPort());
    // 6.
    txtPolAdr->setText(setting(QStringLiteral("PolAdr"), QStringLiteral("0")));
    // 7.
    const int16_t mode = storedNumber(QStringLiteral("ModCom"), 0);
    // A missing setting gives 0, RS232; a stored number other than 0 and 1, say 7, selects the
    // HART modem.
    CmbModalita->setCurrentIndex(mode == 0 || mode == 1 ? mode : 1);
    // Called by hand because the signal is connected below: filling the boxes runs no handler, and
    // selecting the index already current would emit nothing.
    CmbModalita_Click();
    connect(CmbModalita, &QComboBox::currentIndexChanged, this, [this] { CmbModalita_Click(); });
    connect(CmbPorta, &QComboBox::currentIndexChanged, this,
            [this] { CmbPorta->setToolTip(CmbPorta->currentData(Qt::ToolTipRole).toString()); });
    connect(CmdConferma, &QPushButton::clicked, this, [this] { CmdConferma_Click(); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    // 8.
    Timer1->start();
    // Wide enough for the whole title beside the window system's icon and
    // buttons.
    setMinimumWidth(std::max(minimumSizeHint().width(), titleBarWidthFor(*this)));
}

// Hands ListaPorte the stored port beside the current one, then writes the path tool tips again,
// since a rebuild may have replaced the entries. The box itself takes the tool tip of its selected
// entry.
void FrmSelezione::ListaPorteConPercorsi(int16_t current)
{
    ListaPorte(*CmbPorta, current, storedPort_);
    // Each port shows the device it stands for.
    for (int i = 0; i < CmbPorta->count(); ++i) {
        const int n = CmbPorta->itemData(i).toInt();
        if (n >= 1)
            CmbPorta->setItemData(i, portDevicePath(n), Qt::ToolTipRole);
    }
    CmbPorta->setToolTip(CmbPorta->currentData(Qt::ToolTipRole).toString());
}

void FrmSelezione::CmbModalita_Click()
{
    const bool hart = CmbModalita->currentIndex() == 1;
    const QString rate = hart ? QStringLiteral("1200") : QStringLiteral("57600");
    if (CmbBaudRate->currentText() != rate)
        CmbBaudRate->setCurrentText(rate);
    txtPolAdr->setVisible(hart);
    LbPollingAddress->setVisible(hart);
}

void FrmSelezione::Timer1_Timer()
{
    // Stopped during the rebuild and started afterwards, so the next 100 ms count from the end of
    // the work.
    Timer1->stop();
    // The selected entry's port number goes back in as the current port, which is how the
    // selection survives a rebuild. With nothing selected the list is left alone.
    if (CmbPorta->currentIndex() >= 0)
        ListaPorteConPercorsi(int16_t(CmbPorta->currentData().toInt()));
    Timer1->start();
}

// Checks the typed address and stores it in one go; a false result leaves gPolAdr at 0, not at an
// earlier address.
bool FrmSelezione::VerificaPolAdr()
{
    gPolAdr = 0;
    const QString text = txtPolAdr->text().trimmed();
    // Val reads a leading number and ignores what follows, so "12ab" would pass as 12 without the
    // IsNumeric test.
    if (text.isEmpty() || !IsNumeric(text))
        return false;
    try {
        // CInt throws for a number beyond 16 bits, such as 70000, which ends in the catch below as
        // an invalid address; 63 is accepted and 64 refused.
        const int16_t v = CInt(Val(text));
        if (v < 0 || v > 63)
            return false;
        gPolAdr = uint8_t(v);
        return true;
    } catch (const VbError &) {
        return false;
    }
}

// gModCom is set before the address is checked, so a refused address leaves the new mode there,
// while gSelezioneAnnullata stays True, the timer keeps running and the dialog stays open for
// another try.
void FrmSelezione::CmdConferma_Click()
{
    const int16_t mode = int16_t(CmbModalita->currentIndex());
    gModCom = mode;
    if (mode == 1 && !VerificaPolAdr()) {
        MsgBoxMessage(QStringLiteral("Polling Address Not Valid (0-63)"), 16, QString());
        return;
    }
    Timer1->stop();
    gSelezioneAnnullata = false;
    const QString item = CmbPorta->currentText();
    // "COM7" loses its first three characters and gives 7. The -1 stands for no port and sends
    // start-up on to the offline device dialog.
    if (CmbPorta->currentIndex() < 0 || item == QStringLiteral("NOPORT"))
        gPortCom = -1;
    else
        gPortCom = int32_t(Val(item.mid(3)));
    // Set for NOPORT too; Main turns it off again when gPortCom is below 1.
    gAutoComm = true;
    // The choice is used now even when the store cannot keep it; the user
    // is told that the next start will not offer it.
    const QString why = saveSettings({{kSection + QStringLiteral("ModCom"), QString::number(mode)},
                                      {kSection + QStringLiteral("PortCom"), QString::number(gPortCom)},
                                      {kSection + QStringLiteral("AutoComm"), QStringLiteral("1")},
                                      {kSection + QStringLiteral("PolAdr"), txtPolAdr->text()}});
    if (!why.isEmpty())
        reportUnsavedSettings(
            QStringLiteral("The link choice could not be saved; the next start offers the one saved before."), why);
    accept();
}

void FrmSelezione::closeEvent(QCloseEvent *e)
{
    Timer1->stop();
    QDialog::closeEvent(e);
}

void FrmSelezione::reject()
{
    Timer1->stop();
    QDialog::reject();
}

void FrmSelezione::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    CmdConferma->setFocus();
}
