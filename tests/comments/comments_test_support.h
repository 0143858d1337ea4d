#pragma once

// Shared pieces of the comments tests: the owner API client against an in-process simulator,
// signed in as the seed owner (store 101 with its 35 comments), and small JSON builders.

#include "core/async/fire_and_forget.h"
#include "core/json/json.h"
#include "support/sim_fixture.h"

#include <QByteArray>

namespace comments_test {

using namespace velmora;

inline const QString kCommentsPath = QStringLiteral("/api/owner/v4/comments");
inline QString replyPath(qint64 id) { return kCommentsPath + u'/' + QString::number(id) + QStringLiteral("/reply"); }

// A comment object as the platform writes it; `extra` is appended inside the object.
inline QByteArray commentJson(qint64 id, const QByteArray &extra = {})
{
    return R"({"id": )" + QByteArray::number(id)
           + R"(, "customer_id": 7, "name": "نگار", "body": "خوب بود", "rating": 4, "date": "1405/09/20", "products": [])"
           + extra + "}";
}

// A list answer with these comments, then `tail` (meta, stats) inside the envelope.
inline QByteArray pageJson(const QList<qint64> &ids, const QByteArray &tail = {})
{
    QByteArray items;
    for (qint64 id : ids)
        items += (items.isEmpty() ? "" : ",") + commentJson(id);
    return R"({"status": 1, "data": [)" + items + "]" + tail + "}";
}

// A load started now and left running; `done` turns true when it finished.
struct Running {
    bool done = false;
};
inline QCoro::Task<void> runInto(QCoro::Task<void> task, std::shared_ptr<Running> out)
{
    co_await std::move(task);
    out->done = true;
}
inline std::shared_ptr<Running> startLoad(QCoro::Task<void> task)
{
    auto out = std::make_shared<Running>();
    fireAndForget(runInto(std::move(task), out), QStringLiteral("test.load"));
    return out;
}

// A text of about a megabyte, in words as a customer writes them.
inline QString megabyteText()
{
    QString text;
    text.reserve(1 << 20);
    const QString words = QStringLiteral("غذا داغ و خوش‌طعم رسید و بسته‌بندی تمیز بود ");
    while (text.size() < 1'000'000)
        text += words;
    return text;
}

struct CommentsFixture : SimFixture {
    explicit CommentsFixture(HttpTimeouts timeouts = {ApiService::kConnectTimeout, std::nullopt, ApiService::kReceiveTimeout,
                                                      ApiService::kWholeTimeout})
        : SimFixture(timeouts)
    {
        signIn();
    }
};

} // namespace comments_test
