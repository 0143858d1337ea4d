#pragma once

// Shared pieces of the products screens' tests: the repository against an in-process
// simulator (products/product_test_support.h), the products page in a shown window with
// a fake form opener, and pictures of the screens under build/screens/.

#include "products/product_test_support.h"
#include "support/event_waits.h"

#include "features/products/bloc/products_cubit.h"
#include "ui/widgets/lazy_list_view.h"
#include "features/products/view/product_widget.h"
#include "features/products/view/products_screen.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/modal_surface.h"
#include "ui/widgets/network_image.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <any>
#include <functional>
#include <memory>
#include <optional>

namespace products_ui_test {

using namespace products_test;

inline const QString kScreens = QStringLiteral(VELMORA_SCREENS_DIR);

inline void prepare()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    applyAppTheme(*qApp);
    ModalSurface::setAnimationsEnabled(false);
}

inline void grab(QWidget *window, const QString &name)
{
    QDir().mkpath(kScreens);
    QCoreApplication::processEvents();
    QTest::qWait(30);
    window->grab().save(kScreens + QStringLiteral("/products-") + name + QStringLiteral(".png"));
}

template <typename W>
W *find(QWidget *root, const QString &name)
{
    return root ? root->findChild<W *>(name) : nullptr;
}

// A left click in the middle of a widget (or at `at`).
inline void click(QWidget *w, std::optional<QPoint> at = std::nullopt)
{
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at.value_or(w->rect().center()));
}

// The products page in a window against the simulator.
struct PageFixture : ProductsFixture {
    QTemporaryDir prefsDir;
    PreferenceStore guidePrefs{prefsDir.filePath(QStringLiteral("guide.ini"))};
    std::unique_ptr<QWidget> window;
    ProductsScreen *screen = nullptr;
    QList<std::optional<Product>> formsOpened;
    std::any formResult;

    explicit PageFixture(QSize size = {1280, 820}, bool guideSeen = true, int guideRetryMs = 300,
                         const std::function<void(PageFixture &)> &beforeStart = {})
    {
        prepare();
        if (beforeStart)
            beforeStart(*this);
        // Pictures of the catalogue come from the simulator.
        NetworkImage::setNetwork(&network);
        if (guideSeen)
            guidePrefs.setBool(QStringLiteral("products.quick_price_guide_seen.v1"), true);
        window = std::make_unique<QWidget>();
        window->resize(size);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto cubit = std::make_unique<ProductsCubit>(*repo, ProductsCubit::Options{std::chrono::milliseconds(20), {}});
        ProductsScreen::Navigation nav;
        nav.openForm = [this](std::optional<Product> p) { return openForm(this, std::move(p)); };
        nav.preferences = &guidePrefs;
        nav.guideRetryMs = guideRetryMs;
        ProductsCubit *holder = cubit.get();
        screen = new ProductsScreen(std::move(cubit), std::move(nav));
        layout->addWidget(screen);
        fireAndForget(holder->fetchCategoriesFromProducts(), QStringLiteral("test.start"));
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("window not exposed");
        // Keys go to the focus the program gives only in the active window.
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("window not active");
    }
    ~PageFixture() { NetworkImage::setNetwork(nullptr); }

    static QCoro::Task<std::any> openForm(PageFixture *f, std::optional<Product> p)
    {
        f->formsOpened << p;
        co_return f->formResult;
    }

    [[nodiscard]] ProductsCubit &cubit() const { return screen->cubit(); }
    [[nodiscard]] bool loaded() const
    {
        const ProductsState &s = cubit().state();
        return !s.categoriesLoading && !s.productsLoading && !s.categories.isEmpty();
    }
    void waitLoaded() const { QTRY_VERIFY_WITH_TIMEOUT(loaded(), test_support::kEventWaitMs); }
    template <typename W>
    W *find(const QString &name) const
    {
        return window->findChild<W *>(name);
    }
    // Visible widgets of a name (hidden spare rows and deleted ones left out).
    [[nodiscard]] QWidget *shown(const QString &name) const
    {
        for (QWidget *w : window->findChildren<QWidget *>(name))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    void resize(int width, int height = 820)
    {
        window->resize(width, height);
        QCoreApplication::processEvents();
        QTest::qWait(20);
    }
    [[nodiscard]] ModalSurface *surface() const
    {
        const QList<ModalSurface *> open = ModalSurface::openSurfaces(window.get());
        return open.isEmpty() ? nullptr : open.last();
    }
    // The button of the top sheet or dialog that reads `text`.
    [[nodiscard]] QPushButton *surfaceButton(const QString &text) const
    {
        ModalSurface *top = surface();
        if (top)
            for (QPushButton *b : top->findChildren<QPushButton *>())
                if (b->text() == text)
                    return b;
        return nullptr;
    }
};

} // namespace products_ui_test
