/*
 * Sends the server a description of this installation and machine and reduces the outcome to a
 * bool. sync() builds the payload, which reads or creates the stored installation id, then awaits
 * the PUT and checks the answer. Exceptions from these steps end in its catch block, as a redacted
 * warning and false.
 */
#include "core/services/device/device_registration_service.h"

#include "core/network/api_service.h"
#include "core/platform/preference_store.h"
#include "core/services/logging/redaction.h"
#include "core/services/windows_update/version_service.h"
#include "core/utils/error_info.h"
#include "core/version.h"

#include <QDebug>
#include <QUuid>

#include <stdexcept>

namespace velmora {

DeviceRegistrationService::DeviceRegistrationService(ApiService &api, PreferenceStore &preferences,
                                                     DeviceInfoProvider deviceInfo)
    : _api(api)
    , _preferences(preferences)
    , _deviceInfo(std::move(deviceInfo))
{
}

QString DeviceRegistrationService::_installationUuid()
{
    const QString key = QString::fromLatin1(kInstallationUuidKey);
    if (const auto stored = _preferences.getString(key); stored && !stored->isEmpty())
        return *stored;
    const QString created = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Sending an id that was not kept would register a new device at every start.
    if (!_preferences.setString(key, created))
        throw std::runtime_error("the installation id could not be stored");
    return created;
}

Json DeviceRegistrationService::_devicePayload()
{
    // An empty provider gives a default-constructed DeviceInfo, so the request still goes out,
    // with whatever defaults that type has.
    const DeviceInfo device = _deviceInfo ? _deviceInfo() : DeviceInfo{};
    // Throws when a new id cannot be stored, so no payload is built around an id that was not
    // kept.
    const QString uuid = _installationUuid();
    // Versions 10, 0 and 22631 give 10.0.22631.
    const QString osVersion = QStringLiteral("%1.%2.%3")
                                  .arg(device.majorVersion)
                                  .arg(device.minorVersion)
                                  .arg(device.buildNumber);
    Json body = Json::object();
    body["installation_uuid"] = uuid.toStdString();
    body["device_id"] = device.deviceId.toStdString();
    body["platform"] = "windows";
    body["device_model"] = device.productName.toStdString();
    body["manufacturer"] = "Microsoft";
    body["os_version"] = osVersion.toStdString();
    body["app_version"] = kAppVersion;
    body["build_number"] = runningBuildText().toStdString();
    return body;
}

QCoro::Task<bool> DeviceRegistrationService::sync()
{
    try {
        // Built inside the try block so that a failure to store the id also becomes false instead
        // of reaching the caller.
        Json body = _devicePayload();
        const HttpResponse response = co_await _api.put(QStringLiteral("v4/devices/current"), std::move(body));
        if (!response.body.is_object()) {
            qWarning().noquote() << "device registration: the answer is not a JSON object";
            co_return false;
        }
        const auto status = response.body.find("status");
        // The type is tested before the value, so the text "1" or true is refused, as is a status
        // of 1 under HTTP 201.
        const bool accepted = response.statusCode == 200 && status != response.body.end() && status->is_number()
                              && *status == 1;
        if (!accepted)
            qInfo().noquote() << "device registration refused, HTTP" << response.statusCode;
        co_return accepted;
    } catch (...) {
        qWarning().noquote() << "device registration failed:"
                             << redactSensitive(describeException(std::current_exception()).text);
        co_return false;
    }
}

} // namespace velmora
