/*
 * Builds the message for a recording that is too short and shows it when the sample count fails
 * the shared minimum.
 */
#include "valvetests/test_samples.h"

#include "common/msg_box_mng.h"

QString tooFewSamplesText(int samples)
{
    return QStringLiteral("The file holds %1 samples; at least %2 are needed to analyse a test")
        .arg(samples)
        .arg(kMinTestSamples);
}

bool enoughTestSamples(int samples)
{
    if (samples >= kMinTestSamples)
        return true;
    MsgBoxMessage(tooFewSamplesText(samples), vbExclamation, QString());
    return false;
}
