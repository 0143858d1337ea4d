/*
 * Handles theme events: ToggleTheme flips the current mode, SetTheme takes the mode it carries,
 * and both are ignored once the bloc is closed.
 */
#include "core/theme/theme_bloc.h"

namespace velmora {

void ThemeBloc::add(const ThemeEvent &event)
{
    if (isClosed())
        return;
    std::visit(
        [this](const auto &e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, ToggleTheme>)
                emit(ThemeState{state().mode == ThemeMode::light ? ThemeMode::dark : ThemeMode::light});
            else
                emit(ThemeState{e.mode});
        },
        event);
}

} // namespace velmora
