// What every valve test window offers the test framework, the main window
// and the live trend window: its status, the four status handlers, the
// enabling of its controls, its section of the graph data file, its report,
// the close request, and the header controls the framework fills by name.
#pragma once

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStringList>
#include <QWidget>
#include <cstdint>

// The status of a test window (TestStatus).
enum TestState : int32_t { Notstarted = 0, Running = 1, Ended = 2, Loaded = 3 };

// The events a test window handles: its buttons and its sequencer.
enum TestEvent : int32_t {
    EvStart = 1,       // "Start Test"
    EvStop = 2,        // "Stop Test"; the actuator cannot reach its start position
    EvSequenceEnd = 3, // the run is complete
    EvLoad = 4,        // "Open Test"
    EvSave = 5,        // "Save Test"
    EvExit = 6,        // "Exit"
    EvReport = 7,      // "Create Test Report"
    EvEdit = 8,        // "Edit Test Parameters"
};

class TestWindow : public QWidget {
    Q_OBJECT
public:
    explicit TestWindow(QWidget *parent = nullptr);

    float m_BandaMorta = 0; // dead band of the shown test, 0.01 % units

    // The recorded test's header (filled by MostraInfoTest, cleared by
    // InitInfoTest) and the window's copy of the tests log. Created here;
    // each window places them.
    QLabel *LbValDeadBand = nullptr;
    QLabel *LbDate = nullptr;
    QLabel *LbSTime = nullptr;
    QLabel *LbETime = nullptr;
    QLabel *LbTag = nullptr;
    QLabel *LbSerialNumber = nullptr;
    QLabel *LbDesc = nullptr;
    QLabel *LbMessage = nullptr;
    QPlainTextEdit *TTestDescription = nullptr; // "Test  Notes:"
    QListWidget *ListEvents = nullptr;

    // The lines of the window's test section that follow its "#TESTTYPE="
    // line in the graph data file.
    virtual QStringList ScriviDatiTest() = 0;
    // Loads the window's inputs from the lines of a graph data file whose
    // test type is the window's own.
    virtual void CaricaDatiTest(const QStringList &lines) = 0;
    // Composes the test's report and saves it under NomeFile; False when
    // it could not be written.
    virtual bool SaveTestReport(const QString &NomeFile) = 0;
    // Close request from outside: hides the window, or leaves it visible
    // when the user refuses to stop a running test.
    virtual void ChiudiForm() = 0;
    // One event in status Notstarted, Running, Ended, Loaded.
    virtual void EvOnStatusNotstarted(int32_t &evento) = 0;
    virtual void EvOnStatusRunning(int32_t &evento) = 0;
    virtual void EvOnStatusEnded(int32_t &evento) = 0;
    virtual void EvOnStatusLoaded(int32_t &evento) = 0;
    // Enables and disables the controls for the current status.
    virtual void AggiornaInterfaccia() = 0;
    virtual int32_t TestStatus() const = 0;
};
