/*
 * Turns an outcome into the result text: Ok returns at once, so notRead and loss are appended only
 * to the other ends, and NotRun reads the same as Failed.
 */
#include "link/download_outcome.h"

QString downloadResultText(const DownloadOutcome &outcome)
{
    QString text;
    switch (outcome.end) {
    case DownloadOutcome::End::Ok: return QStringLiteral("Download ok");
    case DownloadOutcome::End::Aborted: text = QStringLiteral("Download aborted"); break;
    case DownloadOutcome::End::NotRun:
    case DownloadOutcome::End::Failed: text = QStringLiteral("Download failed"); break;
    }
    if (!outcome.notRead.isEmpty())
        text += QStringLiteral("\r\n") + outcome.notRead;
    if (!outcome.loss.isEmpty())
        text += QStringLiteral("\r\n") + outcome.loss;
    return text;
}
