// What the benchmarks that run the whole program share: its folders and
// settings in a temporary folder of their own, the real start-up through
// the link dialog, its closing, nmqz-sim on a pseudo-terminal, the machine
// kept busy beside a run, and the event loop run as the program idles.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

// busy_load.sh beside a benchmark (short-lived processes and memory
// traffic), from start() to the end of this object's life.
class BusyLoad {
public:
    BusyLoad() = default;
    BusyLoad(const BusyLoad &) = delete;
    BusyLoad &operator=(const BusyLoad &) = delete;
    ~BusyLoad();
    // Starts the load when busy and gives it 5 s to settle; false when it
    // was asked for and did not start.
    bool start(bool busy);

private:
    QProcess load_;
};

// The program as installed in a temporary folder: the program's folder,
// its settings and its log file there. The run state and the folders are
// set back when it goes.
class BenchProgram {
public:
    BenchProgram() = default;
    BenchProgram(const BenchProgram &) = delete;
    BenchProgram &operator=(const BenchProgram &) = delete;
    ~BenchProgram();
    // A fresh start: the run state reset, the folders and the log file
    // here, the message log silent and the event log into events (silent
    // when null); with writeIni, NMQZ.ini written with the defaults in
    // force (an installed program has its NMQZ.ini before any window shows).
    void freshStart(QStringList *events = nullptr, bool writeIni = true);
    QString filePath(const QString &name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

// The real start-up: the link dialog answered with the HART modem or the
// direct RS232 link on port, the configuration download run in its window;
// whether the program came up on that port.
bool startProgram(bool modem, int port);
// Closes what a run opened: the main window's polling, every window, the
// port and the packet layer.
void closeProgram();

// nmqz-sim's pacing of a line: the HART modem at 1200 baud, the device
// answering turnaroundMs after a request; the direct RS232 link at 57600.
QStringList pacedLineArgs(bool modem, int turnaroundMs);

// nmqz-sim on a pseudo-terminal mapped to a port number, for one run; it
// is ended when this object goes.
class BenchSim {
public:
    BenchSim() = default;
    BenchSim(const BenchSim &) = delete;
    BenchSim &operator=(const BenchSim &) = delete;
    ~BenchSim();
    // Starts it with args on port; false when it printed no terminal.
    bool start(const QStringList &args, int port);
    // The terminal's path (empty before start() succeeded).
    const QString &path() const { return path_; }
    // Whether it runs real-time, for the reports.
    bool realTime() const;
    int niceness() const;

private:
    QProcess process_;
    QString path_;
};

// Runs the event loop, asleep while there is nothing to do, until done()
// holds or capMs have passed; whether done() held.
bool runEventsUntil(const std::function<bool()> &done, int capMs);
// Runs the event loop for ms milliseconds, as the program idles between its
// timer-driven exchanges when nobody touches it.
void runEventsFor(int ms);
