#pragma once
// The window events the live trend, the position trend and the historic
// graph handle alike: showing or activating the window refreshes it, the
// arrow keys move the chart's cursor, and the close box hides the window
// while its chart keeps the samples.

#include "chart/cls_graph.h"

#include <QWidget>

class QAbstractButton;

// Escape anywhere in window (the chart too, which takes the other keys)
// does what its exit button does.
void exitOnEscape(QWidget *window, QAbstractButton *exit);

class GraphWindow : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Brings the window up to date when it is shown or activated. By
    // default it only forgets a mouse drag begun before the window lost
    // the focus.
    virtual void Form_Activate() { chart().ResetInterfaceStatus(); }

protected:
    virtual clsGraph &chart() = 0;
    // What the close box does: hide the window, keeping its chart.
    virtual void CloseBox() { hide(); }

    void showEvent(QShowEvent *e) override;
    bool event(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
};
