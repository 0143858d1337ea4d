#pragma once

#include <QString>

namespace velmora {

// What the platform tells about this machine and its operating system.
struct DeviceInfo {
    // A stable identifier of the machine; empty when the system keeps none.
    QString deviceId;
    // The operating system's product name as people read it ("Windows 11 Pro").
    QString productName;
    int majorVersion = 0;
    int minorVersion = 0;
    int buildNumber = 0;
};

// Reads the running machine. On Windows: the SQM machine id and the registry's product
// name (corrected for Windows 11, see windowsProductName); elsewhere the system's machine
// id, its pretty product name and the kernel version. Never throws; missing parts stay empty.
[[nodiscard]] DeviceInfo currentDeviceInfo();

// Windows 11 still reports "Windows 10 ..." as its product name; from build 22000 on every
// "10" in it reads "11".
[[nodiscard]] QString windowsProductName(const QString &registryProductName, int buildNumber);

} // namespace velmora
