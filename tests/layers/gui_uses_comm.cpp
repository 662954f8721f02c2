// Must not build: the desktop talks to the application layer, not to the instrument link.
#include "comm/serial_comm.h"
