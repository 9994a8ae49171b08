#include "app/ConnectionSettings.h"

// The program-wide ConnectionSettings instance, defined here once.
ConnectionSettings g_connection;
