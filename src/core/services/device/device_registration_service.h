#pragma once

#include "core/json/json.h"
#include "core/platform/device_info.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace velmora {

class ApiService;
class PreferenceStore;

// Tells the platform which installation and machine the signed-in owner works on. The
// answer is informational: callers wait for sync() and go on whatever it gives.
class DeviceRegistrationService {
public:
    static constexpr const char kInstallationUuidKey[] = "device_installation_uuid";

    using DeviceInfoProvider = std::function<DeviceInfo()>;

    DeviceRegistrationService(ApiService &api, PreferenceStore &preferences,
                              DeviceInfoProvider deviceInfo = currentDeviceInfo);
    virtual ~DeviceRegistrationService() = default;

    // PUT v4/devices/current; true only for HTTP 200 with "status" the number 1. Never throws.
    QCoro::Task<bool> sync();

private:
    // "platform" and "manufacturer" are fixed: the server files every desktop installation
    // under them, whatever system this build runs on.
    [[nodiscard]] Json _devicePayload();
    // Created once per installation; an empty stored value counts as none.
    [[nodiscard]] QString _installationUuid();

    ApiService &_api;
    PreferenceStore &_preferences;
    DeviceInfoProvider _deviceInfo;
};

} // namespace velmora
