// "Valve Diagnostic": the window of the valve signature test.
#pragma once

#include <QListWidget>
#include <QWidget>

class FrmValveSignature : public QWidget {
    Q_OBJECT
public:
    explicit FrmValveSignature(QWidget *parent = nullptr);

    // Asks the window to close; it may stay open (the caller then looks at
    // its visibility).
    void ChiudiForm();

    QListWidget *ListEvents = nullptr; // the lines of the current test
};
