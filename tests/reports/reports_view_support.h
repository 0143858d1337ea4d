/*
 * Builds a signed-in window whose pages come from the real routes and whose repositories send
 * through the fixture's own API client. ViewFixture fills the registry, makes the router from it
 * and shows the router's view; a test then reaches widgets with find, page and snack. The free
 * helpers click a button, save a picture or read labels back from what was found.
 */
#pragma once

// The reports screens against an in-process simulator: the real route table over a registry
// that holds the reports' repositories and holders, a signed-in owner, and small helpers to
// find, press and photograph widgets.

#include "reports_test_support.h"

#include "support/route_window.h"
#include "app/app_routes.h"
#include "core/di/service_registry.h"
#include "features/dashboard/bloc/dashboard_cubit.h"
#include "features/dashboard/data/dashboard_repository_impl.h"
#include "features/dashboard/view/widgets/settlement_widget.h"
#include "features/settlements/bloc/settlement_cubit.h"
#include "features/settlements/data/settlement_repository_impl.h"
#include "features/stores/bloc/active_store_cubit.h"
#include "features/stores/data/stores_repository_impl.h"
#include "ui/router/app_router.h"
#include "ui/widgets/my_snack_bar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

namespace reports_test {

inline const QString screensDir = QStringLiteral(VELMORA_SCREENS_DIR);

struct ViewFixture : ReportsFixture {
    ServiceRegistry registry;
    StoresRepositoryImpl stores{*api};
    ActiveStoreCubit activeStore{stores};
    std::unique_ptr<AppRouter> router;
    std::unique_ptr<QWidget> window;

    // The base class has already signed in when this body runs. Registrations come before the
    // router that receives the registry, and the router before the window that shows its view.
    explicit ViewFixture(int width = 1000, int height = 800)
    {
        ApiService *client = api.get();
        registry.registerLazySingleton<SettlementRepository>([client] { return std::make_unique<SettlementRepositoryImpl>(*client); });
        // The cubit factories keep this raw pointer and look the repository up when they are
        // called, so the fixture must stay at one address while the router is in use.
        ServiceRegistry *r = &registry;
        registry.registerFactory<SettlementCubit>(
            [r] { return std::make_unique<SettlementCubit>(r->get<SettlementRepository>()); });
        registry.registerLazySingleton<DashboardRepository>([client] { return std::make_unique<DashboardRepositoryImpl>(*client); });
        registry.registerFactory<DashboardCubit>([r] { return std::make_unique<DashboardCubit>(r->get<DashboardRepository>()); });
        router = test_support::ownerRouter(session, registry, &activeStore);
        window = test_support::showInWindow(router->view(), {width, height});
        window->setObjectName(QStringLiteral("test-window"));
    }

    // Members are destroyed only after this body, so the window goes while the router, the
    // registry and the session still exist.
    ~ViewFixture() { window.reset(); }

    template <typename T>
    [[nodiscard]] T *find(const QString &name) const
    {
        return window->findChild<T *>(name);
    }
    template <typename T>
    [[nodiscard]] T *page() const
    {
        // Null when the current page is of another type, which lets a test check the kind of page
        // as well as reach it.
        return qobject_cast<T *>(router->currentPage());
    }
    [[nodiscard]] QString snack() const
    {
        // No bar and a bar without its message label both read as an empty string.
        QWidget *bar = MySnackBar::current(window.get());
        auto *label = bar ? bar->findChild<QLabel *>(QStringLiteral("snack-bar-message")) : nullptr;
        return label ? label->text() : QString();
    }
};

inline void press(QAbstractButton *button)
{
    // A failed check returns from this function only; the calling test carries on with its next
    // step.
    QVERIFY(button);
    QVERIFY(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
}

inline void grabTo(QWidget *w, const QString &name)
{
    QTest::qWait(200);
    QApplication::processEvents();
    QDir().mkpath(screensDir);
    const QString path = screensDir + u'/' + name + QStringLiteral(".png");
    QVERIFY2(w->grab().save(path), qPrintable(path));
}

// The texts of every label under `root` with that object name, in tree order.
inline QStringList textsOf(QWidget *root, const QString &name)
{
    // The search goes through all levels below root and counts hidden labels too.
    QStringList out;
    for (QLabel *l : root->findChildren<QLabel *>(name))
        out.append(l->text());
    return out;
}

} // namespace reports_test
