#include "common/ui/file_dialog.h"

#include "common/hooks.h"

#include <QFileDialog>

QString chooseFileName(QFileDialog &dialog, const std::function<QString(QFileDialog &)> &standIn)
{
    return callHookElse(
        standIn,
        [](QFileDialog &d) {
            return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().constFirst()
                                                                                 : QString();
        },
        dialog);
}
