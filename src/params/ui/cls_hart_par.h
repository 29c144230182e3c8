// Binding of one numeric value to a text field: checks what the user typed
// against limits, converts between the value shown (physical) and the value
// kept for the device (raw = physical x FattConv), writes the formatted value
// back, and opens the parameter edit dialog on a double click of the field.
#pragma once

#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>

class clsHartPar : public QObject {
    Q_OBJECT
public:
    explicit clsHartPar(QObject *parent = nullptr);

    // Binds the object to the field (and to its double click).
    void SetTextBox(QLineEdit *box);
    QLineEdit *TBox() const { return box_; }

    double LimSup = 0;
    double LimInf = 0;
    double FattConv = 1;
    QString VarFormat = QStringLiteral("0");
    QString VarName;

    // Reads, checks and takes the value typed in the field.
    bool ReadVal();
    // Writes PhValue formatted with VarFormat into the field. Always False.
    bool WriteVal();

    void setPhValue(double v); // PhValue (let): raw := v x FattConv
    double PhValue() const;    // raw / FattConv
    // The raw value rounded (halves to even); overflow error 6 outside the type.
    uint8_t ByteVal() const;
    int32_t longVal() const;
    double rawValue() const { return raw_; }

    // The double click on the bound field: edit through FrmEditPar (modal).
    void TBox_DblClick();

signals:
    void Changed();
    void ReqToEdit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QLineEdit> box_;
    double raw_ = 0;
};

// The empty companion class.
class clsUcPar {
public:
    void SetValue() {}
    void GetValue() {}
};
