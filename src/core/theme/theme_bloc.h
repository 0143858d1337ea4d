#pragma once

#include "core/bloc/cubit.h"

#include <variant>

namespace velmora {

enum class ThemeMode { light, dark };

struct ThemeState {
    ThemeMode mode = ThemeMode::light;

    friend bool operator==(const ThemeState &, const ThemeState &) = default;
};

struct ToggleTheme {
};
struct SetTheme {
    ThemeMode mode = ThemeMode::light;
};
using ThemeEvent = std::variant<ToggleTheme, SetTheme>;

// The theme mode of the application, changed only by events. Nothing in the program
// sends one today, so the mode stays light; start-up creates the holder itself.
class ThemeBloc final : public Cubit<ThemeState> {
    Q_OBJECT
public:
    explicit ThemeBloc(QObject *parent = nullptr)
        : Cubit<ThemeState>(ThemeState{}, parent)
    {
    }

    void add(const ThemeEvent &event);
};

} // namespace velmora
