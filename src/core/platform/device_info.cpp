/*
 * Fills a DeviceInfo from the running system, with one currentDeviceInfo for Windows and one for
 * every other platform. The Windows one takes registry values and Qt's version query, the other
 * takes its numbers from the kernel version.
 */
#include "core/platform/device_info.h"

#include <QOperatingSystemVersion>
#include <QRegularExpression>
#include <QSettings>
#include <QSysInfo>

namespace velmora {

QString windowsProductName(const QString &registryProductName, int buildNumber)
{
    QString name = registryProductName;
    // Build 22631 turns "Windows 10 Pro" into "Windows 11 Pro"; build 19045 leaves it as it is.
    if (buildNumber >= 22000)
        name.replace(QStringLiteral("10"), QStringLiteral("11"));
    return name;
}

#ifdef Q_OS_WIN

DeviceInfo currentDeviceInfo()
{
    DeviceInfo info;
    const QSettings sqm(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\SQMClient"), QSettings::NativeFormat);
    info.deviceId = sqm.value(QStringLiteral("MachineId")).toString();
    const QOperatingSystemVersion os = QOperatingSystemVersion::current();
    // Qt gives -1 for a version part it does not know; the field then holds 0.
    info.majorVersion = qMax(0, os.majorVersion());
    info.minorVersion = qMax(0, os.minorVersion());
    info.buildNumber = qMax(0, os.microVersion());
    const QSettings nt(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"),
                       QSettings::NativeFormat);
    // The build number must be set by now, since it decides whether the name is corrected.
    info.productName = windowsProductName(nt.value(QStringLiteral("ProductName")).toString(), info.buildNumber);
    return info;
}

#else

DeviceInfo currentDeviceInfo()
{
    DeviceInfo info;
    info.deviceId = QString::fromLatin1(QSysInfo::machineUniqueId());
    info.productName = QSysInfo::prettyProductName();
    // "6.1.0-18-amd64" gives 6, 1, 0.
    static const QRegularExpression numbers(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const QRegularExpressionMatch m = numbers.match(QSysInfo::kernelVersion());
    // A group that took no part is captured as empty text, which toInt turns into 0: "6.1" gives
    // 6, 1, 0.
    if (m.hasMatch()) {
        info.majorVersion = m.captured(1).toInt();
        info.minorVersion = m.captured(2).toInt();
        info.buildNumber = m.captured(3).toInt();
    }
    return info;
}

#endif

} // namespace velmora
