// "Step Response Debug": the development panel of the step response test.
// It shows the sequencer's state and progress and offers shortcuts to the
// test window's operations; the test window installs them (Operazioni) and
// writes the labels whether or not the panel is shown.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <cstdint>
#include <functional>

class FrmStepResponseDebug : public QWidget {
    Q_OBJECT
public:
    explicit FrmStepResponseDebug(QWidget *parent = nullptr);

    // The test window's operations the buttons run (an empty one does
    // nothing).
    struct Operazioni {
        std::function<bool()> LeggiStepsOK;      // reads the step table (sets gDurataTest)
        std::function<void()> DeleteResults;     // erases the recorded results
        std::function<void()> EseguiAnalisi;     // analyses the recording
        std::function<void(int32_t)> ZoomSuStep; // zooms the live chart on a step
    };
    Operazioni Operazioni_;

    QLabel *LbProcState = nullptr; // sequencer state number
    QLabel *Label1 = nullptr;      // "0", the step being sent, "fine"
    QPushButton *CmdDurata = nullptr;
    QLabel *LbDurata = nullptr;
    QPushButton *CmdDelResult = nullptr;
    QPushButton *CmdAnalisi = nullptr;
    QPushButton *CmdZStep = nullptr;
    QLineEdit *TNrStep = nullptr;
    QPushButton *CmdShowGrafPanel = nullptr;
    QPushButton *CmdRTF = nullptr;

    void CmdDurata_Click();
    void CmdDelResult_Click();
    void CmdAnalisi_Click();
    void CmdZStep_Click();
    void CmdShowGrafPanel_Click();
    void CmdRTF_Click();
};
