// Help pictures of the set-up wizard, drawn here: a piston actuator with
// its supply tubing, single acting (spring return, one port) or double
// acting (two ports).
#pragma once

#include <QPixmap>

QPixmap actuatorHelpPicture(bool doubleActing);
