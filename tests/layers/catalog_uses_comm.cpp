// Must not compile: the catalog is below the instrument link.
#include "comm/serial_comm.h"
