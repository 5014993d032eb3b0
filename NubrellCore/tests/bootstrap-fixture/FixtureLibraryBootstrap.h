#pragma once

#include "DocumentExporting.h"

// What the fixture library's bootstrap installs, so a test can recognise it in the registry.
inline ExportFormat fixtureLibraryExportFormat() {
    return ExportFormat(QStringLiteral("test.fixture-library.export"), QStringLiteral("Fixture Library Export"),
                        QStringLiteral("fixture"), QStringLiteral("application/x-fixture"));
}

// The name the fixture library registers its bootstrap class under.
inline constexpr const char *kFixtureLibraryBootstrapName = "NubrellFixtureLibraryBootstrap";
