/*
 * Drives the sign-in repositories, blocs and cubits through real requests to the in-process
 * simulator. A test either lets the simulator answer by its own rules or uses answerNext to queue
 * one canned answer for a method and path, which must happen before the request is made.
 * Repository tests wait for the coroutine and compare the ApiResult; holder tests log state
 * changes and spin the event loop until the expected state arrives. The fixture is built anew for
 * each test or row, so tokens, requests and stored preferences start fresh.
 */
#include "auth_sim_fixture.h"

#include "features/app_bootstrap/bloc/app_bootstrap_cubit.h"
#include "features/app_bootstrap/data/app_bootstrap_repository_impl.h"
#include "features/auth/bloc/auth_bloc.h"
#include "features/auth/data/auth_repository_impl.h"
#include "features/profile/bloc/profile_cubit.h"
#include "features/profile/data/profile_repository_impl.h"

#include <QSignalSpy>

using namespace velmora;

namespace {

const QString kSendOtp = QStringLiteral("/api/owner/v4/auth/send-otp");
const QString kVerifyOtp = QStringLiteral("/api/owner/v4/auth/verify-otp");
const QString kMe = QStringLiteral("/api/owner/v4/me");
const QString kBootstrap = QStringLiteral("/api/owner/v4/bootstrap");
const QString kDevices = QStringLiteral("/api/owner/v4/devices/current");
const QString kPhone = QStringLiteral("09121234567");

template <typename T>
T await(QCoro::Task<T> task)
{
    // Runs a nested event loop until the task ends, so sockets and timers keep working while the
    // test waits.
    return QCoro::waitFor(std::move(task));
}

// Every state a holder goes through, in order.
template <typename Holder, typename State>
struct StateLog {
    QList<State> states;
    // The state at construction is not logged, only those that follow a change signal. The
    // connection captures this, so the log must stay at the same address while the holder can
    // still emit.
    StateLog(Holder &holder)
    {
        QObject::connect(&holder, &CubitBase::changed, &holder, [this, &holder] { states.append(holder.state()); });
    }
};

QString stateName(const AuthState &s)
{
    return std::visit(
        [](const auto &v) -> QString {
            using V = std::decay_t<decltype(v)>;
            // Tests the alternatives at compile time. The last branch reads v.message, so a new
            // state without such a member stops the build here until it gets its own name.
            if constexpr (std::is_same_v<V, AuthInitial>)
                return QStringLiteral("initial");
            else if constexpr (std::is_same_v<V, AuthLoading>)
                return QStringLiteral("loading");
            else if constexpr (std::is_same_v<V, OtpSentSuccess>)
                return QStringLiteral("sent");
            else if constexpr (std::is_same_v<V, OtpVerifySuccess>)
                return QStringLiteral("verified");
            else
                return QStringLiteral("error: ") + v.message;
        },
        s);
}

QStringList names(const QList<AuthState> &states)
{
    QStringList out;
    for (const AuthState &s : states)
        out.append(stateName(s));
    return out;
}

} // namespace

