/*
 * Gives coverage page tests one fixture that ties a repository and a tile provider to the
 * simulated server and adds a window with an empty, margin-free layout. Widgets placed in that
 * window can then be found by object name, as can the current snack bar's text and the open modal
 * surface. Call show before relying on anything that needs an exposed window.
 */
#pragma once

// The coverage page's tests: the holder against the simulator, its tiles from the simulator,
// and a window to show things in.

#include "../schedule/owner_sim_client.h"

#include "features/stores/bloc/delivery_coverage_cubit.h"
#include "features/stores/data/delivery_coverage_repository_impl.h"
#include "ui/map/tile_provider.h"
#include "ui/widgets/modal_surface.h"
#include "ui/widgets/my_snack_bar.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace coverage_view {

using namespace velmora;
using namespace sim_client;

inline const QString kScreens = QStringLiteral(VELMORA_SCREENS_DIR);

struct ViewFixture : SimClient {
    DeliveryCoverageRepositoryImpl repository{*api};
    TileProvider tiles{TileSource{sim.baseUrl().toString() + QStringLiteral("/tiles/{z}/{x}/{y}.png"),
                                  QStringLiteral("app.velmora.test")}};
    // Declared last and so destroyed first: widgets in the window may still use the repository and
    // the tiles above.
    std::unique_ptr<QWidget> window;

    explicit ViewFixture(QSize size = {1280, 800})
    {
        window = std::make_unique<QWidget>();
        window->resize(size);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
    }
    void show()
    {
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("window not exposed");
    }
    template <typename W>
    W *find(const QString &name) const
    {
        return window->findChild<W *>(name);
    }
    [[nodiscard]] QString text(const QString &labelName) const
    {
        auto *l = find<QLabel>(labelName);
        // The marker tells a missing label from one whose text is empty.
        return l ? l->text() : QStringLiteral("<none>");
    }
    [[nodiscard]] QString snack() const
    {
        QWidget *bar = MySnackBar::current(window.get());
        auto *label = bar ? bar->findChild<QLabel *>(QStringLiteral("snack-bar-message")) : nullptr;
        return label ? label->text() : QString();
    }
    [[nodiscard]] ModalSurface *surface() const
    {
        const auto open = ModalSurface::openSurfaces(window.get());
        // Null when nothing is open, otherwise the last surface in the list.
        return open.isEmpty() ? nullptr : open.last();
    }
    void save(const QString &name) const
    {
        // Lets posted layout and repaint events run first, so that the picture shows the present
        // state.
        QApplication::processEvents();
        QDir().mkpath(kScreens);
        const QString path = kScreens + u'/' + name + QStringLiteral(".png");
        if (!window->grab().save(path))
            qWarning("could not save %s", qPrintable(path));
    }
};

} // namespace coverage_view
