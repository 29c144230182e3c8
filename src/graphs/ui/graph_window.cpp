/*
 * Turns the events of a graph window into calls on its chart: showing and activating lead to
 * Form_Activate, key presses go to KeyMng, and closing ends in CloseBox.
 */
#include "graphs/ui/graph_window.h"

#include "chart/ui/plot_surface.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QShortcut>
#include <QShowEvent>

void exitOnEscape(QWidget *window, QAbstractButton *exit)
{
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    // The QPointer becomes null when the button is deleted, so Escape then does nothing.
    QObject::connect(escape, &QShortcut::activated, window, [button = QPointer<QAbstractButton>(exit)] {
        if (button)
            button->click();
    });
}

void GraphWindow::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    Form_Activate();
}

bool GraphWindow::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate && isVisible())
        Form_Activate();
    return QWidget::event(e);
}

void GraphWindow::closeEvent(QCloseEvent *e)
{
    // An ignored close event leaves the window open, so CloseBox alone decides what happens.
    e->ignore();
    CloseBox();
}

void GraphWindow::keyPressEvent(QKeyEvent *e)
{
    // Code 0 marks a key the chart has no use for; QWidget gets the event in either case.
    const int code = vbKeyCode(e->key());
    if (code != 0)
        chart().KeyMng(code);
    QWidget::keyPressEvent(e);
}
