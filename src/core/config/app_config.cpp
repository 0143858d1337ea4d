/*
 * Builds the settings by laying sources over one another: the compiled defaults, then the INI
 * file, then the environment. Both override passes walk the same table of fields, so one row there
 * makes a setting readable from either source. The result sits in a single process-wide slot,
 * filled at first use or set explicitly, and the URL methods join its raw texts with the slashes
 * put right.
 */
#include "core/config/app_config.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <optional>

namespace velmora {
namespace {

// Each row sets exactly one of the two member pointers; apply() takes a null text to mean that the
// flag is the one to write.
struct Field {
    const char *name; // INI key; the environment variable is VELMORA_ + upper case
    QString AppConfig::*text = nullptr;
    bool AppConfig::*flag = nullptr;
};

const Field kFields[] = {
    {"api_host", &AppConfig::apiHost},
    {"api_base_path", &AppConfig::apiBasePath},
    {"socket_url", &AppConfig::socketUrl},
    {"socket_app_key", &AppConfig::socketAppKey},
    {"manifest_url", &AppConfig::manifestUrl},
    {"update_public_key", &AppConfig::updatePublicKey},
    {"update_ca_file", &AppConfig::updateCaFile},
    {"update_root", &AppConfig::updateRoot},
    {"update_check_interval", &AppConfig::updateCheckInterval},
    {"tile_url", &AppConfig::tileUrl},
    {"tile_user_agent", &AppConfig::tileUserAgent},
    {"notification_app_name", &AppConfig::notificationAppName},
    {"notification_app_id", &AppConfig::notificationAppId},
    {"notification_activator_guid", &AppConfig::notificationActivatorGuid},
    {"order_banner", &AppConfig::orderBanner},
    {"web_host", &AppConfig::webHost},
    {"update_channel", &AppConfig::updateChannel},
    {"platform", &AppConfig::platform},
    {"data_dir", &AppConfig::dataDir},
    {"secure_store", &AppConfig::secureStore},
    {"force_startup_failure", nullptr, &AppConfig::forceStartupFailure},
};

// Anything but the three accepted words reads as false: " Yes " turns a flag on, while "on" turns
// it off.
bool readFlag(const QString &value)
{
    const QString v = value.trimmed().toLower();
    return v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("yes");
}

void apply(AppConfig &config, const Field &field, const QString &value)
{
    if (field.text)
        config.*(field.text) = value;
    else
        config.*(field.flag) = readFlag(value);
}

std::optional<AppConfig> &currentConfig()
{
    static std::optional<AppConfig> config;
    return config;
}

} // namespace

QUrl AppConfig::apiBaseUrl() const
{
    QString host = apiHost;
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    QString path = apiBasePath;
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    if (!path.endsWith(QLatin1Char('/')))
        path.append(QLatin1Char('/'));
    return QUrl(host + path);
}

QUrl AppConfig::apiRootUrl() const
{
    QUrl url(apiHost);
    url.setPath(QStringLiteral("/"));
    return url;
}

QUrl AppConfig::socketAddress() const
{
    QString base = socketUrl;
    if (!base.endsWith(QLatin1Char('/')))
        base.append(QLatin1Char('/'));
    return QUrl(base + socketAppKey);
}

AppConfig AppConfig::fromIni(const QString &path, AppConfig base)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return base;
    QSettings ini(path, QSettings::IniFormat);
    for (const Field &field : kFields) {
        const QString key = QString::fromLatin1(field.name);
        if (ini.contains(key))
            apply(base, field, ini.value(key).toString());
    }
    return base;
}

AppConfig AppConfig::fromEnvironment(AppConfig base)
{
    for (const Field &field : kFields) {
        const QByteArray name = "VELMORA_" + QByteArray(field.name).toUpper();
        // Asks whether the variable is set, not whether it has text, so an empty one still
        // overrides the INI value.
        if (qEnvironmentVariableIsSet(name.constData()))
            apply(base, field, qEnvironmentVariable(name.constData()));
    }
    return base;
}

AppConfig AppConfig::load()
{
    // A path given here is final: if that file does not exist, fromIni() returns the defaults and
    // owner.ini is not tried.
    QString iniPath = qEnvironmentVariable("VELMORA_CONFIG");
    if (iniPath.isEmpty()) {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        iniPath = dir + QStringLiteral("/Velmora/owner.ini");
    }
    return fromEnvironment(fromIni(iniPath, AppConfig{}));
}

const AppConfig &AppConfig::current()
{
    if (!currentConfig())
        currentConfig() = load();
    return *currentConfig();
}

void AppConfig::setCurrent(const AppConfig &config)
{
    // Assigned in place, so a reference taken from current() earlier shows the new settings.
    // Called before the first current(), it keeps load() from running there.
    currentConfig() = config;
}

} // namespace velmora
