#pragma once

#include "features/stores/domain/store.h"

#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

namespace velmora {

class ActiveStoreCubit;
struct ActiveStoreState;

// The picker of another store. It only picks: the caller switches. The rows are the
// stores as they were when the picker opened; a reload meanwhile does not change them.
class SwitchStoresWidget final : public QWidget {
    Q_OBJECT
public:
    explicit SwitchStoresWidget(const ActiveStoreState &state, QWidget *parent = nullptr);

    // Opens the picker as a bottom sheet over the window of `context`; gives the tapped
    // store (the active one included), or nothing when it was closed without a choice.
    static QCoro::Task<std::optional<Store>> show(QWidget *context, const ActiveStoreCubit &cubit);

    [[nodiscard]] const QList<Store> &stores() const { return _stores; }

private:
    QList<Store> _stores;
};

} // namespace velmora
