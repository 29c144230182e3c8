// Binding of one numeric test input to a text field: limits, display
// format and name, the check of what the user typed, the conversion between
// the value shown (physical) and the value sent to the device (raw =
// physical x FattConv), and the value entry dialog on the field's commit
// gesture (the mouse button released over it).
//
// A value the user types is stored as the field shows it after rewriting
// in the display format ("0.25" with "0.0" is stored as 0.3), so the value
// shown, the value sent and the value a test times with are the same.
#pragma once

#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>

class clsPar : public QObject {
    Q_OBJECT
public:
    explicit clsPar(QObject *parent = nullptr);

    // Binds the object to the field (and to its commit gesture).
    void SetTextBox(QLineEdit *box);
    QLineEdit *TBox() const { return box_; }

    // Checks the field's text and stores it; False (with a message when a
    // field is bound) when it is not a number or out of the limits.
    bool ReadVal();
    // The check ReadVal makes, on any text and without storing or showing
    // anything: empty when the text is a number within the limits, else
    // the message ReadVal shows ("<name> is not a numeric value",
    // "<name> out of limits").
    QString CheckText(const QString &text) const;

    void setLimSup(double v) { limSup_ = v; }
    void setLimInf(double v) { limInf_ = v; }
    void setFattConv(double v) { fattConv_ = v; }
    void setVarName(const QString &s) { varName_ = s; }
    void setVarFormat(const QString &s) { varFormat_ = s; }
    double limSup() const { return limSup_; }
    double limInf() const { return limInf_; }

    // The raw value to the nearest integer (halves to even); VbError 6
    // "Overflow" outside 0..255 (ByteVal) or the 32-bit range (longVal).
    uint8_t ByteVal() const;
    int32_t longVal() const;
    // PhValue (let): raw := v x FattConv, without limit check or rewrite.
    void setPhValue(double v) { raw_ = v * fattConv_; }
    double PhValue() const { return raw_ / fattConv_; }
    double rawValue() const { return raw_; }

    // Writes the physical value into the field in the display format.
    void WriteVal();

    // The commit gesture: ReqToEdit, then the value entry dialog (modal).
    void TBox_Commit();

signals:
    void Changed();
    void ReqToEdit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QLineEdit> box_;
    double limSup_ = 0;
    double limInf_ = 0;
    double raw_ = 0;
    double fattConv_ = 1;
    QString varFormat_ = QStringLiteral("0");
    QString varName_;
};
