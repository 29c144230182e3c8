/*
 * Builds one status sentence from the runs in the order given; the closing words about the stored
 * configuration are added in every case, so it suits only sends that store nothing.
 */
#include "device/send_outcome.h"

#include <QStringList>

QString sendStoppedText(const QList<SentRun> &runs)
{
    QStringList parts;
    for (const SentRun &r : runs) {
        switch (r.state) {
        case ValueSent::Sent: parts << r.name + QStringLiteral(" sent"); break;
        case ValueSent::NotConfirmed: parts << r.name + QStringLiteral(" not confirmed"); break;
        case ValueSent::AsBefore: parts << r.name + QStringLiteral(" as before in the device"); break;
        }
    }
    return QStringLiteral("Sending failed: ") + parts.join(QStringLiteral(", ")) +
           QStringLiteral("; the stored configuration was not changed");
}
