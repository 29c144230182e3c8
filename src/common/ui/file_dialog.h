// Runs a prepared file dialog, or lets a test's stand-in answer it.
#pragma once

#include <QString>
#include <functional>

class QFileDialog;

// The name chosen in the dialog shown modally, or a null text when it was
// cancelled. A stand-in that is set gets the dialog as it would be shown and
// answers instead.
QString chooseFileName(QFileDialog &dialog, const std::function<QString(QFileDialog &)> &standIn);
