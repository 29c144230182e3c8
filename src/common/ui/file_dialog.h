// Runs a prepared file dialog, or lets a test's stand-in answer it.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QFileDialog;

// The name chosen in the dialog shown modally, or a null text when it was
// cancelled. A stand-in that is set gets the dialog as it would be shown and
// answers instead.
QString chooseFileName(QFileDialog &dialog, const std::function<QString(QFileDialog &)> &standIn);

// Gives name filter i of the dialog the patterns patterns[i] exactly, also
// a pattern with a blank ("QZ Gr*.txt", the start of a saved graph's
// name), which the dialog would split at the blank into two patterns that
// match none of those files. Changes nothing when no pattern has a blank.
void setExactFilterPatterns(QFileDialog &dialog, const QList<QStringList> &patterns);
