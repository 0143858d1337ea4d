#include "core/platform/program_module.h"

#include "core/module_dir.h"
#include "core/utils/error_info.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QMutex>
#include <QMutexLocker>

#include <memory>

namespace velmora {
namespace {

struct Loaded {
    QMutex mutex;
    QHash<QByteArray, std::shared_ptr<QLibrary>> libraries;
};

Loaded &loaded()
{
    static Loaded state;
    return state;
}

QStringList moduleFolders()
{
    QStringList folders;
    if (QCoreApplication::instance())
        folders << QCoreApplication::applicationDirPath() + QStringLiteral("/modules");
#ifdef VELMORA_MODULE_BUILD_DIR
    folders << QStringLiteral(VELMORA_MODULE_BUILD_DIR);
#endif
    return folders;
}

} // namespace

QString ProgramModule::path(const char *name)
{
    const QString file = QStringLiteral("libvelmora-%1.so").arg(QLatin1String(name));
    for (const QString &folder : moduleFolders()) {
        const QFileInfo candidate(folder + QLatin1Char('/') + file);
        if (candidate.isFile())
            return candidate.absoluteFilePath();
    }
    return {};
}

bool ProgramModule::isLoaded(const char *name)
{
    Loaded &state = loaded();
    const QMutexLocker lock(&state.mutex);
    return state.libraries.contains(QByteArray(name));
}

void *ProgramModule::resolve(const char *name, const char *symbol)
{
    Loaded &state = loaded();
    const QMutexLocker lock(&state.mutex);
    std::shared_ptr<QLibrary> &library = state.libraries[QByteArray(name)];
    if (!library) {
        const QString file = path(name);
        if (file.isEmpty()) {
            state.libraries.remove(QByteArray(name));
            throw AppError(QStringLiteral("the program's module \"%1\" is missing").arg(QLatin1String(name)));
        }
        auto candidate = std::make_shared<QLibrary>(file);
        if (!candidate->load()) {
            const QString reason = candidate->errorString();
            state.libraries.remove(QByteArray(name));
            throw AppError(QStringLiteral("the program's module \"%1\" could not be loaded: %2")
                               .arg(QLatin1String(name), reason));
        }
        library = std::move(candidate);
    }
    void *address = reinterpret_cast<void *>(library->resolve(symbol));
    if (!address)
        throw AppError(QStringLiteral("the program's module \"%1\" lacks %2")
                           .arg(QLatin1String(name), QLatin1String(symbol)));
    return address;
}

} // namespace velmora
