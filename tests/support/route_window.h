#pragma once

// The route table without the shell or the root application, for a test of the pages the
// routes build: the router over a test's registry, signed in as the owner, its view in a
// plain window. A test of the whole program uses whole_app.h instead.

#include "app/app_routes.h"
#include "core/di/service_registry.h"
#include "core/session/auth_session.h"
#include "core/session/user.h"
#include "features/stores/bloc/active_store_cubit.h"
#include "ui/router/app_router.h"

#include <QSize>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace test_support {

// The router over `registry`'s routes, with `session` signed in as the simulator's owner (id
// 7); the pages that follow the active store read `activeStore`.
inline std::unique_ptr<velmora::AppRouter> ownerRouter(velmora::AuthSession &session, velmora::ServiceRegistry &registry,
                                                       velmora::ActiveStoreCubit *activeStore)
{
    auto user = std::make_shared<velmora::User>();
    user->id = 7;
    user->role = QStringLiteral("owner");
    session.setUser(user);
    return std::make_unique<velmora::AppRouter>(session, velmora::appRoutes(registry, {nullptr, nullptr, activeStore}),
                                                velmora::AppRouterOptions{{}, false});
}

// A window of its own holding `view` edge to edge, shown at `size`.
inline std::unique_ptr<QWidget> showInWindow(QWidget *view, QSize size)
{
    auto window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    window->resize(size);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        qWarning("window not exposed");
    return window;
}

} // namespace test_support
