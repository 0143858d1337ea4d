#pragma once

// The background updater against the simulator's update host, with a host channel faked
// in-process (the channel is the one piece no package provides) and its root in a temporary
// folder.

#include "update_test_support.h"
#include "support/category_log.h"
#include "support/event_waits.h"

#include "core/async/completion.h"
#include "core/async/fire_and_forget.h"
#include "core/services/windows_update/updater_channel.h"
#include "core/utils/error_info.h"
#include "core/services/windows_update/windows_background_updater.h"
#include "core_services/task_helpers.h"

#include <owner_sim/simulator.h>

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace update_test {

using namespace velmora;

class FakeUpdaterChannel final : public UpdaterChannel {
public:
    QVariant configuration;           // the answer to "configuration"
    bool activateFails = false;
    std::shared_ptr<Completion> activateGate; // when set, "activate" answers once it finished
    QList<QPair<QString, QVariant>> calls;

    QCoro::Task<QVariant> invokeMethod(QString method, QVariant argument) override
    {
        calls.append({method, argument});
        if (method == QLatin1String("configuration")) {
            // A copy: g++ 12 moves a member named in co_return.
            QVariant answer = configuration;
            co_return answer;
        }
        if (method == QLatin1String("activate") && activateGate) {
            std::shared_ptr<Completion> gate = activateGate;
            co_await Completion::wait(gate);
        }
        if (method == QLatin1String("activate") && activateFails)
            throw AppError(QStringLiteral("the host could not switch"));
        co_return QVariant();
    }
    [[nodiscard]] QList<int> activations() const
    {
        QList<int> out;
        for (const auto &[method, argument] : calls)
            if (method == QLatin1String("activate"))
                out << argument.toInt();
        return out;
    }
};

// What the updater logs in its own category, as support reads it, while one lives.
class UpdateLog final : public velmora::test::CategoryLog {
public:
    UpdateLog()
        : CategoryLog("velmora.updates")
    {
    }
};

struct UpdaterFixture {
    owner_sim::Simulator sim;
    QTemporaryDir folder;
    FakeUpdaterChannel channel;
    std::unique_ptr<WindowsBackgroundUpdater> updater;
    int running = 42;

    UpdaterFixture()
    {
        if (sim.start(0) == 0)
            qFatal("the simulator could not start");
        channel.configuration = QVariantMap{{QStringLiteral("channel"), QStringLiteral("standard")},
                                            {QStringLiteral("build"), running},
                                            {QStringLiteral("root"), root()}};
        AppConfig config = AppConfig::current();
        config.updatePublicKey = sim.updatePublicKey();
        config.updateCaFile = sim.updateCaFile();
        config.manifestUrl = sim.updateManifestUrl().toString();
        AppConfig::setCurrent(config);
    }

    [[nodiscard]] QString root() const { return folder.filePath(QStringLiteral("root")); }
    [[nodiscard]] QString path(const QString &relative) const { return root() + QLatin1Char('/') + relative; }

    // The host answers at once: its answers wait for nothing but the machine, so the client's
    // limits are as long as only a hang takes.
    static WindowsBackgroundUpdater::Settings settings()
    {
        WindowsBackgroundUpdater::Settings s = WindowsBackgroundUpdater::Settings::fromConfig();
        s.client.idleTimeout = std::chrono::milliseconds(test_support::kEventWaitMs);
        s.client.connectTimeout = std::chrono::milliseconds(test_support::kEventWaitMs);
        return s;
    }
    // A download that stalls (the host's "stall") ends only by the silence limit. Every answer
    // before the silence comes within it however busy the machine: the host sends the head and
    // the bytes before the silence at once.
    static constexpr std::chrono::milliseconds kStallLimit{3000};
    static WindowsBackgroundUpdater::Settings stallSettings()
    {
        WindowsBackgroundUpdater::Settings s = settings();
        s.client.idleTimeout = kStallLimit;
        return s;
    }

    WindowsBackgroundUpdater &make(WindowsBackgroundUpdater::Settings s = settings())
    {
        updater = std::make_unique<WindowsBackgroundUpdater>(channel, std::move(s));
        return *updater;
    }

    // initialize() on a new updater; the failure's text, none when it completed.
    std::optional<QString> initialize()
    {
        if (!updater)
            make();
        return awaitVoid(updater->initialize(running));
    }
    void check() { QVERIFY(!awaitVoid(updater->check())); }

    Json publish(Json request)
    {
        const Json answer = sim.publishUpdate(request);
        if (answer.contains("error"))
            qFatal("publish failed: %s", answer.dump().c_str());
        return answer;
    }
    void fault(const char *mode, qint64 bytes = 0) { sim.setUpdateFault({{"mode", mode}, {"bytes", bytes}}); }

    [[nodiscard]] QList<owner_sim::LoggedRequest> archiveRequests() const
    {
        QList<owner_sim::LoggedRequest> out;
        for (const auto &r : sim.requestLog())
            if (r.path.endsWith(QLatin1String(".zip")))
                out << r;
        return out;
    }
    [[nodiscard]] int manifestRequests() const
    {
        int n = 0;
        for (const auto &r : sim.requestLog())
            n += r.path.endsWith(QLatin1String("owner-update.json")) ? 1 : 0;
        return n;
    }
    [[nodiscard]] QString lastError() const { return updater->lastError().value_or(QString()); }
    [[nodiscard]] qint64 partSize(int build) const
    {
        return QFileInfo(path(QStringLiteral("downloads/%1.zip.part").arg(build))).size();
    }
};

} // namespace update_test
