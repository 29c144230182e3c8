// "Frequency Test": the window of the wave (frequency) test.
#pragma once

#include <QListWidget>
#include <QWidget>

class FrmTestFreq : public QWidget {
    Q_OBJECT
public:
    explicit FrmTestFreq(QWidget *parent = nullptr);

    // Asks the window to close; it may stay open (the caller then looks at
    // its visibility).
    void ChiudiForm();

    QListWidget *ListEvents = nullptr; // the lines of the current test
};
