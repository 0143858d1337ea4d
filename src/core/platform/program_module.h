#pragma once

#include <QString>

namespace velmora {

// The parts of the program that pull in large libraries of their own (the sound stack, the
// print server's client) are built as modules and loaded the first time they are needed.
// Linked in, they would make every start map and bind some thirty libraries that the first
// frame never uses, and keep them in the memory of a session that never prints.
//
// A module is the shared library "libvelmora-<name>.so" in the folder "modules" beside the
// program, and nowhere else: an installed program and an update carry that folder whole (the
// build tree gives each of its programs a link "modules" to the modules it built).
class ProgramModule {
public:
    // The address of `symbol` in module `name`, the module loaded on first use (and never
    // unloaded). Throws AppError naming the module and the loader's reason when the module
    // or the symbol is missing. Safe from any thread.
    static void *resolve(const char *name, const char *symbol);

    template <typename Function>
    static Function *function(const char *name, const char *symbol)
    {
        return reinterpret_cast<Function *>(resolve(name, symbol));
    }

    // Whether module `name` has been loaded in this process (for tests and measurements).
    [[nodiscard]] static bool isLoaded(const char *name);
    // The file module `name` is loaded from; empty when the program's folder lacks it.
    [[nodiscard]] static QString path(const char *name);
};

} // namespace velmora
