// Choices the settings store cannot keep: every write of the store on a
// disk that takes nothing more (the link dialog's Confirm, the start-up's
// HART mode and measurement units, the units menu, the HART mode list) is
// said with the store's file and the reason, and the file keeps what a
// later start reads.
#include "startup_fixture.h"

#include <QDir>

namespace {

class SettingsStore : public StartupFixture {};

TEST_F(SettingsStore, EveryWriteTheStoreCannotKeepIsSaidWithTheFileAndTheReason)
{
    struct Case {
        const char *write;
        const char *said;              // the start of the message for the user
        const char *key;               // a key the write touches
        const char *before;            // what the file holds for it (a later start reads it)
        std::function<void()> prepare; // on a store that takes writes
        std::function<void()> act;     // on one that takes none
    };
    const auto offlineStart = [this] {
        chooseOffline(false);
        Main();
    };
    const auto put = [](const char *key, const char *value) {
        auto s = appSettings();
        s->setValue(QString::fromLatin1(key), QString::fromLatin1(value));
        s->sync();
    };
    const Case cases[] = {
        {"link dialog Confirm", "The link choice could not be saved", "PolAdr", "7", [&] { put("Config/PolAdr", "7"); },
         [this] {
             linkSteps = {[](FrmSelezione &s) {
                 s.txtPolAdr->setText(QStringLiteral("12"));
                 confirm(-1, 1)(s);
             }};
             deviceStep = [](frmSelectDevice &d) { d.CmdOK_Click(); };
             Main();
         }},
        {"start-up HART mode", "The settings could not be saved", "SendReceiveMode", "5",
         [&] { put("HART/SendReceiveMode", "5"); }, offlineStart},
        {"start-up units", "The settings could not be saved", "MeasUnits", "7", [&] { put("Config/MeasUnits", "7"); },
         offlineStart},
        {"units menu", "The measurement units could not be saved", "MeasUnits", " 0", offlineStart,
         [] { form<frmMain>().MnuSistemaMisura_Click(1); }},
        {"HART mode list", "The HART mode could not be saved", "SendReceiveMode", "0", offlineStart,
         [] { form<frmMain>().CmbHARTMode->setCurrentIndex(1); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.write);
        const QString mnt = tempPath(QStringLiteral("fs-") + QString::fromLatin1(c.write).replace(u' ', u'-'));
        ASSERT_TRUE(QDir().mkpath(mnt));
        const QString file = settingsFileIn(mnt);
        const SmallFsRun run = onFullSettingsStore(
            mnt, [&] { c.prepare(); },
            [&]() -> QString {
                ScriptedMsgBox boxes;
                c.act();
                QStringList out;
                bool said = false;
                // The reason is the disk's: the filesystem is full, or no
                // file may grow where none can be mounted.
                const auto diskReason = [&file](const QString &text) {
                    return text.contains(file + QStringLiteral(": No space left on device")) ||
                           text.contains(file + QStringLiteral(": File too large"));
                };
                for (const MsgBoxCall &b : boxes.calls())
                    said = said || (b.text.startsWith(QString::fromLatin1(c.said)) && diskReason(b.text) &&
                                    b.style == vbExclamation);
                if (!said) {
                    QStringList texts;
                    for (const MsgBoxCall &b : boxes.calls())
                        texts << b.text;
                    out << QStringLiteral("not said; boxes: ") +
                               (texts.isEmpty() ? QStringLiteral("none") : texts.join(QStringLiteral(" | ")));
                }
                const QString next = valueInFile(file, QString::fromLatin1(c.key));
                if (next != QString::fromLatin1(c.before))
                    out << QStringLiteral("the file holds \"%1\" for %2").arg(next, QString::fromLatin1(c.key));
                return out.join(QStringLiteral("; "));
            });
        NMQZ_SMALL_FS_RUN(run);
    }
}

} // namespace
