#pragma once

#include "ui/widgets/toggle_switch.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QWidget>

class QLabel;
class QToolButton;

namespace velmora {

class CircularProgress;

// Small pieces the schedule and coverage pages share.

// The page's top bar: a back button and the title.
class SettingsPageBar final : public QWidget {
    Q_OBJECT
public:
    SettingsPageBar(const QString &title, const QString &objectNamePrefix, QWidget *parent = nullptr);
    [[nodiscard]] QToolButton *backButton() const { return _back; }

Q_SIGNALS:
    void backPressed();

private:
    QToolButton *_back;
};

// A full-width filled button in the brand colour with an icon before its label; while
// busy a small white ring takes the icon's place and the button takes no presses.
class IconProgressButton final : public QPushButton {
    Q_OBJECT
public:
    IconProgressButton(const QString &label, const QString &iconName, QWidget *parent = nullptr);
    void setBusy(bool busy);
    [[nodiscard]] bool isBusy() const { return _busy; }
    [[nodiscard]] QString label() const;

private:
    QLabel *_icon;
    QLabel *_text;
    CircularProgress *_ring;
    bool _busy = false;
};

// A white bar along the bottom of a page holding one button.
[[nodiscard]] QWidget *bottomButtonBar(QWidget *button, const QString &objectName);

// The shared feature icons of the schedule and coverage pages.
namespace ScheduleIcons {
inline constexpr const char *arrowForward = "arrow_forward";
inline constexpr const char *add = "add";
inline constexpr const char *deleteIcon = "delete";
inline constexpr const char *bedtime = "bedtime";
inline constexpr const char *info = "info";
inline constexpr const char *save = "save";
inline constexpr const char *map = "map";
inline constexpr const char *radar = "radar";
inline constexpr const char *tune = "tune";
inline constexpr const char *locationOn = "location_on";
inline constexpr const char *locationOff = "location_off";
inline constexpr const char *touchApp = "touch_app";
inline constexpr const char *check = "check";
} // namespace ScheduleIcons

} // namespace velmora
