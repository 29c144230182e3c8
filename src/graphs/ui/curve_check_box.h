// The curve check box of the graph windows: three values (unticked, ticked,
// grey = curve not offered), of which only the program sets grey; a user
// click toggles between ticked and unticked, also from grey.
#pragma once

#include <QCheckBox>

class CurveCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit CurveCheckBox(const QString &text, QWidget *parent = nullptr) : QCheckBox(text, parent)
    {
        setTristate(true);
    }

protected:
    void nextCheckState() override { setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked); }
};
