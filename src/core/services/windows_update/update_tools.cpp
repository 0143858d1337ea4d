#include "core/services/windows_update/update_tools.h"

#include "core/platform/program_module.h"

namespace velmora {

const UpdateTools &updateTools()
{
    using Entry = const UpdateTools *();
    // A failed load throws out of the initialisation, so the next call tries again.
    static const UpdateTools *const tools = ProgramModule::function<Entry>(kUpdateToolsModule, kUpdateToolsEntry)();
    return *tools;
}

} // namespace velmora
