/*
 * Supplies the fixed domain and title strings used to name the settings and message-box captions.
 */
#include "support/AppIdentity.h"

QString RegistryRoot()
{
    return QStringLiteral("tintovera.org");
}

QString ApplicationTitle()
{
    return RegistryRoot() + QStringLiteral(" MosavelleViewer");
}
