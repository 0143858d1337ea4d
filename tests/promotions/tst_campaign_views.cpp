// The campaign screens against the simulator, found by their keys: the invitations tab, the
// detail page on the server's clock, the cards and the grid, the decision and proposal
// forms, the request panel, the prompt and opening an invitation. Each grabs pictures to
// screens/ in the build folder.

#include "campaign_test_support.h"
#include "support/event_waits.h"

#include "features/promotions/bloc/campaign_cubit.h"
#include "features/promotions/bloc/campaign_notification_monitor.h"
#include "core/platform/preference_store.h"
#include "features/promotions/domain/campaign_format.h"
#include "features/promotions/domain/campaign_texts.h"
#include "features/promotions/view/campaign_detail_screen.h"
#include "features/promotions/view/campaign_invitation_dialog.h"
#include "features/promotions/view/campaign_invitations_tab.h"
#include "features/promotions/view/campaign_proposal_dialog.h"
#include "features/promotions/view/campaign_request_dialog.h"
#include "features/promotions/view/campaign_widgets.h"
#include "support/json_compare.h"
#include "support/pull_clock.h"
#include "support/task_outcome.h"
#include "ui/kit_test_support.h"
#include "ui/router/app_router.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_tab_switcher.h"
#include "ui/widgets/app_text_field.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/modal_surface.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "support/operation_gates.h"
#include "features/promotions/domain/campaign_repository.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

using namespace campaign_test;

namespace {

// Pictures of the screens are saved to this folder, whose path the build hands in as a macro. Many
// of the tests build a cubit over the simulator, place a screen in a window with makeWindow() and
// fill(), let the cubit load and then look widgets up by object name, so those names are part of
// what is tested. The pictures are for the eye: colours and pixels are checked on images taken in
// the test, and none is compared with a stored picture.
const QString screensDir = QStringLiteral(VELMORA_SCREENS_DIR);

// Gives a shown window laid out right to left. If it is not exposed or active in time it just
// warns, and the test goes on to its own checks. The caller owns the window and the window owns
// the page put into it, so tests declare the cubit first: the window, and with it the page, then
// goes before the cubit the page uses.
std::unique_ptr<QWidget> makeWindow(int width, int height = 820)
{
    auto w = std::make_unique<QWidget>();
    w->setObjectName(QStringLiteral("test-window"));
    w->setLayoutDirection(Qt::RightToLeft);
    w->resize(width, height);
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        qWarning("window not exposed");
    // Keys go to the focused widget only in the active window.
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w.get()))
        qWarning("window not active");
    return w;
}

// The page fills the window, as a routed page does.
template <typename W>
W *fill(QWidget *window, W *page)
{
    // Hands the page over to the window, which deletes it. setParent() also hides a widget, so
    // show() has to come after it.
    page->setParent(window);
    page->setGeometry(window->rect());
    page->show();
    QApplication::processEvents();
    return page;
}

void grab(QWidget *window, const QString &name)
{
    QDir().mkpath(screensDir);
    QApplication::processEvents();
    // Leaves time for paints that are still on their way before the picture is taken.
    QTest::qWait(60);
    // A failing QVERIFY returns from this helper alone: the test is marked as failed, but its
    // caller carries on.
    QVERIFY(window->grab().save(screensDir + QStringLiteral("/campaign_") + name + QStringLiteral(".png")));
}

// Finds a descendant by type and object name. A null root gives null, so the result of
// topSurface() can be passed in directly. Visibility plays no part in the search, which is why
// callers check isVisible() where it counts.
template <typename T>
T *find(QWidget *root, const QString &name)
{
    return root ? root->findChild<T *>(name) : nullptr;
}

using velmora::test::topSurface;

// The text of the message bar shown in `window`, empty when none shows.
QString shownMessage(QWidget *window)
{
    for (QLabel *label : window->findChildren<QLabel *>(QStringLiteral("snack-bar-message")))
        if (label->isVisible())
            return label->text();
    return QString();
}

// Counts the events of one type that reach any of `watched`.
struct EventCount : QObject {
    QEvent::Type type;
    int count = 0;
    // Watches the given cards as an event filter. Qt drops a filter whose object is destroyed, so
    // a counter that is local to a test may go before the cards.
    EventCount(QEvent::Type t, const QList<CampaignProductCard *> &watched)
        : type(t)
    {
        for (QWidget *w : watched)
            w->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == type)
            ++count;
        // Returns false so that the event still reaches the card; counting must not change what is
        // counted.
        return false;
    }
};

// A clock that stands still until a test adds milliseconds to `*ms`. It replaces the time source
// of a cubit, so that a deadline days away is crossed without waiting.
struct ManualElapsed {
    std::shared_ptr<qint64> ms = std::make_shared<qint64>(0);
    [[nodiscard]] ElapsedSource source() const
    {
        // The returned function captures the shared pointer and not `this`, so it sees later
        // changes of the value and stays valid if this object goes first.
        auto p = ms;
        return [p] { return *p; };
    }
};

// A router over the given session whose pages are blank widgets. The tests ask it for location(),
// so the contents of a page do not matter.
struct Routes {
    AppRouter router;
    explicit Routes(AuthSession &session)
        : router(session, routes(), AppRouterOptions{{}, false})
    {
    }
    static std::vector<RouteDefinition> routes()
    {
        std::vector<RouteDefinition> table;
        // /orders serves as a page outside the campaigns, where a prompt may open. The last
        // pattern takes the invitation id as a parameter, so /promotions/campaigns/12 has a route.
        for (const char *p : {"/orders", "/promotions/campaigns", "/promotions/campaigns/:invitationId"}) {
            RouteDefinition r;
            r.pattern = QString::fromLatin1(p);
            r.name = r.pattern;
            r.builder = [](const RouteContext &) -> QWidget * { return new QWidget; };
            table.push_back(r);
        }
        return table;
    }
};

// The real campaign repository with a gate: the list's, the open campaigns' and the
// invitation's answers can be held.
class GatedCampaignRepository final : public CampaignRepository {
public:
    enum class Op { list, opportunities, detail };
    explicit GatedCampaignRepository(CampaignRepository &real)
        : _real(real)
    {
    }
    // After hold() the answers of that operation wait until release(). isWaiting() tells that one
    // has arrived at the gate, which tests wait for before they look at the state in between, and
    // calls() counts the calls made.
    void hold(Op op) { _gates.hold(op); }
    void release(Op op) { _gates.release(op); }
    [[nodiscard]] bool isWaiting(Op op) const { return _gates.isWaiting(op); }
    [[nodiscard]] int calls(Op op) const { return _gates.calls(op); }

    // The real call is the argument and a QCoro task starts at once, so the request goes out as
    // usual and the gate holds back its answer, not the sending.
    QCoro::Task<ApiResult<CampaignPage>> list(qint64 page) override { return _gates.pass(Op::list, _real.list(page)); }
    QCoro::Task<ApiResult<CampaignOpportunities>> opportunities(qint64 page) override
    {
        return _gates.pass(Op::opportunities, _real.opportunities(page));
    }
    // Operations without a gate go straight through, so while a reload is held a decision can
    // still reach the simulator.
    QCoro::Task<ApiResult<std::optional<CampaignAttention>>> attention() override { return _real.attention(); }
    QCoro::Task<ApiResult<CampaignNotices>> notices(qint64 afterId) override { return _real.notices(afterId); }
    QCoro::Task<ApiResult<CampaignDetail>> detail(qint64 id) override { return _gates.pass(Op::detail, _real.detail(id)); }
    QCoro::Task<ApiResult<CampaignDetail>> viewed(qint64 id) override { return _real.viewed(id); }
    QCoro::Task<ApiResult<CampaignDetail>> respond(qint64 id, qint64 itemId, Json body) override
    {
        return _real.respond(id, itemId, std::move(body));
    }
    QCoro::Task<ApiResult<CampaignDetail>> decline(qint64 id) override { return _real.decline(id); }
    QCoro::Task<ApiResult<CampaignDetail>> addProduct(qint64 id, Json body) override
    {
        return _real.addProduct(id, std::move(body));
    }
    QCoro::Task<ApiResult<QList<ProductMinimalEntity>>> products(qint64 id) override { return _real.products(id); }
    QCoro::Task<ApiResult<CampaignRequestProducts>> requestProducts(qint64 campaignId) override
    {
        return _real.requestProducts(campaignId);
    }
    QCoro::Task<ApiResult<CampaignDetail>> requestParticipation(qint64 campaignId, Json body) override
    {
        return _real.requestParticipation(campaignId, std::move(body));
    }

private:
    // A reference, so the real repository must outlive this one. The tests declare the fixture
    // first, which gives that order.
    CampaignRepository &_real;
    test_support::OperationGates<Op> _gates;
};

// How many pixels of `image` are near `colour`.
int pixelsNear(const QImage &image, QColor colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The differences of the three channels are added up, and a sum below 60 out of a
            // possible 765 counts as near. This takes in pixels that are slightly blended along
            // the edge of a shape.
            n += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) + std::abs(c.blue() - colour.blue()) < 60
                     ? 1
                     : 0;
        }
    return n;
}

