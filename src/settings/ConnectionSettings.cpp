/*
 * Defines the program's one set of connection settings; every account starts empty with port 0,
 * and the proxy starts off.
 */
#include "settings/ConnectionSettings.h"

ConnectionSettings g_connection;
