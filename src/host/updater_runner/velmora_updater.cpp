// velmora-updater: switches the installed version of Velmora Owner on Linux.
//
//   velmora-updater --root R --build B --previous P --wait-pid PID [--ready-timeout MS]
//
// Waits for the program (PID) to end, points R/current at versions/B by renaming one new
// link over the old, records B in active-build.txt and starts the new build, which must say
// "ready" on the local socket named in VELMORA_UPDATER_READY_SOCKET within the time limit.
// When it exits first or stays silent, B goes into failed-build.txt, the link is pointed back
// at versions/P and the old build is started again. A switch refused before the link moved
// (no lock, versions/B not a real folder or its program not executable, the link not
// moved) records B in failed-build.txt too, so the program offers that build no more and
// tells the owner. Each step leaves R/current naming a complete version folder, so a
// runner killed at any point leaves a program that starts. Once the new build said "ready",
// versions/ keeps B and P only. The owner's menu entry of the program, where there is one,
// is pointed at R/current once the link has moved.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSaveFile>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

struct Options {
    QString root;
    int build = 0;
    int previous = 0;
    qint64 waitPid = 0;
    int readyTimeoutMs = 60'000;
    int exitTimeoutMs = 30'000;
    int stepPauseMs = 0; // a pause after each step, so that tests can stop the runner between them
};

void say(const char *step)
{
    std::printf("step %s\n", step);
    std::fflush(stdout);
}

void pauseStep(const Options &o)
{
    if (o.stepPauseMs > 0)
        QThread::msleep(ulong(o.stepPauseMs));
}

// A process that ended but was not yet collected by its parent counts as ended.
bool alive(qint64 pid)
{
    if (pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno != EPERM))
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) != "Z";
}

bool waitForExit(qint64 pid, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (alive(pid)) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(20);
    }
    return true;
}

// Stops a process that does not end by itself: a polite request first, then no choice.
void endProcess(qint64 pid, int timeoutMs)
{
    if (waitForExit(pid, timeoutMs))
        return;
    ::kill(pid_t(pid), SIGTERM);
    if (!waitForExit(pid, 5000))
        ::kill(pid_t(pid), SIGKILL);
    waitForExit(pid, 5000);
}

int takeLock(const QString &root)
{
    const QByteArray path = QFile::encodeName(root + QStringLiteral("/download.lock"));
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return -1;
    QElapsedTimer clock;
    clock.start();
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (clock.elapsed() > 10'000) {
            ::close(fd);
            return -1;
        }
        QThread::msleep(50);
    }
    return fd;
}

bool writeNumber(const QString &path, int number)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QByteArray::number(number) + '\n');
    return file.commit();
}

// One rename: the link names the old folder or the new one, never nothing. The new link is
// never left behind: a refused rename removes it.
bool pointCurrentAt(const QString &root, int build)
{
    const QByteArray next = QFile::encodeName(root + QStringLiteral("/current.next"));
    const QByteArray current = QFile::encodeName(root + QStringLiteral("/current"));
    const QByteArray target = QFile::encodeName(QStringLiteral("versions/") + QString::number(build));
    ::unlink(next.constData());
    if (::symlink(target.constData(), next.constData()) != 0)
        return false;
    if (::rename(next.constData(), current.constData()) == 0)
        return true;
    ::unlink(next.constData());
    return false;
}

// After a switch that held, the versions folder keeps the build that runs and the one before
// it (to go back to); any other version will never run again. Only folders named by a build
// number are the updater's: anything else, and a link, is left alone. A removal that fails is
// told and tried again after the next switch; it never undoes the switch.
void removeOtherVersions(const Options &o)
{
    const QDir versions(o.root + QStringLiteral("/versions"));
    const QFileInfoList entries = versions.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        bool numbered = false;
        const int build = entry.fileName().toInt(&numbered);
        if (!numbered || entry.fileName() != QString::number(build) || build == o.build || build == o.previous
            || entry.isSymLink())
            continue;
        if (!QDir(entry.filePath()).removeRecursively())
            std::fprintf(stderr, "velmora-updater: could not remove %s\n", qPrintable(entry.filePath()));
    }
}

// The program folder's icon, where the folder's menu entry can name it whatever folder it is in.
constexpr char kIconFile[] = "share/icons/hicolor/scalable/apps/" VELMORA_APP_ID ".svg";

