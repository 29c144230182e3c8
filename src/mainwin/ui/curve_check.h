// The data check of the user curve's points, shared by the configuration
// upload and the curve editor's send: a point must lie within 0..100 and be
// accepted unchanged by the editor's neighbour rule. A failure is reported
// under the title "Data Check".
#pragma once

#include <QString>
#include <cstdint>

// Point n (1..16) of the user-curve store.
bool VerificaPuntoCurva(int16_t point, const QString &name);
// The value y as point n.
bool VerificaPuntoCurva(int16_t point, const QString &name, float y);
// "User Curve " with the editor's row caption and the point's number.
QString NomePuntoCurva(int16_t point);
