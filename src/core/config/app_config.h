#pragma once

#include <QString>
#include <QUrl>

namespace velmora {

// Settings compiled in with product defaults, overridden by an INI file and then by
// VELMORA_* environment variables (see README). Read once at start.
struct AppConfig {
    // Scheme and host of the platform's API; the owner API lives under /api/owner/.
    QString apiHost = QStringLiteral("https://api.velmora.app");
    QString apiBasePath = QStringLiteral("/api/owner/");
    // Realtime socket address without the key, and the application key.
    QString socketUrl = QStringLiteral("wss://api.velmora.app/app/");
    QString socketAppKey = QStringLiteral("8f3c1a9d2e7b4c6a0f5d");
    QString manifestUrl = QStringLiteral("https://velmora.app/download/owner/windows/owner-update.json");
    QString updatePublicKey; // Ed25519, base64
    // Extra certificate authorities (PEM file) that only the updater's client trusts.
    QString updateCaFile;
    // The update root of the host's updater on this platform: the client runs from
    // <root>/versions/<build>/ when the updater installed it; empty = no in-place updater.
    QString updateRoot;
    // Seconds between two checks of the update manifest (and at most between a failed check
    // and the next); empty = every 30 minutes, 2 minutes after a failure.
    QString updateCheckInterval;
    QString tileUrl = QStringLiteral("https://tile.openstreetmap.org/{z}/{x}/{y}.png");
    QString tileUserAgent = QStringLiteral("app.velmora.owner");
    QString notificationAppName = QStringLiteral("Velmora Owner");
    QString notificationAppId = QStringLiteral("app.velmora.owner");
    QString notificationActivatorGuid = QStringLiteral("a7b9c2d1-e4f6-4a88-9c11-2b3d5e7f8a90");
    // The host's order banner: "window" (the banner window) or "none" (no banner, so new
    // orders fall back to desktop notifications).
    QString orderBanner = QStringLiteral("window");
    // Host name of the platform's web site, printed at the foot of every receipt.
    QString webHost = QStringLiteral("velmora.app");
    QString updateChannel = QStringLiteral("standard");
    QString platform = QStringLiteral("windows");

    // Where the preference store lives; empty = the platform's application data folder.
    QString dataDir;
    // "keychain" (the system's secret service) or "memory" (nothing survives the run).
    QString secureStore = QStringLiteral("keychain");
    // Developer switch: make start-up throw, to see the failure screen.
    bool forceStartupFailure = false;

    [[nodiscard]] QUrl apiBaseUrl() const;   // host + base path
    [[nodiscard]] QUrl apiRootUrl() const;   // host only
    [[nodiscard]] QUrl socketAddress() const; // socketUrl + key

    // Defaults <- INI (VELMORA_CONFIG or <config dir>/Velmora/owner.ini) <- environment.
    [[nodiscard]] static AppConfig load();
    [[nodiscard]] static AppConfig fromIni(const QString &path, AppConfig base);
    [[nodiscard]] static AppConfig fromEnvironment(AppConfig base);

    // The configuration of this run (load() at first use unless set).
    static const AppConfig &current();
    static void setCurrent(const AppConfig &config);
};

} // namespace velmora
