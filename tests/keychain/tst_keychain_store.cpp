#include "core/platform/secure_store.h"
#include "core/session/token_storage.h"

#include <QTest>

using namespace velmora;

namespace {

struct Outcome {
    std::optional<QString> afterSave;
    std::optional<QString> afterDelete;
    QString failure;
};

QCoro::Task<Outcome> roundTrip(TokenStorage *tokens)
{
    Outcome out;
    try {
        co_await tokens->saveToken(QStringLiteral("1|توکن-آزمایشی"));
        out.afterSave = co_await tokens->readToken();
        co_await tokens->deleteToken();
        out.afterDelete = co_await tokens->readToken();
        // Deleting what is not there is no failure.
        co_await tokens->deleteToken();
    } catch (const std::exception &e) {
        out.failure = QString::fromUtf8(e.what());
    }
    co_return out;
}

} // namespace

class TestKeychainStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tokenSurvivesTheStoreAndIsGoneAfterDelete()
    {
        KeychainSecureStore store(QStringLiteral("Velmora Owner test"));
        TokenStorage tokens(store);
        const Outcome out = QCoro::waitFor(roundTrip(&tokens));
        QVERIFY2(out.failure.isEmpty(), qPrintable(out.failure));
        QCOMPARE(out.afterSave, std::optional<QString>(QStringLiteral("1|توکن-آزمایشی")));
        QVERIFY(!out.afterDelete);
    }
};

QTEST_GUILESS_MAIN(TestKeychainStore)
#include "tst_keychain_store.moc"
