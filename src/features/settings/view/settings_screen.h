#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace velmora {

class ActiveStoreCubit;
class AppRouter;
class ProfileCubit;

// The settings section: a short menu of the pages where the owner sets up employees,
// printers and the active store. The entries follow the user's role and the active store.
// A back action here leads to the orders.
class SettingsScreen final : public QWidget {
    Q_OBJECT
public:
    SettingsScreen(AppRouter &router, ProfileCubit *profile, ActiveStoreCubit *activeStore, QWidget *parent = nullptr);

    // What the back key does on this page: go to the orders instead of closing it.
    void back();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void _rebuild();

    AppRouter &_router;
    QPointer<ProfileCubit> _profile;
    QPointer<ActiveStoreCubit> _activeStore;
    QVBoxLayout *_list = nullptr;
    QPointer<QWidget> _entries;
};

} // namespace velmora
