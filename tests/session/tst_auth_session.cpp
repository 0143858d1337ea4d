/*
 * Checks how AuthSession signs in and out and what it announces, and that TokenStorage gives back
 * what was saved. The session tests put in their own onSignedOut or onSignedIn hook where they
 * need one, then drive setHasToken, setUser and clear, often with a spy counting the changed
 * signal. GatedCleanUp holds a clean-up open so that a second caller can arrive while the first
 * still waits, and awaitBoth counts how many of the two have been released. QCoro::waitFor runs an
 * event loop until a task ends, which lets plain test slots drive coroutines.
 */
#include "core/async/completion.h"
#include "core/async/fire_and_forget.h"
#include "core/session/auth_session.h"
#include "core/session/token_storage.h"

#include <QSignalSpy>
#include <QTest>

using namespace velmora;

namespace {

// A clean-up that ends only when the test says so.
struct GatedCleanUp {
    int runs = 0;
    // run() waits on the gate held here when it is called, so a new gate must be put in before the
    // next run starts.
    std::shared_ptr<Completion> gate = std::make_shared<Completion>();
    QCoro::Task<void> run()
    {
        ++runs;
        co_await Completion::wait(gate);
    }
};

// Both tasks were started by the caller, as a QCoro task runs from its creation up to its first
// wait; here they are only waited for, a before b. The counter is 0 while a is held, 1 once a has
// ended and 2 after b, so what it points to must outlive this task.
QCoro::Task<void> awaitBoth(QCoro::Task<void> a, QCoro::Task<void> b, int *finished)
{
    co_await std::move(a);
    ++*finished;
    co_await std::move(b);
    ++*finished;
}

QCoro::Task<void> failingCleanUp()
{
    throw AppError(QStringLiteral("socket would not close"));
    // Never reached, but it makes the function a coroutine: the exception is kept in the task and
    // comes out where the task is awaited, not from the call itself.
    co_return;
}

} // namespace

class TestAuthSession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void clearWhileSignedOutDoesNothing()
    {
        AuthSession session;
        int runs = 0;
        session.onSignedOut = [&runs]() -> QCoro::Task<void> { ++runs; co_return; };
        QSignalSpy changed(&session, &AuthSession::changed);
        QCoro::waitFor(session.clear());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(runs, 0);
    }

    void concurrentClearsShareOneCleanUp()
    {
        AuthSession session;
        GatedCleanUp cleanUp;
        session.onSignedOut = [&cleanUp] { return cleanUp.run(); };
        session.setHasToken(true);
        QSignalSpy changed(&session, &AuthSession::changed);

        int finished = 0;
        auto both = awaitBoth(session.clear(), session.clear(), &finished);
        QCOMPARE(changed.count(), 1); // only the first clear notifies
        QCOMPARE(cleanUp.runs, 1);
        QVERIFY(session.isCleaningUp());
        QCOMPARE(finished, 0);        // nobody is released before the clean-up ends
        cleanUp.gate->finish();
        QCoro::waitFor(std::move(both));
        QCOMPARE(finished, 2);
        QVERIFY(!session.isCleaningUp());

        // Signed in again: the next sign-out runs a fresh clean-up.
        cleanUp.gate = std::make_shared<Completion>();
        // Finished beforehand, so the second clean-up passes the gate without being held.
        cleanUp.gate->finish();
        session.setHasToken(true);
        QCoro::waitFor(session.clear());
        QCOMPARE(cleanUp.runs, 2);
    }

    void joiningTheCleanUpSignsNothingOut()
    {
        AuthSession session;
        GatedCleanUp cleanUp;
        session.onSignedOut = [&cleanUp] { return cleanUp.run(); };
        QVERIFY(session.cleanUpFinished().isReady()); // none runs: nothing to wait for

        session.setHasToken(true);
        int finished = 0;
        auto signOut = awaitBoth(session.clear(), session.cleanUpFinished(), &finished);
        // The owner signs in again before the old clean-up has ended; joining it must not end this session.
        session.setHasToken(true);
        QSignalSpy changed(&session, &AuthSession::changed);
        // Joining after the new sign-in still means waiting for the old clean-up, as its gate is
        // shut.
        auto late = session.cleanUpFinished();
        QCOMPARE(finished, 0);
        QVERIFY(!late.isReady());
        cleanUp.gate->finish();
        QCoro::waitFor(std::move(signOut));
        QCoro::waitFor(std::move(late));
        QCOMPARE(finished, 2);
        QCOMPARE(cleanUp.runs, 1);
        QVERIFY(session.hasToken());
        QCOMPARE(changed.count(), 0);
    }

    void signedInHookRunsOnceBeforeListeners()
    {
        AuthSession session;
        QStringList order;
        session.onSignedIn = [&order] { order << QStringLiteral("hook"); };
        connect(&session, &AuthSession::changed, this, [&order] { order << QStringLiteral("listener"); });
        session.setHasToken(true);
        // The same value again announces nothing: two calls leave one hook entry and one listener
        // entry.
        session.setHasToken(true);
        QCOMPARE(order, (QStringList{QStringLiteral("hook"), QStringLiteral("listener")}));
    }

    void userChangesByIdentity()
    {
        AuthSession session;
        QSignalSpy changed(&session, &AuthSession::changed);
        auto user = std::make_shared<const User>(User{5, {}, QStringLiteral("employee"), {QStringLiteral("orders")}});
        session.setUser(user);
        session.setUser(user);
        QCOMPARE(changed.count(), 1);
        session.setUser(std::make_shared<const User>(*user)); // equal, but another object
        QCOMPARE(changed.count(), 2);
        QVERIFY(session.can(QStringLiteral("orders")));
        QVERIFY(!session.can(QStringLiteral("products")));
        session.setUser(std::make_shared<const User>(User{6, {}, QStringLiteral("owner"), {}}));
        QVERIFY(session.can(QStringLiteral("settings")));
        session.setUser(nullptr);
        QVERIFY(!session.can(QStringLiteral("orders")));
    }

    void failedCleanUpIsReportedAndStillSignsOut()
    {
        QList<FrameworkErrorReport> reports;
        setFrameworkErrorHook([&reports](const FrameworkErrorReport &r) { reports << r; });
        AuthSession session;
        session.onSignedOut = [] { return failingCleanUp(); };
        session.setHasToken(true);
        QCoro::waitFor(session.clear()); // completes without throwing
        // The hook holds a reference to the local list, so it is taken out before the list goes.
        setFrameworkErrorHook({});
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports[0].library, QStringLiteral("auth session"));
        QCOMPARE(reports[0].context, QStringLiteral("while cleaning up a signed-out session"));
        QCOMPARE(reports[0].error.text, QStringLiteral("socket would not close"));
        QVERIFY(!session.hasToken());
        QVERIFY(!session.isCleaningUp());
    }

    void tokenStorageRoundTrip()
    {
        MemorySecureStore store;
        TokenStorage tokens(store);
        QCoro::waitFor(tokens.saveToken(QStringLiteral("t")));
        QCOMPARE(QCoro::waitFor(tokens.readToken()), std::optional<QString>(QStringLiteral("t")));
        // Read twice, as reading must leave the token in the store.
        QCOMPARE(QCoro::waitFor(tokens.readToken()), std::optional<QString>(QStringLiteral("t")));
        QCoro::waitFor(tokens.deleteToken());
        QVERIFY(!QCoro::waitFor(tokens.readToken()));
    }
};

QTEST_GUILESS_MAIN(TestAuthSession)
#include "tst_auth_session.moc"
