#pragma once

#include <QString>

// The maker's web domain, the root under which the settings live.
QString RegistryRoot();
// The application's title: the domain, a blank and "MosavelleViewer". Message
// boxes use it as their caption and the settings use it as their name.
QString ApplicationTitle();
