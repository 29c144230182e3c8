// Shared fixtures of the test programs.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// Every test runs with a fresh run state, its own settings store and its
// own program folder (a temporary directory), and without any window left
// over from an earlier test.
class NmqzTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    QString tempPath(const QString &name) const;
    QString folder() const;

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

// Path under the build folder's pictures/ for review pictures (GUI tests).
QString picturePath(const QString &name);
