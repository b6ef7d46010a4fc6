/* The public header compiled as C, as a host written in C includes it: the host's build
 * fails when installhelper.h stops being C. */
#include "installhelper.h"
