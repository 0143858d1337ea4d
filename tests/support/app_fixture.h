#pragma once

// The program's settings and registry options for a test against an in-process simulator,
// with every file in the test's temporary folder.

#include "app/dependencies.h"
#include "core/config/app_config.h"
#include "core/platform/preference_store.h"

#include <owner_sim/simulator.h>

#include <QTemporaryDir>

#include <memory>

namespace test_support {

// Points the settings at the simulator; data in the folder, the sign-in kept in memory.
inline void useSimulatorConfig(const owner_sim::Simulator &sim, const QTemporaryDir &dir)
{
    velmora::AppConfig config;
    config.apiHost = sim.baseUrl().toString();
    config.socketUrl = sim.socketUrl().toString();
    config.socketAppKey = sim.appKey();
    config.dataDir = dir.filePath(QStringLiteral("data"));
    config.secureStore = QStringLiteral("memory");
    velmora::AppConfig::setCurrent(config);
}

// Registry options whose preference store lives in the folder, never the user's.
inline velmora::DependencyOptions preferencesIn(const QTemporaryDir &dir)
{
    velmora::DependencyOptions options;
    const QString path = dir.filePath(QStringLiteral("prefs.ini"));
    options.preferences = [path] { return std::make_shared<velmora::PreferenceStore>(path); };
    return options;
}

} // namespace test_support
