#include "platform/ui/windows_fonts.h"

#include <QFont>

QStringList WindowsSansSubstitutes()
{
    return {QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans"),
            QStringLiteral("Arial")};
}

void InstallWindowsFontSubstitutes()
{
    // Appends to substitutes already registered, skipping families already listed.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), WindowsSansSubstitutes());
}
