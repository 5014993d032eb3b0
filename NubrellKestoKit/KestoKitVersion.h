#pragma once

#include <QString>

// The feature library's version, the project's.
QString kestoKitVersion();
