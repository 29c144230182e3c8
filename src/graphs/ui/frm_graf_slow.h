// "Historic Graph": slow trend of the polled device variables.
#pragma once

#include <QWidget>

class FrmGrafSlow : public QWidget {
    Q_OBJECT
public:
    explicit FrmGrafSlow(QWidget *parent = nullptr);
};