// How far `a` lies from `b`, channel by channel.
int colourDistance(QColor a, QColor b)
{
    // 0 for equal colours, 765 for black against white. Transparency is left out.
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The panel as the window draws it: the card's fill inside, its border along the edge, and a
// rounded corner where the page shows through; a picture of it goes to screens/.
void expectCard(QWidget *panel, const QString &picture)
{
    // A failing check leaves just this helper, so a caller goes on with its next line while the
    // test is already marked as failed.
    QVERIFY(panel && panel->isVisible());
    QWidget *window = panel->window();
    QApplication::processEvents();
    // The panel's place in the window is worked out because the window is grabbed and not the
    // panel: what shows through behind the rounded corners has to be in the picture.
    const QRect at(panel->mapTo(window, QPoint()), panel->size());
    // The points sampled below need room: (10, 10) must lie inside the panel, and the middle of
    // each edge must be clear of the corners.
    QVERIFY(at.width() > 60 && at.height() > 40);
    const QImage shot = window->grab(at).toImage();
    QDir().mkpath(screensDir);
    // The saved picture takes 12 pixels more on each side, so that the border and the corners can
    // be seen against the page. The checks use the exact cut.
    QVERIFY(window->grab(at.adjusted(-12, -12, 12, 12)).save(screensDir + QStringLiteral("/campaign_") + picture + QStringLiteral(".png")));
    const QColor card = QColor::fromRgba(AppColors::card);
    const QColor border = QColor::fromRgba(AppColors::border);
    // Inside, clear of the text: the padding's corner.
    QVERIFY2(colourDistance(shot.pixelColor(10, 10), card) < 12, qPrintable(shot.pixelColor(10, 10).name()));
    // The border along each edge, halfway along.
    for (const QPoint edge : {QPoint(shot.width() / 2, 0), QPoint(shot.width() / 2, shot.height() - 1), QPoint(0, shot.height() / 2),
                              QPoint(shot.width() - 1, shot.height() / 2)})
        QVERIFY2(colourDistance(shot.pixelColor(edge), border) < 24,
                 qPrintable(QStringLiteral("%1 at %2,%3").arg(shot.pixelColor(edge).name()).arg(edge.x()).arg(edge.y())));
    // Rounded: the frame's own corner is neither border nor fill.
    QVERIFY2(colourDistance(shot.pixelColor(0, 0), border) >= 12, qPrintable(shot.pixelColor(0, 0).name()));
}

} // namespace

