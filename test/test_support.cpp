#include "test_support.h"

#include "common/app_paths.h"
#include "mainwin/run_state.h"

#include <QDir>
#include <QStandardPaths>

void NmqzTest::SetUp()
{
    dir_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(dir_->isValid());
    resetRunStateForTest();
    setProgramFolderForTest(dir_->path());
    setSettingsFolderForTest(dir_->path());
    gFileLog = QDir(dir_->path()).filePath(QStringLiteral("NMQZ.log"));
}

void NmqzTest::TearDown()
{
    resetRunStateForTest();
    setProgramFolderForTest(QString());
    setSettingsFolderForTest(QString());
    dir_.reset();
}

QString NmqzTest::tempPath(const QString &name) const { return QDir(dir_->path()).filePath(name); }
QString NmqzTest::folder() const { return dir_->path(); }

QString picturePath(const QString &name)
{
#ifdef NMQZ_PICTURES_DIR
    QDir().mkpath(QStringLiteral(NMQZ_PICTURES_DIR));
    return QDir(QStringLiteral(NMQZ_PICTURES_DIR)).filePath(name);
#else
    return QDir::temp().filePath(name);
#endif
}

QString officeProgram() { return QStandardPaths::findExecutable(QStringLiteral("libreoffice")); }

bool officeRequired() { return qEnvironmentVariableIntValue("NMQZ_REQUIRE_OFFICE") == 1; }
