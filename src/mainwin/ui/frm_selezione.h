// "Select Communication": link mode, serial port and, for the HART modem,
// the device's polling address. The choice is kept in the settings store
// (section "Config": "ModCom", "PortCom", "AutoComm", "PolAdr") so that the
// next start offers it again. The dialog is made anew for each showing;
// Confirm accepts it, closing it in any other way leaves
// gSelezioneAnnullata True (start-up then ends the program).
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

class FrmSelezione : public QDialog {
    Q_OBJECT
public:
    explicit FrmSelezione(QWidget *parent = nullptr);

    QComboBox *CmbModalita = nullptr;   // "RS232" (0), "HART MODEM" (1)
    QComboBox *CmbPorta = nullptr;      // ports, item data = port number (-1 "NOPORT")
    QComboBox *CmbBaudRate = nullptr;   // development only
    QLabel *LbPollingAddress = nullptr;
    QLineEdit *txtPolAdr = nullptr;     // HART polling address
    QPushButton *CmdConferma = nullptr; // confirm
    QTimer *Timer1 = nullptr;           // refreshes the port list

    // Mode change: the rate shown follows the mode; the polling address is
    // offered only for the HART modem.
    void CmbModalita_Click();
    // Rebuilds the port list when the ports present have changed, keeping
    // the selected port.
    void Timer1_Timer();
    // Confirm: checks the polling address (HART modem), hands the choice
    // over to the run state, saves it and closes the dialog as accepted.
    void CmdConferma_Click();

protected:
    void closeEvent(QCloseEvent *e) override;
    void reject() override;
    void showEvent(QShowEvent *e) override;

private:
    bool VerificaPolAdr();
    void ListaPorteConPercorsi(int16_t current);
    int16_t storedPort_ = -1; // the port chosen last time, kept in the list
};
