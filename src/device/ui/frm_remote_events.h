// The device's own event log.
#pragma once

#include <QDialog>

class FrmRemoteEvents : public QDialog {
    Q_OBJECT
public:
    explicit FrmRemoteEvents(QWidget *parent = nullptr);

    // Reloads the device event list.
    void RefreshEvents();
};
