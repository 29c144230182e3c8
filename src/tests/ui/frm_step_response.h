// "Step Response Diagnostic": the window of the step response test.
#pragma once

#include <QListWidget>
#include <QWidget>

class FrmStepResponse : public QWidget {
    Q_OBJECT
public:
    explicit FrmStepResponse(QWidget *parent = nullptr);

    // Asks the window to close; it may stay open (the caller then looks at
    // its visibility).
    void ChiudiForm();

    QListWidget *ListEvents = nullptr; // the lines of the current test
};
