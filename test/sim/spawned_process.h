// A program started with posix_spawn, for the tests that the thread
// sanitizer checks: the C library starts it without running any code of
// this process, or of Qt, in the child, so the sanitizer's record of what
// this process's threads hold stays whole. It offers the part of QProcess
// the tests use; its standard output comes through a pipe, its standard
// error is the test's own.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

class SpawnedProcess
{
public:
    SpawnedProcess() = default;
    SpawnedProcess(const SpawnedProcess &) = delete;
    SpawnedProcess &operator=(const SpawnedProcess &) = delete;
    ~SpawnedProcess()
    {
        kill();
        waitForFinished(2000);
        closeOutput();
    }

    void start(const QString &program, const QStringList &args)
    {
        kill();
        waitForFinished(2000);
        closeOutput();
        buffered_.clear();
        error_.clear();
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            error_ = QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        std::vector<std::string> words{program.toStdString()};
        for (const QString &a : args)
            words.push_back(a.toStdString());
        std::vector<char *> argv;
        for (std::string &w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        pid_t pid = -1;
        const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (rc != 0) {
            ::close(fds[0]);
            error_ = QString::fromLocal8Bit(std::strerror(rc));
            return;
        }
        out_ = fds[0];
        child_ = pid;
        finished_ = false;
    }

    bool waitForStarted(int) const { return child_ > 0; }
    qint64 processId() const { return finished_ ? 0 : child_; }
    QString errorString() const { return error_.isEmpty() ? QStringLiteral("not started") : error_; }

    void kill()
    {
        if (child_ > 0 && !finished_)
            ::kill(child_, SIGKILL);
    }

    // Whether it ended within the time (it is reaped then).
    bool waitForFinished(int ms)
    {
        if (child_ <= 0 || finished_)
            return true;
        QElapsedTimer t;
        t.start();
        for (;;) {
            int status = 0;
            const pid_t r = ::waitpid(child_, &status, WNOHANG);
            if (r == child_ || (r < 0 && errno != EINTR)) {
                finished_ = true;
                return true;
            }
            if (t.elapsed() >= ms)
                return false;
            QThread::msleep(5);
        }
    }

    // Whether output came within the time.
    bool waitForReadyRead(int ms)
    {
        if (!buffered_.isEmpty())
            return true;
        if (out_ < 0)
            return false;
        pollfd p{out_, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0)
            return false;
        return readSome() > 0;
    }

    QByteArray readAllStandardOutput()
    {
        if (out_ >= 0) {
            pollfd p{out_, POLLIN, 0};
            while (::poll(&p, 1, 0) > 0 && readSome() > 0) {
            }
        }
        QByteArray all;
        all.swap(buffered_);
        return all;
    }

private:
    qint64 readSome()
    {
        char chunk[4096];
        const ssize_t n = ::read(out_, chunk, sizeof chunk);
        if (n > 0)
            buffered_.append(chunk, int(n));
        else if (n == 0)
            closeOutput(); // the program closed it (it ended)
        return n;
    }
    void closeOutput()
    {
        if (out_ >= 0)
            ::close(out_);
        out_ = -1;
    }

    pid_t child_ = -1;
    int out_ = -1;
    bool finished_ = true;
    QByteArray buffered_;
    QString error_;
};
