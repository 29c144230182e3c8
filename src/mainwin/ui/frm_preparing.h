// The small "preparing data" window shown while the main window prepares.
#pragma once

#include <QDialog>

class frmPreparing : public QDialog {
    Q_OBJECT
public:
    explicit frmPreparing(QWidget *parent = nullptr);
};
