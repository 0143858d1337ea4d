#pragma once

#include "core/di/service_registry.h"
#include "core/platform/preference_store.h"
#include "core/platform/secure_store.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace velmora {

class ConsoleLogger;
class UpdaterChannel;
class WindowControl;

struct DependencyOptions {
    // The process-wide preference store (start-up opened it for the window already).
    std::function<std::shared_ptr<PreferenceStore>()> preferences;
    // The encrypted store; by default the one AppConfig names.
    std::function<std::unique_ptr<SecureStore>()> secureStore;
    // The main window's control, for bringing the window to the front (start-up makes it).
    std::function<WindowControl *()> windowControl;
    // The host's updater channel; by default the Linux one for the update_root setting, run
    // from the program's own folder.
    std::function<std::unique_ptr<UpdaterChannel>()> updaterChannel;
    // The console logger every service logs through; by default the one that writes the
    // process's messages in debug builds and nothing in release builds.
    std::function<std::unique_ptr<ConsoleLogger>()> console;
};

// Fills the registry once, in the documented order; a second call does nothing.
// Opening the preference store can fail, and then the whole call fails.
QCoro::Task<void> initDependencies(ServiceRegistry &registry, DependencyOptions options);

// The encrypted store AppConfig asks for.
[[nodiscard]] std::unique_ptr<SecureStore> makeConfiguredSecureStore();

} // namespace velmora