// A path as a desktop entry's string value: its backslashes doubled.
QString entryString(const QString &path)
{
    return QString(path).replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
}

// A path as a desktop entry's Exec names a program: in double quotes with ", `, $ and \ escaped,
// then every backslash doubled as the entry's string values are written, and % doubled.
QString execArgument(const QString &path)
{
    QString quoted;
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return quoted;
}

// The owner's menu entry of the program (the program folder's share/applications entry, put in
// the menu under its own name) names the folder it was installed to, which is never the one a
// switch made current. Once the link moved it names the link, so the menu starts whatever
// build runs, this one or the one a later switch brings. No entry, no menu: nothing is made.
void pointMenuEntryAtCurrent(const Options &o)
{
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    const QString path = dataHome + QStringLiteral("/applications/" VELMORA_APP_ID ".desktop");
    const QString program = o.root + QStringLiteral("/current/velmora-owner");
    if (!QDir::isAbsolutePath(o.root)
        || std::any_of(program.cbegin(), program.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; }))
        return;
    // A menu finds an icon by its name only in the desktop's data folders, which the update
    // root is not: the entry names the icon's file, through the link as the program. A version
    // that carries no icon leaves the entry's icon as it was.
    const QString icon = QLatin1Char('/') + QLatin1String(kIconFile);
    const bool iconHere = QFileInfo(o.root + QStringLiteral("/versions/") + QString::number(o.build) + icon).isFile();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString old = QString::fromUtf8(file.read(1024 * 1024));
    file.close();
    QStringList lines = old.split(QLatin1Char('\n'));
    bool mainGroup = false;
    for (QString &line : lines) {
        if (line.startsWith(QLatin1Char('[')))
            mainGroup = line.trimmed() == QLatin1String("[Desktop Entry]");
        else if (mainGroup && line.startsWith(QLatin1String("Exec=")))
            line = QStringLiteral("Exec=") + execArgument(program);
        else if (mainGroup && line.startsWith(QLatin1String("TryExec=")))
            line = QStringLiteral("TryExec=") + entryString(program);
        else if (mainGroup && iconHere && line.startsWith(QLatin1String("Icon=")))
            line = QStringLiteral("Icon=") + entryString(o.root + QStringLiteral("/current") + icon);
    }
    const QString updated = lines.join(QLatin1Char('\n'));
    if (updated == old)
        return;
    // An entry linked from a version folder becomes one of the owner's own: the version
    // folder's copy is never written.
    if (QFileInfo(path).isSymLink())
        QFile::remove(path);
    QSaveFile entry(path);
    if (!entry.open(QIODevice::WriteOnly) || entry.write(updated.toUtf8()) < 0 || !entry.commit())
        std::fprintf(stderr, "velmora-updater: could not update the menu entry %s\n", qPrintable(path));
}

qint64 startBuild(const QString &root, int build, const QString &readySocket)
{
    const QString folder = root + QStringLiteral("/versions/") + QString::number(build);
    QProcess process;
    process.setProgram(folder + QStringLiteral("/velmora-owner"));
    process.setWorkingDirectory(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("VELMORA_UPDATER_READY_SOCKET"));
    if (!readySocket.isEmpty())
        environment.insert(QStringLiteral("VELMORA_UPDATER_READY_SOCKET"), readySocket);
    process.setProcessEnvironment(environment);
    qint64 pid = 0;
    return process.startDetached(&pid) ? pid : 0;
}