class TestSignInServices : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Both sign-in steps read their answers by one set of rules.
    void sendOtpAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");
        // The HTTP status kept in the result; 0 stands for a result that has none.
        QTest::addColumn<int>("code");
        QTest::newRow("accepted") << 200 << QByteArray(R"({"status":1,"message":"sent"})") << true << "sent" << 200;
        QTest::newRow("refused with the server's text")
            << 200 << QByteArray(R"({"status":0,"message":"no such user"})") << false << "no such user" << 200;
        QTest::newRow("refused without text") << 200 << QByteArray(R"({"status":0})") << false
                                              << "ارسال کد تایید ناموفق بود" << 200;
        // Success needs the integer 1. The text "1" is refused in spite of the 200, and with no
        // message in the answer the repository's own text is used.
        QTest::newRow("status as the text 1 is refused")
            << 200 << QByteArray(R"({"status":"1"})") << false << "ارسال کد تایید ناموفق بود" << 200;
        // Only a 200 can be an acceptance: with 201 even status 1 is a failure. Its fallback is
        // the general server error, not the text for a refused number.
        QTest::newRow("201 with status 1, no text") << 201 << QByteArray(R"({"status":1})") << false
                                                    << "خطا در ارتباط با سرور" << 201;
        QTest::newRow("201 with the server's text") << 201 << QByteArray(R"({"status":1,"message":"odd"})") << false
                                                    << "odd" << 201;
        // The field error is more precise than the general message, so "bad" is passed over for
        // the first text under "phone".
        QTest::newRow("422 takes the first error")
            << 422 << QByteArray(R"({"message":"bad","errors":{"phone":["شماره نامعتبر"]}})") << false
            << "شماره نامعتبر" << 422;
        // Here the failure arises while reading the answer, so the result carries the reader's
        // text and no HTTP status, although the server sent 200.
        QTest::newRow("a body that is not an object") << 200 << QByteArray(R"("ok")") << false
                                                      << "User login error: the answer is not a JSON object" << 0;
    }
    void sendOtpAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(QString, message);
        QFETCH(int, code);
        AuthSimFixture f;
        AuthRepositoryImpl repository(*f.api);
        // Queued before the call, because the canned answer is for the next request to this path.
        f.answerNext("POST", kSendOtp, status, body);
        const ApiResult<bool> result = await(repository.sendOtp(kPhone));
        QCOMPARE(result.isSuccess, success);
        // An accepted answer must hold true as its data, and a refused one must hold either
        // nothing or false.
        QCOMPARE(result.data.value_or(false), success);
        QCOMPARE(result.message.value_or(QString()), message);
        QCOMPARE(result.statusCode.value_or(0), code);
    }

    void verifyOtpAgainstTheSimulator()
    {
        AuthSimFixture f;
        AuthRepositoryImpl repository(*f.api);
        QVERIFY(await(repository.sendOtp(kPhone)).isSuccess);
        // A wrong code doesn't use up the sent one: the right code is still accepted below.
        const auto wrong = await(repository.verifyOtp(kPhone, QStringLiteral("000000")));
        QVERIFY(!wrong.isSuccess);
        QCOMPARE(wrong.message, std::optional<QString>(QStringLiteral("کد تایید نادرست است یا منقضی شده است.")));
        const auto right = await(repository.verifyOtp(kPhone, f.sim.otpCode(kPhone)));
        QVERIFY(right.isSuccess);
        QVERIFY(right.data && right.data->token.startsWith(QLatin1String("sim_")));
        // The last verify request is the one with the right code. Comparing parsed JSON ignores
        // key order and spacing but still catches an extra or missing key.
        const Json sent = Json::parse(f.requests("POST", kVerifyOtp).last().body.toStdString());
        QVERIFY(sent == Json({{"phone", "09121234567"}, {"code", "123456"}}));

        // An empty number goes out as it is; the platform refuses it.
        const auto empty = await(repository.sendOtp(QString()));
        QVERIFY(!empty.isSuccess);
        QVERIFY(Json::parse(f.requests("POST", kSendOtp).last().body.toStdString()) == Json({{"phone", ""}}));
    }

    void verifyOtpAnswers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // The answer says status 1, yet sign-in fails: a token without a readable owner is not
        // enough. The text names the step first and then the key at fault.
        QTest::newRow("no owner") << QByteArray(R"({"status":1,"token":"t"})")
                                  << "Otp verify error: \"owner\" must be an object";
        QTest::newRow("owner with id as text")
            << QByteArray(R"({"status":1,"token":"t","owner":{"id":"7","name":"a","phone":"b"}})")
            << "Otp verify error: user record: \"id\" must be an integer";
        QTest::newRow("refused without text") << QByteArray(R"({"status":0})") << "تایید کد ناموفق بود";
    }
    void verifyOtpAnswers()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        AuthSimFixture f;
        AuthRepositoryImpl repository(*f.api);
        f.answerNext("POST", kVerifyOtp, 200, body);
        // The code doesn't matter here, because the canned answer is returned in place of the
        // simulator's own check.
        const auto result = await(repository.verifyOtp(kPhone, QStringLiteral("123456")));
        QVERIFY(!result.isSuccess);
        QCOMPARE(result.message.value_or(QString()), message);
    }

    // The simulator's own fault: sign-in answers with "status" as a text.
    void statusAsTextRefusesEveryStep()
    {
        AuthSimFixture f;
        f.sim.setAuthStatusAsText(true);
        AuthRepositoryImpl auth(*f.api);
        const auto sent = await(auth.sendOtp(kPhone));
        QVERIFY(!sent.isSuccess);
        // The refusal still carries 200: the exchange itself went through, and it was the "status"
        // value that was not accepted.
        QCOMPARE(sent.statusCode, std::optional<int>(200));
        // Gives the fixture a signed-in session directly, since the sign-in step above has just
        // been refused. The profile request needs one.
        f.signIn();
        ProfileRepositoryImpl profile(*f.api);
        QVERIFY(!await(profile.me()).isSuccess);
        AppBootstrapRepositoryImpl bootstrap(*f.api, *f.categories);
        const auto boot = await(bootstrap.getBootstrap(QStringLiteral("windows")));
        QVERIFY(!boot.isSuccess);
        QCOMPARE(boot.message, std::optional<QString>(QStringLiteral("bootstrap: \"status\" must be an integer")));
        // Bootstrap treats the text as a malformed answer, not as a refusal, so unlike sendOtp
        // above it reports no status code.
        QCOMPARE(boot.statusCode, std::optional<int>());
    }

    void profileAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // Status 1 alone is not a success here: without an owner record the result is a failure,
        // and the server's message explains it.
        QTest::newRow("owner null carries the server's text")
            << 200 << QByteArray(R"({"status":1,"message":"no profile","owner":null})") << "no profile";
        QTest::newRow("refused without text") << 200 << QByteArray(R"({"status":0})") << "دریافت اطلاعات کاربر ناموفق بود";
        QTest::newRow("other 2xx") << 201 << QByteArray(R"({"status":1})") << "خطا در ارتباط با سرور";
        QTest::newRow("id as text")
            << 200 << QByteArray(R"({"status":1,"owner":{"id":"7","name":"a","phone":"b"}})")
            << "خطا در دریافت اطلاعات کاربر: user record: \"id\" must be an integer";
    }
    void profileAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        AuthSimFixture f;
        // Signs in first, as the profile belongs to the signed-in owner; the canned answer then
        // replaces the real record.
        f.signIn();
        ProfileRepositoryImpl profile(*f.api);
        f.answerNext("GET", kMe, status, body);
        const auto result = await(profile.me());
        QVERIFY(!result.isSuccess);
        QCOMPARE(result.message.value_or(QString()), message);
    }

    void profileOfTheSignedInOwner()
    {
        AuthSimFixture f;
        f.signIn();
        ProfileRepositoryImpl profile(*f.api);
        const auto result = await(profile.me());
        QVERIFY(result.isSuccess);
        QCOMPARE(result.data->id, qint64(7));
        QCOMPARE(result.data->activeStoreId, std::optional<qint64>(101));
        QVERIFY(result.data->isOwner());
        // An employee record as the platform keeps it.
        QVERIFY(f.sim.updateOwner({{"role", nullptr}, {"user_type", "employee"}, {"permissions", Json::array({"orders", 5})}}));
        const auto employee = await(profile.me());
        // The stored role is null, so the role comes from user_type. The number 5 among the
        // permissions arrives as the text "5".
        QCOMPARE(employee.data->role, QStringLiteral("employee"));
        QCOMPARE(employee.data->permissions, (QSet<QString>{QStringLiteral("orders"), QStringLiteral("5")}));
        // A 401 ends the session; the caller still sees the failure and its status.
        f.sim.expireToken();
        const auto expired = await(profile.me());
        QCOMPARE(expired.statusCode, std::optional<int>(401));
        // The repository was not told to sign out: the 401 itself cleared the session on its way
        // to the caller.
        QVERIFY(!f.session.hasToken());
    }

    void bootstrapOfTheSimulator()
    {
        AuthSimFixture f;
        AppBootstrapRepositoryImpl repository(*f.api, *f.categories);
        // No token: no user.
        auto anonymous = await(repository.getBootstrap(QStringLiteral("windows")));
        QVERIFY(anonymous.isSuccess);
        QVERIFY(!anonymous.data->user);
        QCOMPARE(anonymous.data->app.latestVersion, qint64(42));
        // Windows is asked for with the standard channel. The check at the end shows that linux
        // sends the platform alone.
        QCOMPARE(f.requests("GET", kBootstrap).last().query, QStringLiteral("platform=windows&channel=standard"));

        f.signIn();
        // Takes away the active store that the simulator's owner has by default, 101 in the
        // profile test, to check that null arrives as no store.
        QVERIFY(f.sim.updateOwner({{"active_store_id", nullptr}}));
        f.sim.setAppInfo({{"latest_version", 999}, {"force_update", true}, {"update_url", "https://x.example/setup.exe"}});
        const auto signedIn = await(repository.getBootstrap(QStringLiteral("windows")));
        QVERIFY(signedIn.isSuccess);
        QCOMPARE(signedIn.data->user->id, qint64(7));
        QCOMPARE(signedIn.data->user->activeStoreId, std::optional<qint64>());
        // The three values set on the simulator must come through parsing and mapping unchanged.
        QCOMPARE(signedIn.data->app, (AppEntity{999, true, QStringLiteral("https://x.example/setup.exe")}));
        // Another platform sends no channel.
        QVERIFY(await(repository.getBootstrap(QStringLiteral("linux"))).isSuccess);
        QCOMPARE(f.requests("GET", kBootstrap).last().query, QStringLiteral("platform=linux"));
    }

    void bootstrapAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("code"); // 0 = none
        // Missing and null data end the same way. The problem lies in the content, so the result
        // has no status code, shown as 0, even though the server sent 200.
        QTest::newRow("data missing") << 200 << QByteArray(R"({"status":1})") << "Invalid bootstrap data" << 0;
        QTest::newRow("data null") << 200 << QByteArray(R"({"status":1,"data":null})") << "Invalid bootstrap data" << 0;
        QTest::newRow("status 0 with text") << 200 << QByteArray(R"({"status":0,"message":"maintenance"})")
                                            << "maintenance" << 200;
        // An absent status is not taken as 1: the data is ignored and the general server error is
        // reported, with the 200 kept.
        QTest::newRow("status absent") << 200 << QByteArray(R"({"data":{}})") << "خطای سرور" << 200;
        // A message that is not text is still shown: the number 42 becomes "42" and does not turn
        // into a parsing error.
        QTest::newRow("message as number") << 200 << QByteArray(R"({"status":0,"message":42})") << "42" << 200;
        // One mistyped value fails the whole load, so no partly read version numbers reach the
        // program.
        QTest::newRow("mistyped value") << 200 << QByteArray(R"({"status":1,"data":{"app":{"latest_version":"9"}}})")
                                        << "bootstrap data: \"latest_version\" must be an integer" << 0;
        QTest::newRow("server error with text") << 503 << QByteArray(R"({"message":"later"})") << "later" << 503;
    }
    void bootstrapAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(int, code);
        AuthSimFixture f;
        AppBootstrapRepositoryImpl repository(*f.api, *f.categories);
        f.answerNext("GET", kBootstrap, status, body);
        const auto result = await(repository.getBootstrap(QStringLiteral("windows")));
        QVERIFY(!result.isSuccess);
        QCOMPARE(result.message.value_or(QString()), message);
        QCOMPARE(result.statusCode.value_or(0), code);
    }

    // Without "cache" the categories are brought in step with version 1.
    void bootstrapWithoutCacheSynchronisesVersionOne()
    {
        AuthSimFixture f;
        AppBootstrapRepositoryImpl repository(*f.api, *f.categories);
        f.answerNext("GET", kBootstrap, 200, R"({"status":1,"data":{"user":null,"app":{}}})");
        QVERIFY(await(repository.getBootstrap(QStringLiteral("windows"))).isSuccess);
        const auto stored = f.prefs->getString(QStringLiteral("owner_categories_version"));
        QVERIFY(stored);
        // The preference holds a JSON object with the version under "value", not a bare number, so
        // it is parsed before the comparison.
        QCOMPARE(parseJson(stored->toUtf8())->at("value").get<qint64>(), qint64(1));
        // The second answer sends the version as the text "6". It must be stored as the number 6
        // in place of the 1 from the first load.
        f.answerNext("GET", kBootstrap, 200, R"({"status":1,"data":{"cache":{"categories_version":"6"}}})");
        QVERIFY(await(repository.getBootstrap(QStringLiteral("windows"))).isSuccess);
        QCOMPARE(parseJson(f.prefs->getString(QStringLiteral("owner_categories_version"))->toUtf8())->at("value").get<qint64>(),
                 qint64(6));
    }

    void bootstrapOn401EndsTheSession()
    {
        AuthSimFixture f;
        f.signIn();
        // The session still holds its token here; the simulator is what stops accepting it. The
        // client learns of this from the 401.
        f.sim.expireToken();
        AppBootstrapRepositoryImpl repository(*f.api, *f.categories);
        const auto result = await(repository.getBootstrap(QStringLiteral("windows")));
        QVERIFY(!result.isSuccess);
        QCOMPARE(result.statusCode, std::optional<int>(401));
        QCOMPARE(result.message, std::optional<QString>(QStringLiteral("Unauthenticated.")));
        QVERIFY(!f.session.hasToken());
    }

    void bootstrapHolderIsSingleFlight()
    {
        AuthSimFixture f;
        AppBootstrapRepositoryImpl repository(*f.api, *f.categories);
        AppBootstrapCubit cubit(repository);
        StateLog<AppBootstrapCubit, AppBootstrapState> log(cubit);
        // The 100 ms delay keeps the first load running while the second is called. Without it the
        // overlap under test would depend on timing.
        f.answerNext("GET", kBootstrap, 200, R"({"status":1,"data":{"app":{"latest_version":5}}})", 100);
        auto first = cubit.load();
        auto second = cubit.load(); // refused: one runs
        // The refused load finishes without a request of its own. Both tasks are waited for, so no
        // coroutine is left using the cubit when the test ends.
        QCoro::waitFor(std::move(second));
        QCoro::waitFor(std::move(first));
        QCOMPARE(f.requests("GET", kBootstrap).size(), 1);
        // One loading state and one result. A third entry would mean that the refused load had
        // also changed the state.
        QCOMPARE(log.states.size(), 2);
        QVERIFY(log.states[0].isLoading);
        QCOMPARE(cubit.state().data->app.latestVersion, qint64(5));

        // A failure keeps the data it had and names the failure.
        f.answerNext("GET", kBootstrap, 200, R"({"status":0})");
        QCoro::waitFor(cubit.load());
        // The answer has status 0 and no message, so the general text is used. The version stays
        // 5, as the failed load does not wipe the earlier data.
        QCOMPARE(cubit.state().error, std::optional<QString>(QStringLiteral("خطای سرور")));
        QCOMPARE(cubit.state().data->app.latestVersion, qint64(5));
        QVERIFY(!cubit.state().isLoading);
    }

    void sendingTheNumber()
    {
        AuthSimFixture f;
        AuthRepositoryImpl repository(*f.api);
        AuthBloc bloc(repository, f.tokens, f.session, *f.device);
        StateLog<AuthBloc, AuthState> log(bloc);
        // Only the first attempt is canned; the second number gets the simulator's own answer,
        // which accepts it.
        f.answerNext("POST", kSendOtp, 200, R"({"status":0,"message":"کاربری با این شماره همراه یافت نشد."})");
        bloc.add(PhoneSubmitted{QStringLiteral("09350000000")});
        // An attempt gives two states, loading and the outcome. Waiting for both matters, because
        // a number submitted while the first is still being sent would be ignored.
        QTRY_COMPARE(log.states.size(), 2);
        bloc.add(PhoneSubmitted{kPhone});
        QTRY_COMPARE(log.states.size(), 4);
        // The second attempt starts from the error state and must pass through loading again
        // before it reports success.
        QCOMPARE(names(log.states), (QStringList{QStringLiteral("loading"),
                                                 QStringLiteral("error: کاربری با این شماره همراه یافت نشد."),
                                                 QStringLiteral("loading"), QStringLiteral("sent")}));
    }

    // Enter and the sixth digit can submit at once: one verify, one token, one device.
    void aSecondSubmitWhileOneRunsIsIgnored()
    {
        AuthSimFixture f;
        AuthRepositoryImpl repository(*f.api);
        AuthBloc bloc(repository, f.tokens, f.session, *f.device);
        StateLog<AuthBloc, AuthState> log(bloc);
        // Counts how often the session announces a change, to show that two submits lead to a
        // single sign-in.
        QSignalSpy signedIn(&f.session, &AuthSession::changed);

        // The 80 ms delay holds the first request open, so the second submit surely finds it
        // running.
        f.answerNext("POST", kSendOtp, 200, R"({"status":1})", 80);
        bloc.add(PhoneSubmitted{kPhone});
        bloc.add(PhoneSubmitted{kPhone});
        // The flag is already up when add returns, before the event loop runs again. That is what
        // lets the very next submit be refused.
        QVERIFY(bloc.isSendingOtp());
        QTRY_VERIFY(!bloc.isSendingOtp());
        QCOMPARE(f.requests("POST", kSendOtp).size(), 1);

        bloc.add(OtpVerifySubmitted{kPhone, QStringLiteral("123456")});
        bloc.add(OtpVerifySubmitted{kPhone, QStringLiteral("123456")});
        QTRY_VERIFY(holds<OtpVerifySuccess>(bloc.state()));
        QCOMPARE(f.requests("POST", kVerifyOtp).size(), 1);
        // The device is registered as part of the verify step, so a second run would show up here
        // as a second PUT.
        QCOMPARE(f.requests("PUT", kDevices).size(), 1);
        QVERIFY(f.savedToken() && f.savedToken()->startsWith(QLatin1String("sim_")));
        QVERIFY(f.session.hasToken());
        QCOMPARE(signedIn.count(), 1);
        // Four states for four submits: the two ignored ones leave no trace, not even a repeated
        // loading state.
        QCOMPARE(names(log.states), (QStringList{QStringLiteral("loading"), QStringLiteral("sent"),
                                                 QStringLiteral("loading"), QStringLiteral("verified")}));
        // The step is free again once it ended.
        bloc.add(OtpVerifySubmitted{kPhone, QStringLiteral("000000")});
        // The wrong code must reach the server and come back as an error. The earlier success
        // doesn't block a new attempt, hence two verify requests in all.
        QTRY_VERIFY(std::holds_alternative<AuthError>(bloc.state()));
        QCOMPARE(f.requests("POST", kVerifyOtp).size(), 2);
    }

    // The token is stored before the session hears of it; a device failure changes nothing.
    void deviceFailureStillSignsIn()
    {
        AuthSimFixture f;
        AuthRepositoryImpl repository(*f.api);
        AuthBloc bloc(repository, f.tokens, f.session, *f.device);
        std::optional<QString> tokenWhenSignedIn;
        // Reads the secure store at the moment of the signal. Were the token saved after the
        // session changed, this would catch an empty value, although the final state would look
        // the same.
        QObject::connect(&f.session, &AuthSession::changed, [&] { tokenWhenSignedIn = f.savedToken(); });
        // Makes the device registration fail with a 500, while the verify request goes to the
        // simulator and succeeds.
        f.answerNext("PUT", kDevices, 500, R"({"message":"down"})");
        bloc.add(OtpVerifySubmitted{kPhone, QStringLiteral("123456")});
        QTRY_VERIFY(holds<OtpVerifySuccess>(bloc.state()));
        QVERIFY(tokenWhenSignedIn && tokenWhenSignedIn->startsWith(QLatin1String("sim_")));
    }

    // Closed while its request ran: the answer is dropped.
    void closedHolderIgnoresTheAnswer()
    {
        AuthSimFixture f;
        AuthRepositoryImpl repository(*f.api);
        AuthBloc bloc(repository, f.tokens, f.session, *f.device);
        // The 50 ms delay leaves the answer on its way when the bloc is closed two lines below.
        f.answerNext("POST", kVerifyOtp, 200, R"({"status":0,"message":"late"})", 50);
        bloc.add(OtpVerifySubmitted{kPhone, QStringLiteral("123456")});
        bloc.close();
        // The flag drops even on a closed bloc, so it tells the test that the answer has come and
        // been handled.
        QTRY_VERIFY(!bloc.isVerifyingOtp());
        // The last state from before the close remains. Had the late refusal been applied, this
        // would be an error with the text "late".
        QVERIFY(holds<AuthLoading>(bloc.state()));
    }

    // The profile holder and the session hold the same user; a sign-out that only reached
    // the session (a 401 elsewhere) empties the holder too.
    void profileHolderFollowsTheSession()
    {
        AuthSimFixture f;
        f.signIn();
        ProfileCubit profile(f.session);
        User user;
        user.id = 7;
        user.role = QStringLiteral("employee");
        user.permissions = {QStringLiteral("orders")};
        // The user is set through the holder, and the comparison below shows that the session
        // received the same one.
        profile.setUser(user);
        QVERIFY(profile.user());
        QCOMPARE(f.session.user(), profile.user());

        // Another request gets a 401: the API client clears the session alone.
        f.sim.expireToken();
        ProfileRepositoryImpl repository(*f.api);
        // The call goes through the repository, so the profile holder has no part in it and can
        // learn of the sign-out only from the session.
        QCOMPARE(await(repository.me()).statusCode, std::optional<int>(401));
        QVERIFY(!f.session.user());
        QVERIFY(!profile.user());

        // The next person signs in and sees only their own sections.
        f.signIn();
        User next;
        next.id = 8;
        next.role = QStringLiteral("owner");
        profile.setUser(next);
        // The id is 8 and not 7: nothing of the earlier employee is left in the holder.
        QCOMPARE(profile.user()->id, qint64(8));
        // The way out works in this direction too: clearing the holder also empties the user held
        // by the session.
        profile.clear();
        QVERIFY(!profile.user());
        QVERIFY(!f.session.user());
    }
};

// No window system is needed, but the core application object is: its event loop carries the
// network traffic and the delayed answers.
QTEST_GUILESS_MAIN(TestSignInServices)
#include "tst_sign_in_services.moc"
