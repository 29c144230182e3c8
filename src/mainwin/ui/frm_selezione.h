// "Select Communication": link mode, serial port and polling address.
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
};
