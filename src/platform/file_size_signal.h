// The signal a write beyond the process's file-size limit raises.
#pragma once

// Ignores the signal (SIGXFSZ, POSIX systems; elsewhere nothing to do), so
// that such a write fails with its reason ("File too large") and the
// program says it, instead of the process ending there at once with the
// settings store's lock file and any half-written temporary file left.
void ignoreFileSizeLimitSignal();
