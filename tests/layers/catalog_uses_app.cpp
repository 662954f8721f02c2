// Must not compile: the catalog is below the application layer.
#include "app/hyx_downloader.h"