// Each case builds its own fixture and windows. What the cases share belongs to the application:
// the theme and the animation switch set in initTestCase(). A case that changes the theme has to
// put it back.
class TestCampaignViews : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        applyAppTheme(*qApp);
        // Without animations a dialog is at its final place as soon as it shows, which the corner
        // pixels read in prompt() depend on.
        ModalSurface::setAnimationsEnabled(false);
    }

    void invitationsTab()
    {
        CampaignFixture f;
        // Without an invitation id the cubit serves the list; tests of the detail page pass an id
        // instead. The null at the end means no monitor tells it of new notices, so it does not
        // reload on its own account.
        CampaignCubit cubit(f.repository, f.stores, std::nullopt, nullptr);
        QList<qint64> opened;
        auto window = makeWindow(1280);
        auto *tab = fill(window.get(), new CampaignInvitationsTab(cubit, [&](qint64 id) { opened << id; }));
        // Runs the event loop until the load has ended. The processEvents() after it lets the page
        // lay out and show what the new state brought.
        QCoro::waitFor(cubit.load());
        QApplication::processEvents();
        QVERIFY(find<QWidget>(tab, QStringLiteral("campaign-tab-switcher")));
        // A new invitation is highlighted; a declined one and one past its deadline say so.
        QCOMPARE(find<QLabel>(tab, QStringLiteral("campaign-badge-12"))->text(), campaign_texts::badgeNew);
        QCOMPARE(find<QLabel>(tab, QStringLiteral("campaign-badge-4"))->text(), campaign_texts::badgeAgreed);
        QVERIFY(find<QLabel>(tab, QStringLiteral("campaign-closed-badge-6")));
        QCOMPARE(find<QLabel>(tab, QStringLiteral("campaign-closed-badge-6"))->text(), campaign_texts::responseOver);
        QCOMPARE(find<QPushButton>(tab, QStringLiteral("campaign-open-12"))->text(), campaign_texts::openInvitation);
        auto *grid = find<PromotionCardGrid>(tab, QStringLiteral("campaign-invitation-grid"));
        QCOMPARE(grid->columnCount(), 3);
        // One card, one set of digits: the run windows in the Persian digits of the dates beside them.
        QStringList pills;
        // The pills have no key of their own, so they are found through the card that holds the
        // open button, by the colon in their times. Three are expected: the start, the answer
        // deadline and the daily run windows.
        for (const QLabel *label : find<QPushButton>(tab, QStringLiteral("campaign-open-12"))->parentWidget()->findChildren<QLabel *>())
            if (label->text().contains(QLatin1Char(':')))
                pills << label->text();
        QCOMPARE(pills.size(), 3);
        QVERIFY(pills.contains(campaign_texts::windowsPrefix + QStringLiteral("۱۱:۰۰ تا ۱۵:۰۰، ۱۹:۰۰ تا ۲۳:۳۰")));
        for (const QString &pill : pills)
            QVERIFY2(!pill.contains(QRegularExpression(QStringLiteral("[0-9]"))), qPrintable(pill));
        grab(window.get(), QStringLiteral("tab_1280"));
        find<QPushButton>(tab, QStringLiteral("campaign-open-12"))->click();
        QCOMPARE(opened, QList<qint64>{12});
        QVERIFY(find<QPushButton>(tab, QStringLiteral("campaign-more-invitations"))->isVisible());
        // Loads the next page and adds it to the list. It is the last one, so the button for more
        // goes and invitation 7 appears.
        QCoro::waitFor(cubit.load(true));
        QApplication::processEvents();
        QVERIFY(!find<QPushButton>(tab, QStringLiteral("campaign-more-invitations"))->isVisible());
        QVERIFY(find<QLabel>(tab, QStringLiteral("campaign-badge-7")));
        QCOMPARE(find<QLabel>(tab, QStringLiteral("campaign-badge-7"))->text(), campaign_texts::badgeOwnRequest);

        // No layout ties the page to the window, so its geometry has to be set by hand after each
        // change of the window's size.
        window->resize(600, 900);
        tab->setGeometry(window->rect());
        QApplication::processEvents();
        QCOMPARE(grid->columnCount(), 1);
        grab(window.get(), QStringLiteral("tab_600"));

        // The open campaigns: the closed one's button is disabled.
        tab->switcher()->setCurrentIndex(1);
        // The open campaigns come from a request of their own, which the cubit's load does not
        // wait for.
        QTRY_VERIFY(tab->requestPanel() && tab->requestPanel()->campaigns().size() == 3);
        QApplication::processEvents();
        QVERIFY(find<QPushButton>(tab, QStringLiteral("campaign-request-51"))->isEnabled());
        // The card of a closed campaign is still shown; just its button is disabled.
        QVERIFY(!find<QPushButton>(tab, QStringLiteral("campaign-request-53"))->isEnabled());
        window->resize(1280, 820);
        tab->setGeometry(window->rect());
        grab(window.get(), QStringLiteral("request_panel"));

        // Switching store: a new panel for the new store, and its own invitations.
        QVERIFY(f.switchTo(kOtherStore));
        QTRY_COMPARE(cubit.state().list.size(), 1);
        QApplication::processEvents();
        // The panel's object name carries the store id, so the new name shows that the panel was
        // replaced and not left with the campaigns of the first store.
        QCOMPARE(tab->requestPanel()->objectName(), QStringLiteral("campaign-request-panel-102"));
    }

    // The campaign pages reload as the other lists do: F5, or the wheel turned on past the top,
    // once for a long pull; both the invitations and the open campaigns.
    void reloadByF5AndByPulling()
    {
        CampaignFixture f;
        CampaignCubit cubit(f.repository, f.stores, std::nullopt, nullptr);
        auto window = makeWindow(1280);
        auto *tab = fill(window.get(), new CampaignInvitationsTab(cubit, {}));
        QCoro::waitFor(cubit.load());
        QTRY_VERIFY(tab->requestPanel() && !tab->requestPanel()->campaigns().isEmpty());
        QApplication::processEvents();
        f.sim.clearRequestLog();
        // Both counters start after the log was cleared, so the first load is not in them and F5
        // brings each to 1.
        const auto lists = [&f] { return f.calls("GET").size(); };
        const auto panels = [&f] { return f.calls("GET", QStringLiteral("/opportunities")).size(); };
        // Both reloads ended: the list's and the panel's.
        const auto settled = [&cubit, tab] { return !cubit.state().loading && tab->requestPanel() && !tab->requestPanel()->isLoading(); };
        QTest::keyClick(tab, Qt::Key_F5);
        QTRY_COMPARE(lists(), 1);
        QTRY_COMPARE(panels(), 1);
        QTRY_VERIFY(settled());
        test_support::PullClock wheel(tab);
        // Running total of reloads: 1 after F5, 2 after the pull on the invitations and 3 after
        // the one on the open campaigns. Each pull reloads both, whichever of the two is on
        // screen.
        int reloads = 1;
        for (const char *name : {"campaign-invitations-scroll", "campaign-active-scroll"}) {
            auto *scroll = find<QAbstractScrollArea>(tab, QString::fromLatin1(name));
            tab->switcher()->setCurrentIndex(scroll->objectName() == QLatin1String("campaign-active-scroll") ? 1 : 0);
            QApplication::processEvents();
            QVERIFY(scroll->isVisible());
            // The wheel rested since the last pull; then one long pull: three notches reload,
            // and the wheel turned on for nine more once the reloads ended is still that pull.
            wheel.rest();
            test_support::turnWheel(scroll->viewport(), 3);
            ++reloads;
            QTRY_COMPARE(lists(), reloads);
            QTRY_COMPARE(panels(), reloads);
            // The reloads must have ended before the wheel turns on. Otherwise a reload that does
            // not happen could be put down to one still running.
            QTRY_VERIFY(settled());
            test_support::turnWheel(scroll->viewport(), 9);
            // A reload a notch asked for would be sent within a turn of the loop of the wheel's
            // last notch; 100 ms is many turns.
            QTest::qWait(100);
            QCOMPARE(lists(), reloads);
            QCOMPARE(panels(), reloads);
        }
        QVERIFY(!cubit.state().loading);
    }

    // A pull shows the refresh ring over the page until both the list and the open campaigns
    // have answered, and reloads each once.
    void aPullShowsTheRingUntilBothAnswer()
    {
        CampaignFixture f;
        GatedCampaignRepository gated(f.repository);
        CampaignCubit cubit(gated, f.stores, std::nullopt, nullptr);
        auto window = makeWindow(1280);
        auto *tab = fill(window.get(), new CampaignInvitationsTab(cubit, {}));
        QCoro::waitFor(cubit.load());
        QTRY_VERIFY(tab->requestPanel() && !tab->requestPanel()->campaigns().isEmpty());
        QApplication::processEvents();
        auto *scroll = find<QAbstractScrollArea>(tab, QStringLiteral("campaign-invitations-scroll"));
        auto *ring = find<CircularProgress>(tab, QStringLiteral("campaign-invitations-refreshing"));
        QVERIFY(ring);
        QVERIFY(!ring->isVisible());
        // Counted after the first load, so the plus one at the end is the reload asked for by the
        // pull.
        const int lists = gated.calls(GatedCampaignRepository::Op::list);
        const int panels = gated.calls(GatedCampaignRepository::Op::opportunities);
        // The gates close before the pull, so both answers hang and the ring stays up for as long
        // as the checks need it.
        gated.hold(GatedCampaignRepository::Op::list);
        gated.hold(GatedCampaignRepository::Op::opportunities);
        // Negative notches turn the wheel up. The page is already at its top, so they count as a
        // pull.
        velmora::test::wheelOver(scroll->viewport(), -3);
        QTRY_VERIFY(gated.isWaiting(GatedCampaignRepository::Op::list));
        QTRY_VERIFY(gated.isWaiting(GatedCampaignRepository::Op::opportunities));
        QVERIFY(ring->isVisible());
        QCOMPARE(ring->size(), QSize(24, 24));
        QCOMPARE(ring->colour(), QColor::fromRgba(kCampaignBrand));
        // Over the top of the page, in its middle; the list stays on screen.
        const QRect view(scroll->viewport()->mapTo(tab, QPoint()), scroll->viewport()->size());
        const QRect at(ring->mapTo(tab, QPoint()), ring->size());
        QVERIFY(view.contains(at));
        QVERIFY(at.top() - view.top() < 40);
        // One pixel of play, since the centre of a rectangle is rounded when a width is even.
        QVERIFY(std::abs(at.center().x() - view.center().x()) <= 1);
        QVERIFY(find<QWidget>(tab, QStringLiteral("campaign-invitation-grid"))->isVisible());
        grab(window.get(), QStringLiteral("tab_refreshing"));
        // The answers are let go one after the other, so that a ring which hides at the first of
        // them is caught.
        gated.release(GatedCampaignRepository::Op::list);
        QTRY_VERIFY(!cubit.state().loading);
        QVERIFY(ring->isVisible()); // the open campaigns have not answered yet
        gated.release(GatedCampaignRepository::Op::opportunities);
        QTRY_VERIFY(!ring->isVisible());
        QCOMPARE(gated.calls(GatedCampaignRepository::Op::list), lists + 1);
        QCOMPARE(gated.calls(GatedCampaignRepository::Op::opportunities), panels + 1);
    }

    // While the next page loads, "دعوت‌های بیشتر" is disabled and shows an 18 px ring in its
    // place; the last page takes the button away.
    void moreInvitationsShowsItsRing()
    {
        CampaignFixture f;
        GatedCampaignRepository gated(f.repository);
        CampaignCubit cubit(gated, f.stores, std::nullopt, nullptr);
        auto window = makeWindow(1280);
        auto *tab = fill(window.get(), new CampaignInvitationsTab(cubit, {}));
        QCoro::waitFor(cubit.load());
        QApplication::processEvents();
        auto *more = find<QPushButton>(tab, QStringLiteral("campaign-more-invitations"));
        QVERIFY(more->isVisible());
        auto *scroll = find<QAbstractScrollArea>(tab, QStringLiteral("campaign-invitations-scroll"));
        // Brings the button into view, as it would have to be for a real click. The cast is needed
        // because ensureWidgetVisible() belongs to QScrollArea and not to its base class.
        static_cast<QScrollArea *>(scroll)->ensureWidgetVisible(more);
        QApplication::processEvents();
        // Taken before the click and compared while loading: the button must keep its size when
        // the ring takes the place of its text.
        const QSize size = more->size();
        gated.hold(GatedCampaignRepository::Op::list);
        QTest::mouseClick(more, Qt::LeftButton);
        QTRY_VERIFY(gated.isWaiting(GatedCampaignRepository::Op::list));
        QVERIFY(cubit.state().loadingMore);
        QVERIFY(!more->isEnabled());
        QCOMPARE(more->size(), size);
        CircularProgress *ring = nullptr;
        // A ring may exist and be hidden, so the one that is visible is looked for.
        for (CircularProgress *r : more->findChildren<CircularProgress *>())
            if (r->isVisible())
                ring = r;
        QVERIFY(ring);
        QCOMPARE(ring->size(), QSize(18, 18));
        QVERIFY((QRect(ring->mapTo(more, QPoint()), ring->size()).center() - more->rect().center()).manhattanLength() <= 2);
        QApplication::processEvents();
        QTest::qWait(100); // a few turns of the ring, for the picture
        const QImage drawn = more->grab().toImage();
        // A visible widget may still paint nothing, so the picture itself must hold more than 10
        // pixels near the ring's colour.
        QVERIFY2(pixelsNear(drawn, ring->colour()) > 10, "no ring drawn");
        drawn.save(screensDir + QStringLiteral("/campaign_more_button_loading.png"));
        grab(window.get(), QStringLiteral("tab_more_loading"));
        gated.release(GatedCampaignRepository::Op::list);
        QTRY_VERIFY(!cubit.state().loadingMore);
        QVERIFY(!more->isVisible());
    }

    // Each information pill has its own icon: the start a clock, the answer deadline an alarm,
    // the daily run windows a time icon.
    void eachPillHasItsOwnIcon()
    {
        CampaignFixture f;
        CampaignCubit cubit(f.repository, f.stores, std::nullopt, nullptr);
        auto window = makeWindow(1280);
        auto *tab = fill(window.get(), new CampaignInvitationsTab(cubit, {}));
        QCoro::waitFor(cubit.load());
        QApplication::processEvents();
        QWidget *card = find<QPushButton>(tab, QStringLiteral("campaign-open-12"))->parentWidget();
        QHash<QString, QImage> icons; // by the pill's text prefix
        for (QWidget *pill : card->findChildren<QWidget *>(QStringLiteral("promotion-info-pill"))) {
            QImage icon;
            QString text;
            // A pill consists of labels, one with a pixmap and one with text. They are told apart
            // by the pixmap, so their order does not matter.
            for (QLabel *label : pill->findChildren<QLabel *>()) {
                if (!label->pixmap().isNull())
                    icon = label->pixmap().toImage();
                else
                    text = label->text();
            }
            QVERIFY(!icon.isNull());
            // The text prefix tells which pill it is. If two pills shared a prefix or one were
            // missing, fewer than three icons would be collected and the count below would fail.
            for (const QString &prefix : {campaign_texts::startPrefix, campaign_texts::deadlinePrefix, campaign_texts::windowsPrefix})
                if (text.startsWith(prefix))
                    icons.insert(prefix, icon);
        }
        QCOMPARE(icons.size(), 3);
        const QImage start = icons.value(campaign_texts::startPrefix);
        const QImage deadline = icons.value(campaign_texts::deadlinePrefix);
        const QImage windows = icons.value(campaign_texts::windowsPrefix);
        QVERIFY(start != deadline);
        QVERIFY(start != windows);
        QVERIFY(deadline != windows);
        // This icon alone is tied to a named one, drawn again here in the same size and colour.
        // The other two must differ from it and from each other.
        QCOMPARE(windows, AppIcons::pixmap(QStringLiteral("time"), QColor::fromRgba(AppColors::description), 16, 2.0).toImage());
    }

    // Submitting with the first invalid field out of view moves the form to it over 300 ms,
    // easing out, to a tenth of the view's height from its top.
    void proposalMovesToTheFirstInvalidField()
    {
        CampaignProposalOptions options;
        options.minimumPercent = 10;
        options.products = {{1001, QStringLiteral("پیتزا مخصوص"), 9990}};
        CampaignProposalDialog form(options);
        form.setLayoutDirection(Qt::RightToLeft);
        // At 420 pixels the form is far taller than its view, so the product picker near the top
        // is out of sight once the form is scrolled to its end.
        form.resize(580, 420);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *scroll = form.findChild<QScrollArea *>();
        QScrollBar *bar = scroll->verticalScrollBar();
        velmora::test::wheelOver(scroll->viewport(), 30);
        QTRY_COMPARE(bar->value(), bar->maximum());
        // Makes sure there is a real distance to move; with a short range the picker might stay in
        // view and nothing would scroll.
        QVERIFY(bar->maximum() > 200);
        auto *picker = find<QWidget>(&form, QStringLiteral("campaign-product-picker"));
        // What moves the bar, seen as it moves.
        QPointer<QPropertyAnimation> move;
        // Starting values that cannot pass the checks below, so a scroll without an animation is
        // noticed.
        int duration = -1;
        QEasingCurve::Type curve = QEasingCurve::Linear;
        QVariant end;
        // The animation may be gone once the move has ended, so its settings are read while the
        // bar is moving. The first change that finds it fills `end`, and later changes return at
        // once.
        QObject::connect(bar, &QScrollBar::valueChanged, &form, [&] {
            if (end.isValid())
                return;
            move = form.findChild<QPropertyAnimation *>(QStringLiteral("campaign-proposal-scroll"));
            if (move) {
                duration = move->duration();
                curve = move->easingCurve().type();
                end = move->endValue();
            }
        });
        QTest::mouseClick(find<QPushButton>(&form, QStringLiteral("campaign-submit-proposal")), Qt::LeftButton);
        // The whole height of the picker must show. This can hold before the move is over, so the
        // end position is checked further down.
        QTRY_VERIFY(picker->visibleRegion().boundingRect().height() == picker->height());
        QVERIFY2(end.isValid(), "the bar jumped");
        QCOMPARE(duration, 300);
        QCOMPARE(curve, QEasingCurve::OutCubic);
        // Waits for the rest of the move if it is still running. The guarded pointer turns null
        // when the animation deletes itself, which means there is nothing left to wait for.
        if (move && move->state() == QAbstractAnimation::Running) {
            QSignalSpy done(move.data(), &QAbstractAnimation::finished);
            QVERIFY(done.wait(5000));
        }
        QCOMPARE(bar->value(), end.toInt());
        const int y = picker->mapTo(scroll->widget(), QPoint()).y();
        // The target is the picker's place in the form less a tenth of the view's height, but not
        // below 0. In a view 400 pixels high the picker comes to rest 40 pixels below the top.
        QCOMPARE(end.toInt(), std::max(0, y - scroll->viewport()->height() / 10));
        QVERIFY(QRect(QPoint(), scroll->viewport()->size()).contains(picker->mapTo(scroll->viewport(), QPoint(0, 0))));
    }

    void emptyAndFailedLists()
    {
        CampaignFixture f;
        CampaignCubit cubit(f.repository, f.stores, std::nullopt, nullptr);
        auto window = makeWindow(900);
        auto *tab = fill(window.get(), new CampaignInvitationsTab(cubit, {}));
        // A failing answer whose body carries a message: that text, and not a general one, must
        // reach the page.
        f.answerNext("GET", kInvitations, 500, R"({"message":"سرور در دسترس نیست"})");
        QCoro::waitFor(cubit.load());
        QApplication::processEvents();
        QVERIFY(find<QWidget>(tab, QStringLiteral("campaign-panel"))->isVisible());
        QCOMPARE(find<QLabel>(tab, QStringLiteral("campaign-invitations-error"))->text(), QStringLiteral("سرور در دسترس نیست"));
        // A failed load says nothing about whether there are invitations, so the note for an empty
        // list must stay away.
        QVERIFY(!find<QWidget>(tab, QStringLiteral("campaign-invitations-empty"))->isVisible());
        f.answerNext("GET", kInvitations, 200,
                     R"({"status":1,"invitations":[],"pagination":{"current_page":1,"last_page":1},"unseen_count":0,"server_time":"2026-12-15T10:00:00Z"})");
        // The second load succeeds with an empty list, and now the note appears.
        QCoro::waitFor(cubit.load());
        QApplication::processEvents();
        QVERIFY(find<QWidget>(tab, QStringLiteral("campaign-invitations-empty"))->isVisible());
        grab(window.get(), QStringLiteral("tab_empty"));
    }

    // When the server's clock passes the deadline, within one tick the add and decline
    // buttons and the cards' decisions go, with no request; a tick that changes no rule
    // rebuilds no card.
    void detailOnTheServerClock()
    {
        CampaignFixture f;
        ManualElapsed elapsed;
        // Invitation 2 on a clock the test controls: what is added to `elapsed` moves
        // cubit.serverNow() forward by as much.
        CampaignCubit cubit(f.repository, f.stores, qint64(2), nullptr, elapsed.source());
        auto window = makeWindow(1280, 900);
        auto *screen = fill(window.get(), new CampaignDetailScreen(cubit, nullptr));
        QCoro::waitFor(cubit.load());
        QApplication::processEvents();
        // A copy, because the state may be replaced later while the original deadline and labels
        // are still needed.
        const CampaignInvitation invitation = *cubit.state().detail;
        const qint64 item = invitation.items[0].id;
        QVERIFY(find<QPushButton>(screen, QStringLiteral("campaign-accept-%1").arg(item)));
        QVERIFY(find<QPushButton>(screen, QStringLiteral("campaign-add-product")));
        QVERIFY(find<QPushButton>(screen, QStringLiteral("campaign-decline-invitation")));
        QCOMPARE(find<QLabel>(screen, QStringLiteral("campaign-detail-title"))->text(), campaign_texts::titleInvitation);
        auto *grid = find<CampaignProductGrid>(screen, QStringLiteral("campaign-product-grid"));
        QCOMPARE(grid->columnCount(), 3);
        // One card, one set of digits: every figure on the product cards in Persian digits.
        int figures = 0;
        for (const QLabel *label : grid->findChildren<QLabel *>()) {
            QVERIFY2(!label->text().contains(QRegularExpression(QStringLiteral("[0-9]"))), qPrintable(label->text()));
            figures += label->text().contains(QRegularExpression(QStringLiteral("[۰-۹]"))) ? 1 : 0;
        }
        // Guards the loop above: cards without figures would pass it without showing anything.
        QVERIFY(figures >= 12);
        grab(window.get(), QStringLiteral("detail_1280"));

        // Each card counts how often it was built. One second later no rule has changed, so the
        // counts taken here must still hold after the tick.
        QList<int> builds;
        for (CampaignProductCard *card : grid->productCards())
            builds << card->buildCount();
        *elapsed.ms += 1000;
        screen->tick();
        for (int i = 0; i < grid->productCards().size(); ++i)
            QCOMPARE(grid->productCards()[i]->buildCount(), builds[i]);

        // The crossing changes the cards in place: nothing moves, no card is painted again
        // (only the rows that changed in it), and the details button takes the room of the
        // decisions.
        QList<QRect> places;
        for (CampaignProductCard *card : grid->productCards())
            places << card->geometry();
        // The room taken by accept and reject together. The details button must fill exactly this
        // rectangle after the deadline, so that nothing else in the card moves.
        const QRect decisions = find<QPushButton>(screen, QStringLiteral("campaign-accept-%1").arg(item))->geometry().united(
            find<QPushButton>(screen, QStringLiteral("campaign-reject-%1").arg(item))->geometry());
        // The filter sits on the cards themselves, so a repaint of a row inside a card is not
        // counted but one of the card is.
        EventCount cardPaints(QEvent::Paint, grid->productCards());
        // Cleared so that an empty log after the tick shows that the page works the deadline out
        // by itself, without asking the server.
        f.sim.clearRequestLog();
        *elapsed.ms += cubit.serverNow().msecsTo(invitation.participationDeadline) + 1;
        // Called by hand in place of the page's timer, so the check does not depend on when a tick
        // would fall.
        screen->tick();
        QApplication::processEvents();
        QVERIFY(!find<QPushButton>(screen, QStringLiteral("campaign-accept-%1").arg(item)));
        auto *details = find<QPushButton>(screen, QStringLiteral("campaign-details-%1").arg(item));
        QVERIFY(details && details->isVisible());
        QCOMPARE(details->geometry(), decisions);
        auto *status = find<QLabel>(screen, QStringLiteral("campaign-status-%1").arg(item));
        QCOMPARE(status->text(), campaign_texts::responseOver);
        QVERIFY(status->isVisible());
        QTRY_VERIFY(!find<QPushButton>(screen, QStringLiteral("campaign-add-product")));
        QVERIFY(!find<QPushButton>(screen, QStringLiteral("campaign-decline-invitation")));
        QVERIFY(!find<QWidget>(screen, QStringLiteral("campaign-options-%1").arg(item)));
        QVERIFY(f.sim.requestLog().isEmpty());
        QCOMPARE(cardPaints.count, 0);
        for (int i = 0; i < grid->productCards().size(); ++i)
            QCOMPARE(grid->productCards()[i]->geometry(), places[i]);
        grab(window.get(), QStringLiteral("detail_1280_over"));

        // A page opened after the deadline shows the same: the status and the button alike.
        {
            // A second page over the same cubit, built when the deadline has already passed. It is
            // a child of the window but owned here, and it goes at the end of the block, before
            // the first page is used again.
            auto late = std::make_unique<CampaignDetailScreen>(cubit, nullptr, window.get());
            late->setGeometry(window->rect());
            late->show();
            QApplication::processEvents();
            auto *lateDetails = find<QPushButton>(late.get(), QStringLiteral("campaign-details-%1").arg(item));
            auto *lateStatus = find<QLabel>(late.get(), QStringLiteral("campaign-status-%1").arg(item));
            QVERIFY(lateDetails && lateStatus);
            // Where each sits in its card.
            const auto inCard = [](QWidget *w) {
                QWidget *card = w;
                // Climbs to the card around the widget, since the rows in between may nest. Places
                // are compared relative to the card because the two pages need not put their cards
                // at the same spot.
                while (card && !qobject_cast<CampaignProductCard *>(card))
                    card = card->parentWidget();
                return QRect(w->mapTo(card, QPoint(0, 0)), w->size());
            };
            QCOMPARE(inCard(lateDetails), inCard(details));
            QCOMPARE(lateStatus->text(), status->text());
            QCOMPARE(inCard(lateStatus), inCard(status));
        }

        // The button shown at the crossing works: it opens the product's details, whose status
        // says what the card says, not the answer the platform's label still waits for.
        details->click();
        QTRY_VERIFY(topSurface(window.get()));
        QWidget *dialog = find<QWidget>(topSurface(window.get()), QStringLiteral("campaign-product-details-%1").arg(item));
        QVERIFY(dialog);
        QStringList dialogTexts;
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            dialogTexts << label->text();
        QVERIFY2(dialogTexts.contains(campaign_texts::responseOver), qPrintable(dialogTexts.join(QLatin1Char('|'))));
        QVERIFY2(!dialogTexts.contains(invitation.items[0].statusLabel()), qPrintable(invitation.items[0].statusLabel()));
        grab(window.get(), QStringLiteral("detail_1280_over_details"));
        // Closes the surface through a widget inside it; the true result says that an open surface
        // was found.
        QVERIFY(ModalSurface::closeWith(find<QWidget>(topSurface(window.get()),
                                                      QStringLiteral("campaign-product-details-%1").arg(item))));
        QTRY_VERIFY(!topSurface(window.get()));

        window->resize(650, 900);
        screen->setGeometry(window->rect());
        QApplication::processEvents();
        QCOMPARE(grid->columnCount(), 1);
        grab(window.get(), QStringLiteral("detail_650"));

        // Cards built in the light theme follow a switch to the dark one.
        useTheme(darkTheme());
        const ThemeColors &dark = darkTheme().colors;
        // The style sheet holds colours as hex text, so finding the dark theme's text colour in it
        // shows that the button was styled anew.
        QVERIFY2(details->styleSheet().contains(promotionHex(dark.textPrimary)), qPrintable(details->styleSheet()));
        auto *share = find<QWidget>(screen, QStringLiteral("campaign-funding-share"));
        QVERIFY(share);
        bool plainShare = false; // one share of each card is the platform's, on the surface colour
        for (QWidget *w : screen->findChildren<QWidget *>(QStringLiteral("campaign-funding-share")))
            plainShare = plainShare || w->styleSheet().contains(promotionHex(dark.surface));
        QVERIFY(plainShare);
        grab(window.get(), QStringLiteral("detail_650_dark"));
        // The theme belongs to the application, so it is set back here; the cases that follow
        // would otherwise run in the dark one.
        useTheme(lightTheme());
        QVERIFY(details->styleSheet().contains(promotionHex(lightTheme().colors.textPrimary)));
    }

    // An answer confirmed in the summary dialog is sent, or the owner is told why it cannot
    // be: confirmed while the invitation reloads (a notice about it, or the window coming
    // back: the press on the confirm button of a window in the background first brings the
    // window to the front, which reloads the invitation) it goes once the reload is in;
    // confirmed once the deadline passed behind the dialog it is refused with the reason, and
    // the page no longer offers the decision.
    void aConfirmedAnswerIsSentOrTold_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("deadlinePasses");
        // The two flags are not combined in a row: a row with a passed deadline ends in its own
        // branch before the reload is reached.
        QTest::addColumn<bool>("windowComesBack");
        QTest::newRow("accept during a reload") << QStringLiteral("accept") << false << false;
        QTest::newRow("reject during a reload") << QStringLiteral("reject") << false << false;
        QTest::newRow("accept bringing the window back") << QStringLiteral("accept") << false << true;
        QTest::newRow("reject bringing the window back") << QStringLiteral("reject") << false << true;
        QTest::newRow("accept after the deadline") << QStringLiteral("accept") << true << false;
        QTest::newRow("reject after the deadline") << QStringLiteral("reject") << true << false;
    }
    void aConfirmedAnswerIsSentOrTold()
    {
        QFETCH(QString, action);
        QFETCH(bool, deadlinePasses);
        QFETCH(bool, windowComesBack);
        CampaignFixture f;
        GatedCampaignRepository gated(f.repository);
        ManualElapsed elapsed;
        CampaignCubit cubit(gated, f.stores, qint64(2), nullptr, elapsed.source());
        auto window = makeWindow(1100, 900);
        auto *screen = fill(window.get(), new CampaignDetailScreen(cubit, nullptr));
        QCoro::waitFor(cubit.load());
        QApplication::processEvents();
        const CampaignInvitation invitation = *cubit.state().detail;
        const qint64 item = invitation.items[0].id;
        auto *decision = find<QPushButton>(screen, QStringLiteral("campaign-%1-%2").arg(action).arg(item));
        // The button must be usable at the start, or the test would say nothing about what happens
        // between the question and the answer.
        QVERIFY(decision && decision->isVisible() && decision->isEnabled());
        QTest::mouseClick(decision, Qt::LeftButton);
        QTRY_VERIFY(topSurface(window.get()));
        auto *confirm = find<QPushButton>(topSurface(window.get()), QStringLiteral("campaign-response-confirm"));
        QCOMPARE(confirm->text(), action == QLatin1String("accept") ? campaign_texts::accept : campaign_texts::recordDecision);
        // Cleared with the dialog already open, so a POST found later comes from the confirmation.
        f.sim.clearRequestLog();
        const QString respond = QStringLiteral("/2/products/%1/respond").arg(item);
        if (deadlinePasses) {
            *elapsed.ms += cubit.serverNow().msecsTo(invitation.participationDeadline) + 1;
            // The clock has passed the deadline but the page has not ticked since, so its buttons
            // and the dialog are still up. The confirmation itself has to look at the time.
            QTest::mouseClick(confirm, Qt::LeftButton);
            QTRY_COMPARE(shownMessage(window.get()), campaign_texts::responseOver);
            QVERIFY(f.calls("POST", respond).isEmpty());
            // The tick now brings the page in line with what the message has already said.
            screen->tick();
            QApplication::processEvents();
            QVERIFY(!find<QPushButton>(screen, QStringLiteral("campaign-%1-%2").arg(action).arg(item)));
            QCOMPARE(find<QLabel>(screen, QStringLiteral("campaign-status-%1").arg(item))->text(), campaign_texts::responseOver);
            return;
        }
        // The invitation reloads behind the dialog and its answer is held (let go however the
        // test ends, before the holder goes).
        gated.hold(GatedCampaignRepository::Op::detail);
        // A failed check returns from the test in the middle, and this destructor then still opens
        // the gate. It is declared after the gate and the cubit and so runs before either is
        // destroyed. On the good path the gate is already open by then.
        struct Release {
            GatedCampaignRepository &g;
            ~Release() { g.release(GatedCampaignRepository::Op::detail); }
        } release{gated};
        // The signal is sent by hand to stand for the window coming to the front, so no window
        // manager has to take part.
        if (windowComesBack)
            Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        else
            fireAndForget(cubit.load(), QStringLiteral("test.reload"));
        // Makes sure the reload is really held at the gate before the confirmation is pressed.
        QTRY_VERIFY(gated.isWaiting(GatedCampaignRepository::Op::detail));
        QTest::mouseClick(confirm, Qt::LeftButton);
        // The dialog closes at once although the answer cannot go yet. Nothing is sent while the
        // reload is open, and exactly one request goes out after it.
        QTRY_VERIFY(!topSurface(window.get()));
        QVERIFY(f.calls("POST", respond).isEmpty());
        gated.release(GatedCampaignRepository::Op::detail);
        QTRY_COMPARE(f.calls("POST", respond).size(), 1);
        const CampaignProductStatus expected
            = action == QLatin1String("accept") ? CampaignProductStatus::approved : CampaignProductStatus::rejected;
        QTRY_VERIFY(cubit.state().detail && cubit.state().detail->items[0].status == expected);
        QTRY_COMPARE(shownMessage(window.get()), campaign_texts::decisionDone);
        QCOMPARE(find<QLabel>(screen, QStringLiteral("campaign-status-%1").arg(item))->text(),
                 cubit.state().detail->items[0].statusLabel());
    }

    void acceptThroughTheDialog()
    {
        CampaignFixture f;
        // Invitation 9 holds both cases: its first item has a changed price, and its second can be
        // accepted.
        CampaignCubit cubit(f.repository, f.stores, qint64(9), nullptr);
        auto window = makeWindow(1100, 900);
        auto *screen = fill(window.get(), new CampaignDetailScreen(cubit, nullptr));
        QCoro::waitFor(cubit.load());
        QApplication::processEvents();
        const CampaignInvitation invitation = *cubit.state().detail;
        // A changed price: the warning, accept disabled, reject still possible.
        const qint64 changed = invitation.items[0].id;
        QVERIFY(find<QLabel>(screen, QStringLiteral("campaign-price-changed-%1").arg(changed)));
        QVERIFY(!find<QPushButton>(screen, QStringLiteral("campaign-accept-%1").arg(changed))->isEnabled());
        QVERIFY(find<QPushButton>(screen, QStringLiteral("campaign-reject-%1").arg(changed))->isEnabled());

        const qint64 item = invitation.items[1].id;
        find<QPushButton>(screen, QStringLiteral("campaign-accept-%1").arg(item))->click();
        QTRY_VERIFY(topSurface(window.get()));
        ModalSurface *surface = topSurface(window.get());
        QCOMPARE(surface->objectName(), QStringLiteral("campaign-response-dialog"));
        // Accepting shows the most the campaign can cost the store, so the label is looked for
        // before confirming.
        QVERIFY(find<QLabel>(surface, QStringLiteral("campaign-accept-ceiling")));
        grab(window.get(), QStringLiteral("accept_dialog"));
        f.sim.clearRequestLog();
        find<QPushButton>(surface, QStringLiteral("campaign-response-confirm"))->click();
        QTRY_COMPARE(f.calls("POST", QStringLiteral("/9/products/%1/respond").arg(item)).size(), 1);
        QTRY_VERIFY(cubit.state().detail && cubit.state().detail->items[1].status == CampaignProductStatus::approved);
        // Once agreed, the whole invitation can no longer be declined.
        QApplication::processEvents();
        QTRY_VERIFY(!find<QPushButton>(screen, QStringLiteral("campaign-decline-invitation")));
    }

    // The cost ceiling is stock times the store's share of one product: an absurd price from the
    // platform holds at the largest amount instead of wrapping round to a negative one.
    void aCeilingPastTheRangeHoldsAtItsEnd()
    {
        CampaignFixture f;
        CampaignCubit cubit(f.repository, f.stores, qint64(9), nullptr);
        QCoro::waitFor(cubit.load());
        const qint64 item = cubit.state().detail->items[1].id;
        // 9 × 10^18 is just below the largest qint64 of about 9.22 × 10^18. The price itself still
        // fits, but the store's share of it times a stock of 1000 does not.
        QVERIFY(f.sim.updateCampaignItem(9, item, {{"base_price", qint64(9'000'000'000'000'000'000)}, {"stock_limit", 1000}}));
        // The simulator was changed behind the cubit's back, so the invitation has to be loaded
        // again.
        QCoro::waitFor(cubit.load());
        // The share of one product is still a proper positive amount, so the range is passed in
        // the multiplication by the stock.
        QVERIFY(cubit.state().detail->items[1].storeDiscount() > 0);

        auto window = makeWindow(1100, 900);
        auto *screen = fill(window.get(), new CampaignDetailScreen(cubit, nullptr));
        QApplication::processEvents();
        find<QPushButton>(screen, QStringLiteral("campaign-accept-%1").arg(item))->click();
        QTRY_VERIFY(topSurface(window.get()));
        auto *ceiling = find<QLabel>(topSurface(window.get()), QStringLiteral("campaign-accept-ceiling"));
        QVERIFY(ceiling);
        QCOMPARE(ceiling->text(), campaignMoney(std::numeric_limits<qint64>::max()));
    }

    void responseDialogForms_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("key");
        // The form changes between these two widths: 700 is the first that gets a dialog, 699 the
        // last that gets a bottom sheet. The surface's object name tells which one was opened.
        QTest::newRow("700") << 700 << QStringLiteral("campaign-response-dialog");
        QTest::newRow("699") << 699 << QStringLiteral("campaign-response-bottom-sheet");
    }
    void responseDialogForms()
    {
        QFETCH(int, width);
        QFETCH(QString, key);
        auto window = makeWindow(width, 800);
        // Starts the coroutine without waiting, since it ends only when the dialog is answered.
        // `outcome` tells later whether it has ended and with what.
        auto outcome = velmora::test::start(
            CampaignResponseDialog::show(window.get(), QStringLiteral("عدم مشارکت"), QStringLiteral("پیتزا شرکت نکند؟"),
                                         campaign_texts::recordDecision, true));
        QTRY_VERIFY(topSurface(window.get()));
        QCOMPARE(topSurface(window.get())->objectName(), key);
        find<QPushButton>(topSurface(window.get()), QStringLiteral("campaign-response-cancel"))->click();
        QTRY_VERIFY(outcome->done);
        // Cancelling is an answer of its own: the result is false, not an empty value.
        QCOMPARE(*outcome->value, std::optional<bool>(false));
    }

    void gridColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("columns");
        // One pixel decides between three and two columns here. The row for 2000 shows that three
        // is the most however wide the page is.
        QTest::newRow("962") << 962 << 1.0 << 3;
        QTest::newRow("961") << 961 << 1.0 << 2;
        QTest::newRow("600") << 600 << 1.0 << 1;
        QTest::newRow("700 at 2") << 700 << 2.0 << 1;
        QTest::newRow("2000") << 2000 << 1.0 << 3;
    }
    void gridColumns()
    {
        QFETCH(int, width);
        QFETCH(double, scale);
        // The rule is a static function of the width and the scale, so it is tested without
        // building a grid.
        QTEST(CampaignProductGrid::columnsFor(width, scale), "columns");
    }

    void proposalForm_data()
    {
        QTest::addColumn<QString>("stock");
        QTest::addColumn<QString>("order");
        QTest::addColumn<bool>("limit");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("failing"); // the field showing an error, or empty
        // 100000 in stock and 1000 per order are the largest accepted values; the next two rows go
        // one above each of them.
        QTest::newRow("largest") << QStringLiteral("100000") << QStringLiteral("1000") << false << QString() << QString();
        QTest::newRow("stock over") << QStringLiteral("100001") << QStringLiteral("1") << false << QString()
                                    << QStringLiteral("campaign-stock-field");
        QTest::newRow("order over") << QStringLiteral("5000") << QStringLiteral("1001") << false << QString()
                                    << QStringLiteral("campaign-order-field");
        // A cleared stock shows at the order field: an order of 1 does not fit into a stock that
        // is not there.
        QTest::newRow("stock cleared") << QString() << QStringLiteral("1") << false << QString()
                                       << QStringLiteral("campaign-order-field");
        // The customer limit must lie between the order limit and the stock, both ends included.
        // With 2 and 20 the values 2 and 20 pass, and in the last row 2 is below an order limit of
        // 3. These rows also use Persian and Arabic-Indic digits.
        QTest::newRow("customer = order") << QStringLiteral("20") << QStringLiteral("2") << true << QStringLiteral("۲") << QString();
        QTest::newRow("customer = stock") << QStringLiteral("20") << QStringLiteral("2") << true << QStringLiteral("٢٠") << QString();
        QTest::newRow("customer below order") << QStringLiteral("20") << QStringLiteral("3") << true << QStringLiteral("2")
                                              << QStringLiteral("campaign-customer-field");
    }
    void proposalForm()
    {
        QFETCH(QString, stock);
        QFETCH(QString, order);
        QFETCH(bool, limit);
        QFETCH(QString, customer);
        QFETCH(QString, failing);
        CampaignProposalOptions options;
        options.minimumPercent = 10;
        options.campaignTitle = QStringLiteral("کمپین شام");
        options.products = {{1001, QStringLiteral("پیتزا مخصوص"), 9990}, {1002, QStringLiteral("سالاد"), 120000}};
        CampaignProposalDialog form(options);
        form.resize(580, 900);
        form.show();
        QVERIFY(velmora::test::chooseInDropDown(find<QComboBox>(&form, QStringLiteral("campaign-product-picker")), 0));
        find<AppTextField>(&form, QStringLiteral("campaign-stock-field"))->setText(stock);
        find<AppTextField>(&form, QStringLiteral("campaign-order-field"))->setText(order);
        if (limit) {
            find<QCheckBox>(&form, QStringLiteral("campaign-customer-limit-toggle"))->setChecked(true);
            find<AppTextField>(&form, QStringLiteral("campaign-customer-field"))->setText(customer);
        }
        // submit() checks the form and returns the body, or nothing with the errors set on the
        // fields, so no dialog and no waiting are needed.
        const std::optional<Json> body = form.submit();
        QCOMPARE(!body, !failing.isEmpty());
        if (!failing.isEmpty()) {
            QVERIFY(!find<AppTextField>(&form, failing)->errorText().isEmpty());
            return;
        }
        QCOMPARE((*body)["product_id"].get<qint64>(), 1001);
        // The share was not touched: the form starts it at the campaign's minimum, here 10.
        QCOMPARE((*body)["store_funded_percentage"].get<qint64>(), 10);
        // The key is sent in both cases. Without a limit its value is null, so the platform is
        // told that there is none.
        QVERIFY(body->contains("per_customer_limit"));
        QCOMPARE((*body)["per_customer_limit"].is_null(), !limit);
    }

    // The share panel, a white card, follows the typing and sets the proposed share, number
    // and sign, in bold.
    void theProposedShareReadsInBold()
    {
        CampaignProposalOptions options;
        options.minimumPercent = 10;
        options.products = {{1001, QStringLiteral("پیتزا مخصوص"), 90000}};
        CampaignProposalDialog form(options);
        form.resize(580, 900);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(velmora::test::chooseInDropDown(find<QComboBox>(&form, QStringLiteral("campaign-product-picker")), 0));
        // The field wraps a line edit, and the keys have to go to that one. The text is selected
        // first so that 25 replaces the starting share.
        QLineEdit *share = find<AppTextField>(&form, QStringLiteral("campaign-share-field"))->lineEdit();
        share->selectAll();
        QTest::keyClicks(share, QStringLiteral("25"));
        auto *panel = find<QWidget>(&form, QStringLiteral("campaign-share-panel"));
        QVERIFY(panel && panel->isVisible());
        grab(&form, QStringLiteral("campaign-proposal-share"));
        expectCard(panel, QStringLiteral("panel-share"));
        QLabel *text = nullptr;
        for (QLabel *l : panel->findChildren<QLabel *>())
            if (l->text().contains(QStringLiteral("۲۵٪")))
                text = l;
        QVERIFY(text);
        // Read as the label draws it.
        QTextDocument drawn;
        // The document takes over the label's font, so parts without markup get the weight they
        // have on screen.
        drawn.setDefaultFont(text->font());
        // Follows the label's own choice: its text counts as rich when it looks like markup and
        // the label is not set to plain text.
        if (Qt::mightBeRichText(text->text()) && text->textFormat() != Qt::PlainText)
            drawn.setHtml(text->text());
        else
            drawn.setPlainText(text->text());
        const QStringList lines = drawn.toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(lines.value(0), QStringLiteral("تخفیف پیشنهادی شما: ۲۵٪"));
        QCOMPARE(lines.size(), 4);
        const auto weightAt = [&drawn](const QString &part) {
            const QTextCursor at = drawn.find(part);
            if (at.isNull())
                return -1;
            QTextCursor inside(&drawn);
            // charFormat() describes the character before the cursor, so one past the start of the
            // match gives the format of its first character.
            inside.setPosition(at.selectionStart() + 1);
            return inside.charFormat().fontWeight();
        };
        QVERIFY(weightAt(QStringLiteral("۲۵")) >= QFont::Bold);
        QVERIFY(weightAt(QStringLiteral("٪")) >= QFont::Bold);
        QVERIFY(weightAt(QStringLiteral("تخفیف پیشنهادی")) < QFont::Bold);
        QVERIFY(weightAt(QStringLiteral("قیمت با پیشنهاد")) < QFont::Bold);
    }

    // The panel of an invitation without products draws the white card with its border and
    // rounded corners, as every campaign panel does.
    void aPanelOfAnInvitationWithoutProducts()
    {
        CampaignFixture f;
        // The items are taken away before the first load, so the page meets the invitation empty
        // from the start.
        QVERIFY(f.sim.updateCampaignInvitation(2, Json{{"items", Json::array()}}));
        CampaignCubit cubit(f.repository, f.stores, qint64(2), nullptr);
        auto window = makeWindow(1280, 900);
        auto *screen = fill(window.get(), new CampaignDetailScreen(cubit, nullptr));
        QCoro::waitFor(cubit.load());
        QApplication::processEvents();
        QVERIFY(cubit.state().detail && cubit.state().detail->items.isEmpty());
        expectCard(find<QWidget>(screen, QStringLiteral("campaign-detail-empty")), QStringLiteral("panel-no-products"));
        grab(window.get(), QStringLiteral("detail_no_products"));
    }

    void proposalFormChecks()
    {
        CampaignProposalOptions options;
        options.minimumPercent = 10;
        options.products = {{1001, QStringLiteral("پیتزا مخصوص"), 9990}};
        CampaignProposalDialog form(options);
        form.resize(580, 900);
        form.show();
        // No product; a share of 0 fails the minimum; 101 the range.
        find<AppTextField>(&form, QStringLiteral("campaign-share-field"))->setText(QStringLiteral("0"));
        // One submit reports both mistakes: the checks do not stop at the first field that fails.
        QVERIFY(!form.submit());
        QCOMPARE(find<QLabel>(&form, QStringLiteral("campaign-product-picker-error"))->text(), campaign_texts::errorProduct);
        QVERIFY(find<AppTextField>(&form, QStringLiteral("campaign-share-field"))->errorText().startsWith(campaign_texts::errorShareMinimumPrefix));
        find<AppTextField>(&form, QStringLiteral("campaign-share-field"))->setText(QStringLiteral("101"));
        QVERIFY(!form.submit());
        QCOMPARE(find<AppTextField>(&form, QStringLiteral("campaign-share-field"))->errorText(), campaign_texts::errorShareRange);
        // Letters cannot be typed; digits of every set are read.
        QLineEdit *share = find<QLineEdit>(&form, QStringLiteral("campaign-share-field-input"));
        share->clear();
        // The letter is refused as it is typed, which leaves 1 in the field.
        QTest::keyClicks(share, QStringLiteral("1a"));
        // The digit is sent as an event made by hand, as its text and not its key code is what
        // counts.
        QKeyEvent five(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("٥"));
        QApplication::sendEvent(share, &five);
        // The field now holds a Latin 1 and an Arabic-Indic 5, and number() reads the mixture as
        // 15.
        QCOMPARE(CampaignProposalDialog::number(share->text()), 15);
        QVERIFY(velmora::test::chooseInDropDown(find<QComboBox>(&form, QStringLiteral("campaign-product-picker")), 0));
        const std::optional<Json> body = form.submit();
        QVERIFY(body);
        // A note that was not written is sent as an empty text; the key is not left out.
        QCOMPARE((*body)["note"].get<std::string>(), std::string());
    }

    // The product sent is the one the picker shows: a list choice, a name typed whole; text that
    // names no product, even after a choice, is no product.
    void proposalSendsTheProductItShows_data()
    {
        QTest::addColumn<int>("row");      // chosen from the list first; -1 for none
        QTest::addColumn<QString>("typed"); // typed over the picker's text afterwards; null for nothing
        QTest::addColumn<qint64>("sent");  // 0 for no product
        // Row 1 is the second product, so a form that sent the first one by default would fail.
        QTest::newRow("chosen") << 1 << QString() << qint64(2002);
        QTest::newRow("chosen, then zzz typed over it") << 1 << QStringLiteral("zzz") << qint64(0);
        QTest::newRow("chosen, then emptied") << 1 << QStringLiteral("") << qint64(0);
        QTest::newRow("chosen, then part of its name") << 1 << QStringLiteral("چیزبرگر") << qint64(0);
        QTest::newRow("chosen, then another's name typed") << 1 << QStringLiteral("پیتزا مخصوص") << qint64(2001);
        QTest::newRow("a name typed whole") << -1 << QStringLiteral("چیزبرگر دوبل") << qint64(2002);
    }
    void proposalSendsTheProductItShows()
    {
        QFETCH(int, row);
        QFETCH(QString, typed);
        QFETCH(qint64, sent);
        CampaignProposalOptions options;
        options.minimumPercent = 10;
        options.products = {{2001, QStringLiteral("پیتزا مخصوص"), 9990}, {2002, QStringLiteral("چیزبرگر دوبل"), 120000}};
        CampaignProposalDialog form(options);
        form.resize(580, 900);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *picker = find<QComboBox>(&form, QStringLiteral("campaign-product-picker"));
        if (row >= 0)
            QVERIFY(velmora::test::chooseInDropDown(picker, row));
        // A null text leaves the picker as it is. Otherwise its text is selected and deleted
        // first, which already undoes the choice unless the new text names a product.
        if (!typed.isNull()) {
            QTest::mouseClick(picker->lineEdit(), Qt::LeftButton);
            QTest::keyClick(picker->lineEdit(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(picker->lineEdit(), Qt::Key_Backspace);
            // The picker has the focus and hands the keys to its line edit.
            QCOMPARE(velmora::test::typeIntoFocus(typed), picker);
            // Leaves the picker for the next field.
            QTest::keyClick(picker->lineEdit(), Qt::Key_Tab);
        }
        const std::optional<Json> body = form.submit();
        auto *error = find<QLabel>(&form, QStringLiteral("campaign-product-picker-error"));
        // Checks both directions: without a product there is no body and the picker says why, and
        // with one the error label stays empty.
        if (sent == 0) {
            QVERIFY(!body);
            QCOMPARE(error->text(), campaign_texts::errorProduct);
        } else {
            QVERIFY(body);
            QCOMPARE((*body)["product_id"].get<qint64>(), sent);
            QCOMPARE(error->text(), QString());
        }
    }

    void proposalForms_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("key");
        QTest::newRow("dialog") << 1000 << QStringLiteral("campaign-proposal-dialog");
        QTest::newRow("sheet") << 600 << QStringLiteral("campaign-proposal-bottom-sheet");
    }
    void proposalForms()
    {
        QFETCH(int, width);
        QFETCH(QString, key);
        auto window = makeWindow(width, 860);
        CampaignProposalOptions options;
        options.minimumPercent = 10;
        options.campaignTitle = QStringLiteral("کمپین شام خانوادگی");
        options.products = {{1001, QStringLiteral("پیتزا مخصوص نارنج"), 385000}};
        auto outcome = velmora::test::start(CampaignProposalDialog::ask(window.get(), options));
        QTRY_VERIFY(topSurface(window.get()));
        ModalSurface *surface = topSurface(window.get());
        QCOMPARE(surface->objectName(), key);
        QVERIFY(velmora::test::chooseInDropDown(find<QComboBox>(surface, QStringLiteral("campaign-product-picker")), 0));
        // The name of the data row goes into the file name, so the pictures of the two forms do
        // not overwrite each other.
        grab(window.get(), QStringLiteral("proposal_") + QString::fromLatin1(QTest::currentDataTag()));
        find<QPushButton>(surface, QStringLiteral("campaign-submit-proposal"))->click();
        QTRY_VERIFY(outcome->done);
        // `value` has two layers: the outer one is set once the coroutine has returned, the inner
        // one says that the form was submitted and not cancelled.
        QVERIFY(*outcome->value);
        // The stock was not touched, so 10 is the value the form starts with.
        QCOMPARE((**outcome->value)["stock_limit"].get<qint64>(), 10);
    }

    // What the owner types is what the platform gets, field by field: distinct numbers in the
    // share, stock, per-order and per-customer fields (in Latin, Persian and Arabic-Indic digits)
    // and a note, compared with the whole body the simulator received, from both callers.
    void proposalBodyAsSent_data()
    {
        QTest::addColumn<bool>("request");       // a participation request; else a product added to an invitation
        QTest::addColumn<bool>("limitCustomer"); // the switch left on after typing the per-customer number
        QTest::newRow("added to an invitation, customer limit") << false << true;
        QTest::newRow("participation request, customer limit") << true << true;
        QTest::newRow("participation request, limit switched off again") << true << false;
    }
    void proposalBodyAsSent()
    {
        QFETCH(bool, request);
        QFETCH(bool, limitCustomer);
        CampaignFixture f;
        // The two callers need different cubits: the list without an id for a participation
        // request, invitation 2 for a product added to it. From the open form onwards both share
        // the same steps.
        CampaignCubit cubit(f.repository, f.stores, request ? std::nullopt : std::optional<qint64>(2), nullptr);
        auto window = makeWindow(1100, 900);
        QString posted;
        if (request) {
            auto *tab = fill(window.get(), new CampaignInvitationsTab(cubit, {}));
            QCoro::waitFor(cubit.load());
            tab->switcher()->setCurrentIndex(1);
            QTRY_VERIFY(tab->requestPanel() && tab->requestPanel()->campaigns().size() == 3);
            QTRY_VERIFY(find<QPushButton>(tab, QStringLiteral("campaign-request-51")));
            QTest::mouseClick(find<QPushButton>(tab, QStringLiteral("campaign-request-51")), Qt::LeftButton);
            posted = QStringLiteral("/opportunities/51/request");
        } else {
            auto *screen = fill(window.get(), new CampaignDetailScreen(cubit, nullptr));
            QCoro::waitFor(cubit.load());
            QTRY_VERIFY(find<QPushButton>(screen, QStringLiteral("campaign-add-product")));
            QTest::mouseClick(find<QPushButton>(screen, QStringLiteral("campaign-add-product")), Qt::LeftButton);
            posted = QStringLiteral("/2/products");
        }
        // The surface may be up before the form is inside it, so both are waited for together.
        QTRY_VERIFY(topSurface(window.get()) && find<CampaignProposalDialog>(topSurface(window.get()), QStringLiteral("campaign-proposal-form")));
        auto *form = find<CampaignProposalDialog>(topSurface(window.get()), QStringLiteral("campaign-proposal-form"));
        // Cleared once the form is open, so the POST found later is the one the submit button
        // caused.
        f.sim.clearRequestLog();

        auto *picker = find<QComboBox>(form, QStringLiteral("campaign-product-picker"));
        QVERIFY(picker->count() >= 2);
        // The last product and not the first, so a form that sends the first one whatever was
        // chosen is caught.
        const int row = picker->count() - 1;
        QVERIFY(velmora::test::chooseInDropDown(picker, row));
        // Each entry of the picker carries its product id as item data; it is read here and
        // expected in the body.
        const qint64 product = picker->itemData(row).toLongLong();
        // Key by key, as a keyboard of any layout types (Qt Test's own typing knows Latin only).
        const auto typeKeys = [](QWidget *target, const QString &text) {
            for (const QChar c : text) {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QApplication::sendEvent(target, &press);
            }
        };
        // Typed over each field's text.
        const auto typeInto = [form, typeKeys](const QString &key, const QString &text) {
            // The line edit inside a field is named after the field with "-input" added.
            auto *edit = find<QLineEdit>(form, key + QStringLiteral("-input"));
            QVERIFY2(edit, qPrintable(key));
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(edit, Qt::Key_Backspace);
            typeKeys(edit, text);
        };
        // The four numbers differ, so a value that ends up under the wrong key shows. They also
        // satisfy the form's rules: 4 per order, 9 per customer and 37 in stock are in rising
        // order.
        typeInto(QStringLiteral("campaign-share-field"), QStringLiteral("35"));
        typeInto(QStringLiteral("campaign-stock-field"), QStringLiteral("۳۷"));
        typeInto(QStringLiteral("campaign-order-field"), QStringLiteral("4"));
        auto *toggle = find<QCheckBox>(form, QStringLiteral("campaign-customer-limit-toggle"));
        QTest::keyClick(toggle, Qt::Key_Space);
        QVERIFY(toggle->isChecked());
        typeInto(QStringLiteral("campaign-customer-field"), QStringLiteral("٩"));
        // The switch goes off again after the 9 was typed. The number left behind in the field
        // must not be sent; null is expected instead.
        if (!limitCustomer) {
            QTest::keyClick(toggle, Qt::Key_Space);
            QVERIFY(!toggle->isChecked());
        }
        auto *note = find<QPlainTextEdit>(form, QStringLiteral("campaign-note-field"));
        // The blanks on both sides are typed on purpose: the body is expected to hold the note
        // without them.
        typeKeys(note, QStringLiteral("  فقط ظهرها  "));
        QTest::mouseClick(find<QPushButton>(form, QStringLiteral("campaign-submit-proposal")), Qt::LeftButton);

        QTRY_COMPARE(f.calls("POST", posted).size(), 1);
        // Keys in any order, every value as typed.
        const nlohmann::json sent = nlohmann::json::parse(f.calls("POST", posted).first().body.toStdString());
        const nlohmann::json expected = {{"product_id", product},
                                         {"store_funded_percentage", 35},
                                         {"stock_limit", 37},
                                         {"per_order_limit", 4},
                                         {"per_customer_limit", limitCustomer ? nlohmann::json(9) : nlohmann::json(nullptr)},
                                         {"note", "فقط ظهرها"}};
        JCOMPARE(sent, expected);
        QTRY_VERIFY(!topSurface(window.get()));
    }

    void prompt()
    {
        auto window = makeWindow(1100, 760);
        // The attention is put together by hand, so the dialog is tested without a monitor or a
        // server.
        CampaignAttention attention;
        attention.invitationId = 12;
        attention.storeId = 101;
        attention.storeName = QStringLiteral("کافه رستوران نارنج");
        attention.title = QStringLiteral("جمعه‌های خوشمزه");
        attention.unseenCount = 3;
        auto outcome = velmora::test::start(CampaignInvitationDialog::show(window.get(), attention));
        QTRY_VERIFY(topSurface(window.get()));
        QVERIFY(find<QLabel>(topSurface(window.get()), QStringLiteral("campaign-invitation-unseen")));
        {
            // Rounded corners of radius 24: at each corner of the panel the scrim shows, a
            // little inside along the top edge the white panel does.
            ModalSurface *surface = topSurface(window.get());
            grab(window.get(), QStringLiteral("prompt"));
            const QImage shot = window->grab().toImage();
            // The grabbed picture is in device pixels while widget positions are not, so at()
            // scales each point before reading it.
            const qreal dpr = shot.devicePixelRatio();
            const QRect panel(surface->panel()->mapTo(window.get(), QPoint()), surface->panel()->size());
            auto at = [&](int x, int y) { return QColor(shot.pixel(int(x * dpr), int(y * dpr))); };
            // The scrim's colour is read 20 pixels beside the panel and the panel's 3 pixels below
            // its top edge. Their lightness must differ clearly, or the corner checks would
            // compare like with like.
            const QColor scrim = at(panel.left() - 20, panel.center().y());
            const QColor card = at(panel.center().x(), panel.top() + 3);
            QVERIFY(qAbs(card.lightness() - scrim.lightness()) > 60);
            // Each point lies 3 pixels inside its corner. With a radius of 24 it is 21 pixels from
            // the arc's centre both ways, about 29.7 in a straight line and so outside the arc;
            // with square corners it would be on the panel.
            for (const QPoint corner : {panel.topLeft() + QPoint(3, 3), panel.topRight() + QPoint(-3, 3),
                                        panel.bottomLeft() + QPoint(3, -3), panel.bottomRight() + QPoint(-3, -3)}) {
                const QColor c = at(corner.x(), corner.y());
                QVERIFY2(qAbs(c.lightness() - card.lightness()) > 40,
                         qPrintable(QStringLiteral("%1,%2 is %3").arg(corner.x()).arg(corner.y()).arg(c.name())));
            }
        }
        find<QPushButton>(topSurface(window.get()), QStringLiteral("campaign-invitation-open"))->click();
        QTRY_VERIFY(outcome->done);
        QVERIFY(*outcome->value);
        // With a single unseen invitation the line that counts them is left out.
        attention.unseenCount = 1;
        fireAndForget(CampaignInvitationDialog::show(window.get(), attention).then([](bool) {}), QStringLiteral("t"));
        QTRY_VERIFY(topSurface(window.get()));
        QVERIFY(!find<QLabel>(topSurface(window.get()), QStringLiteral("campaign-invitation-unseen")));
        // Closes the surface so that the waiting coroutine ends while the window is still there.
        topSurface(window.get())->done();
    }

    // The shell's prompt: one per attention, none on the campaigns pages or over another
    // modal, closed when the session ends, and "مشاهده شرایط و پاسخ" opens the invitation.
    void shellPrompt()
    {
        CampaignFixture f;
        QTemporaryDir dir;
        PreferenceStore prefs(dir.filePath(QStringLiteral("prefs.ini")));
        RecordingNotifications notifications;
        CampaignNotificationMonitor monitor(f.repository, f.session, f.stores, notifications, prefs,
                                            CampaignNotificationMonitor::Options{std::chrono::hours(1)});
        f.session.setUser(user(7, QStringLiteral("owner")));
        monitor.start();
        QCoro::waitFor(monitor.refresh());
        QVERIFY(monitor.attention());
        Routes routes(f.session);
        auto window = makeWindow(1000);
        // Declared last and so destroyed first, before the window, the router and the monitor it
        // works with.
        CampaignPromptController prompt(window.get(), monitor, f.session, &f.stores, routes.router);

        routes.router.go(QStringLiteral("/promotions/campaigns"));
        // Returns without opening anything on a campaigns page. The attention is not used up by
        // this, as the same call opens it from /orders just below.
        QCoro::waitFor(prompt.showCampaignInvitation());
        QVERIFY(!topSurface(window.get()));

        routes.router.go(QStringLiteral("/orders"));
        // Started without waiting, because the call does not end before the prompt is answered or
        // closed.
        fireAndForget(prompt.showCampaignInvitation(), QStringLiteral("test.prompt"));
        QTRY_VERIFY(topSurface(window.get()));
        QVERIFY(prompt.isPromptOpen());
        // Signed out: the prompt closes and opens nothing.
        f.session.setUser(nullptr);
        QTRY_VERIFY(!topSurface(window.get()));
        QTRY_VERIFY(!prompt.isPromptOpen());
        QCOMPARE(routes.router.location(), QStringLiteral("/orders"));

        // Signed in again: the same attention is offered once more, and opening it leads there.
        f.session.setUser(user(7, QStringLiteral("owner")));
        // The new sign-in starts a session of its own, so a fresh pass has to fetch the attention
        // before it can be offered.
        QCoro::waitFor(monitor.refresh());
        fireAndForget(prompt.showCampaignInvitation(), QStringLiteral("test.prompt"));
        QTRY_VERIFY(topSurface(window.get()));
        find<QPushButton>(topSurface(window.get()), QStringLiteral("campaign-invitation-open"))->click();
        QTRY_COMPARE(routes.router.location(),
                     QStringLiteral("/promotions/campaigns/%1").arg(monitor.attention()->invitationId));
        QTRY_VERIFY(!prompt.isPromptOpen());
        // Handed out once: no second prompt for the same attention.
        routes.router.go(QStringLiteral("/orders"));
        // Waiting directly is right here: nothing should open, so the call ends by itself.
        QCoro::waitFor(prompt.showCampaignInvitation());
        QVERIFY(!topSurface(window.get()));
    }

    // An invitation of the active store opens at once; another store's asks first and a
    // refused switch opens nothing.
    void openingAnInvitation()
    {
        CampaignFixture f;
        f.session.setUser(user(7, QStringLiteral("owner")));
        Routes routes(f.session);
        auto window = makeWindow(1000);
        routes.router.go(QStringLiteral("/orders"));
        // The invitation belongs to the store that is already active, so there is no question and
        // the call can be waited for directly.
        QCoro::waitFor(openCampaignInvitation(&f.session, window.get(), 12, kStore, &f.stores, &routes.router));
        QCOMPARE(routes.router.location(), QStringLiteral("/promotions/campaigns/12"));

        routes.router.go(QStringLiteral("/orders"));
        f.sim.refuseSwitch(int(kOtherStore), QStringLiteral("این فروشگاه در دسترس نیست"));
        // The coroutine gets its objects as parameters and not as captures. Captures live in the
        // lambda, a temporary that is gone when the coroutine resumes, while parameters are copied
        // into its frame. It returns a bool because the outcome holds a value.
        auto done = velmora::test::start(
            [](CampaignFixture *fx, QWidget *w, AppRouter *r) -> QCoro::Task<bool> {
                co_await openCampaignInvitation(&fx->session, w, 13, kOtherStore, &fx->stores, r);
                co_return true;
            }(&f, window.get(), &routes.router));
        QTRY_VERIFY(topSurface(window.get()));
        QPushButton *confirm = nullptr;
        // The confirm button is picked by its text among the buttons of the question.
        for (QPushButton *b : topSurface(window.get())->findChildren<QPushButton *>())
            if (b->text() == campaign_texts::switchStore)
                confirm = b;
        QVERIFY(confirm);
        confirm->click();
        QTRY_VERIFY_WITH_TIMEOUT(done->done, test_support::kEventWaitMs);
        QCOMPARE(routes.router.location(), QStringLiteral("/orders"));
        // After a refused switch both the page and the active store must be the ones from before.
        QCOMPARE(f.stores.state().active->id, kStore);

        // Signed out while the question is open: the answer does nothing.
        f.sim.refuseSwitch(int(kOtherStore), QString());
        auto late = velmora::test::start(
            [](CampaignFixture *fx, QWidget *w, AppRouter *r) -> QCoro::Task<bool> {
                co_await openCampaignInvitation(&fx->session, w, 13, kOtherStore, &fx->stores, r);
                co_return true;
            }(&f, window.get(), &routes.router));
        QTRY_VERIFY(topSurface(window.get()));
        f.session.setUser(nullptr);
        // The question is still up after the sign-out, and confirming it resumes the waiting code.
        // That code must notice the ended session by then, so neither the store nor the page
        // changes.
        for (QPushButton *b : topSurface(window.get())->findChildren<QPushButton *>())
            if (b->text() == campaign_texts::switchStore)
                b->click();
        QTRY_VERIFY(late->done);
        QCOMPARE(f.stores.state().active->id, kStore);
        QCOMPARE(routes.router.location(), QStringLiteral("/orders"));
    }
};

// These tests show widgets, so they need a full QApplication, unlike the tests of the records and
// the monitor.
QTEST_MAIN(TestCampaignViews)
#include "tst_campaign_views.moc"