// Starts the new build and waits for its "ready"; false when it exits or stays silent.
bool startAndConfirm(const Options &o, qint64 *pid)
{
    QLocalServer server;
    server.setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = QStringLiteral("velmora-updater-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    if (!server.listen(name))
        return false;
    *pid = startBuild(o.root, o.build, server.fullServerName());
    if (*pid == 0)
        return false;

    bool ready = false;
    QEventLoop loop;
    QList<QLocalSocket *> sockets;
    QByteArray received;
    const auto heard = [&] {
        if (received.contains("ready\n")) {
            ready = true;
            loop.quit();
        }
    };
    const auto accept = [&] {
        while (QLocalSocket *socket = server.nextPendingConnection()) {
            sockets << socket;
            QObject::connect(socket, &QLocalSocket::readyRead, &loop, [&, socket] {
                received += socket->readAll();
                heard();
            });
        }
    };
    QObject::connect(&server, &QLocalServer::newConnection, &loop, accept);
    QTimer silence;
    silence.setSingleShot(true);
    QObject::connect(&silence, &QTimer::timeout, &loop, &QEventLoop::quit);
    silence.start(o.readyTimeoutMs);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        if (alive(*pid))
            return;
        // A build may say "ready" and end at once (the owner closes it): what it said before it
        // ended still waits in its connection, which this loop may not have read yet. Whatever
        // it wrote is there by now, so it is read to the end before the build counts as silent.
        while (server.hasPendingConnections() || server.waitForNewConnection(0))
            accept();
        for (QLocalSocket *socket : std::as_const(sockets)) {
            while (socket->waitForReadyRead(0)) {
            }
            received += socket->readAll();
        }
        heard();
        loop.quit();
    });
    watch.start(50);
    loop.exec();
    return ready;
}

bool parse(const QStringList &args, Options *o)
{
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        const QString &key = args.at(i);
        const QString &value = args.at(i + 1);
        bool ok = true;
        if (key == QLatin1String("--root"))
            o->root = QDir::cleanPath(value);
        else if (key == QLatin1String("--build"))
            o->build = value.toInt(&ok);
        else if (key == QLatin1String("--previous"))
            o->previous = value.toInt(&ok);
        else if (key == QLatin1String("--wait-pid"))
            o->waitPid = value.toLongLong(&ok);
        else if (key == QLatin1String("--ready-timeout"))
            o->readyTimeoutMs = value.toInt(&ok);
        else if (key == QLatin1String("--exit-timeout"))
            o->exitTimeoutMs = value.toInt(&ok);
        else if (key == QLatin1String("--step-pause"))
            o->stepPauseMs = value.toInt(&ok);
        else
            return false;
        if (!ok)
            return false;
    }
    return !o->root.isEmpty() && o->build > 0 && o->previous > 0 && o->build != o->previous;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Options o;
    if (!parse(app.arguments(), &o)) {
        std::fprintf(stderr, "usage: velmora-updater --root R --build B --previous P --wait-pid PID\n");
        return 64;
    }
    const QString newFolder = o.root + QStringLiteral("/versions/") + QString::number(o.build);

    endProcess(o.waitPid, o.exitTimeoutMs);
    say("exited");
    pauseStep(o);

    const int lock = takeLock(o.root);
    // A runner that was stopped between its two steps left its new link: it names nothing.
    if (lock >= 0)
        ::unlink(QFile::encodeName(o.root + QStringLiteral("/current.next")).constData());
    // Nothing was switched: the build is recorded as failed and the old build comes back.
    const auto keep = [&o, lock] {
        writeNumber(o.root + QStringLiteral("/failed-build.txt"), o.build);
        startBuild(o.root, o.previous, QString());
        say("kept");
        if (lock >= 0)
            ::close(lock);
        return 1;
    };
    const QFileInfo prepared(newFolder);
    if (lock < 0 || prepared.isSymLink() || !prepared.isDir()
        || !QFileInfo(newFolder + QStringLiteral("/velmora-owner")).isExecutable())
        return keep();
    say("locked");
    pauseStep(o);

    if (!pointCurrentAt(o.root, o.build))
        return keep();
    writeNumber(o.root + QStringLiteral("/active-build.txt"), o.build);
    pointMenuEntryAtCurrent(o);
    say("switched");
    pauseStep(o);

    qint64 pid = 0;
    if (startAndConfirm(o, &pid)) {
        say("ready");
        removeOtherVersions(o);
        say("tidied");
        ::close(lock);
        return 0;
    }
    say("silent");
    if (pid > 0 && alive(pid))
        endProcess(pid, 0);
    writeNumber(o.root + QStringLiteral("/failed-build.txt"), o.build);
    pointCurrentAt(o.root, o.previous);
    writeNumber(o.root + QStringLiteral("/active-build.txt"), o.previous);
    say("restored");
    pauseStep(o);
    startBuild(o.root, o.previous, QString());
    say("restarted");
    ::close(lock);
    return 1;
}
