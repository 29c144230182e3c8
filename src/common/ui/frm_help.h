// The help picture window: shows one picture supplied with the program
// (a file relative to the program's folder, or the copy built into the
// program), or "No Help available".
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>

class frmHelp : public QDialog {
    Q_OBJECT
public:
    explicit frmHelp(QWidget *parent = nullptr);

    // Set by the caller before showing; they keep their values when the
    // window is unloaded.
    static inline QString ImageFileHelp; // e.g. "help\HelpDigitalOutputs.jpg"
    static inline QString TitleHelp;

    QLabel *ImageHelp = nullptr;
    QLabel *LabelHelp = nullptr; // "No Help available"
    QPushButton *CmdClose = nullptr;

    // Unloads the window (the next showing loads the picture again).
    void CmdClose_Click();
    // Loads caption and picture from ImageFileHelp and TitleHelp.
    void Form_Load();

protected:
    void showEvent(QShowEvent *e) override;
};
