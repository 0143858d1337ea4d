/*
 * Loads the program's modules on first use and looks up symbols in them. resolve() goes through
 * one process-wide table under its mutex, finds the file with path() and keeps the library in the
 * table for later calls. A failed load leaves no entry, so the next call tries again.
 */
#include "core/platform/program_module.h"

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

// Created on the first call; C++ makes that initialization safe between threads.
Loaded &loaded()
{
    static Loaded state;
    return state;
}

// Only the program's own folder: a search path (or the folder of the machine it was built on)
// would let a program load libraries of another version or of nobody's.
QString moduleFolder()
{
    // applicationDirPath needs the application object. The empty result makes path() empty too,
    // and resolve() then reports the module missing.
    if (!QCoreApplication::instance())
        return {};
    return QCoreApplication::applicationDirPath() + QStringLiteral("/modules");
}

} // namespace

QString ProgramModule::path(const char *name)
{
    const QString folder = moduleFolder();
    if (folder.isEmpty())
        return {};
    const QFileInfo candidate(folder + QStringLiteral("/libvelmora-%1.so").arg(QLatin1String(name)));
    return candidate.isFile() ? candidate.absoluteFilePath() : QString();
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
    // Held while loading, so two threads cannot load the same module twice.
    const QMutexLocker lock(&state.mutex);
    // The lookup inserts an empty entry for a new name. Both failure paths must remove it, or
    // isLoaded() would report the module as loaded; `library` dangles after that.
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
    // The library stays loaded even when the symbol is missing.
    if (!address)
        throw AppError(QStringLiteral("the program's module \"%1\" lacks %2")
                           .arg(QLatin1String(name), QLatin1String(symbol)));
    return address;
}

} // namespace velmora
