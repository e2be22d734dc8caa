// Start-up cost of the client against a bare Widgets window on the same
// machine in the same run: time from process start to the first shown frame,
// and resident memory at that frame; and the floor that the client's
// libraries and its keychain read put under any first screen of it. Each probe runs under the same display
// (a private Xvfb when installed, else the offscreen platform), a private
// session bus with its own unlocked keyring, and a throw-away HOME, so no
// real preferences or keychain entries are read or written.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kDefaultRuns = 5;
constexpr int kProbeTimeoutMs = 60000;
// The display server, the bus and the keyring finish a probe's exit on the
// same cores for some 20 ms after it has ended; without a pause the next probe
// pays for that, and the bare window, launched after each client, the most.
constexpr int kSettleMs = 300;

struct Sample {
    double milliseconds = 0;
    double megabytes = 0;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const auto n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void fail(const QString& message)
{
    std::fprintf(stderr, "bench_startup: %s\n", qPrintable(message));
}

// The keyring prints nothing when it is ready; it is once it owns its name.
bool awaitBusName(const QString& address, const QString& name)
{
    auto bus = QDBusConnection::connectToBus(address, QStringLiteral("bench"));
    bool found = false;
    for (int i = 0; i < 100 && bus.isConnected() && !found; ++i) {
        found = bus.interface()->isServiceRegistered(name);
        if (!found)
            QThread::msleep(50);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("bench"));
    return found;
}

// A helper process that lives for the whole bench and is stopped at the end.
class Helper {
public:
    ~Helper()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(3000))
                process_.kill();
            process_.waitForFinished(3000);
        }
    }

    // Starts the program and returns the first line it prints, if any.
    std::optional<QByteArray> start(const QString& name, const QStringList& arguments,
                                    const QProcessEnvironment& environment)
    {
        if (!launch(name, arguments, environment))
            return std::nullopt;
        while (!process_.canReadLine()) {
            if (!process_.waitForReadyRead(10000))
                return std::nullopt;
        }
        return process_.readLine().trimmed();
    }

    bool launch(const QString& name, const QStringList& arguments, const QProcessEnvironment& environment,
                const QByteArray& input = {})
    {
        const QString program = QStandardPaths::findExecutable(name);
        if (program.isEmpty())
            return false;
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start(program, arguments);
        if (!process_.waitForStarted(5000))
            return false;
        if (!input.isEmpty()) {
            process_.write(input);
            process_.waitForBytesWritten(5000);
            process_.closeWriteChannel();
        }
        return true;
    }

private:
    QProcess process_;
};

struct Bench {
    QTemporaryDir root;
    QProcessEnvironment environment;
    Helper display;
    Helper bus;
    Helper keyring;
    QString platformName;

    bool prepare()
    {
        if (!root.isValid())
            return false;
        environment = QProcessEnvironment::systemEnvironment();
        const QDir dir(root.path());
        for (const char* sub : {"home", "config", "data", "cache", "runtime"})
            dir.mkpath(QString::fromLatin1(sub));
        QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
        environment.remove(QStringLiteral("QT_SCALE_FACTOR"));

        if (auto number = display.start(QStringLiteral("Xvfb"),
                                        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                         QStringLiteral("0"), QStringLiteral("1440x900x24"),
                                         QStringLiteral("-nolisten"), QStringLiteral("tcp")},
                                        environment)) {
            environment.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + QString::fromLatin1(*number));
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            platformName = QStringLiteral("xcb on Xvfb :") + QString::fromLatin1(*number);
        } else {
            environment.remove(QStringLiteral("DISPLAY"));
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            platformName = QStringLiteral("offscreen");
        }

        // Never the desktop's bus: its keyring holds the user's real entries.
        auto address = bus.start(QStringLiteral("dbus-daemon"),
                                 {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                  QStringLiteral("--print-address=1")},
                                 environment);
        if (!address) {
            fail(QStringLiteral("dbus-daemon is needed for the client's secure store"));
            return false;
        }
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(*address));
        // A throw-away keyring under the temporary HOME, unlocked with a
        // password nobody needs to know.
        const QByteArray password = QByteArray::number(QRandomGenerator::system()->generate64(), 16);
        if (!keyring.launch(QStringLiteral("gnome-keyring-daemon"),
                            {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                             QStringLiteral("--components=secrets")},
                            environment, password)
            || !awaitBusName(QString::fromLatin1(*address), QStringLiteral("org.freedesktop.secrets"))) {
            fail(QStringLiteral("gnome-keyring-daemon is needed for the client's secure store"));
            return false;
        }
        return true;
    }

    // One launch of a probe, on a settled machine; the clock is read just
    // before the process is created.
    std::optional<Sample> launch(const QString& program, const char* expectedWindow)
    {
        QThread::msleep(kSettleMs);
        QProcess probe;
        probe.setProcessEnvironment(environment);
        probe.setProcessChannelMode(QProcess::SeparateChannels);
        probe.setStandardErrorFile(QProcess::nullDevice());
        const auto started = std::chrono::steady_clock::now();
        probe.start(program, {});
        QByteArray line;
        while (probe.waitForReadyRead(kProbeTimeoutMs)) {
            line += probe.readAllStandardOutput();
            if (line.contains('\n'))
                break;
        }
        if (!probe.waitForFinished(10000)) {
            probe.kill();
            probe.waitForFinished(3000);
        }
        const auto fields = line.trimmed().split(' ');
        if (fields.size() != 4 || fields[0] != "first-frame") {
            fail(program + QStringLiteral(": no first frame reported"));
            return std::nullopt;
        }
        if (fields[3] != expectedWindow) {
            fail(program + QStringLiteral(": first frame was ") + QString::fromLatin1(fields[3])
                 + QStringLiteral(", not ") + QString::fromLatin1(expectedWindow));
            return std::nullopt;
        }
        const auto startedNs = std::chrono::duration_cast<std::chrono::nanoseconds>(started.time_since_epoch()).count();
        return Sample{static_cast<double>(fields[1].toLongLong() - startedNs) / 1e6, fields[2].toDouble() / 1024.0};
    }
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    int runs = kDefaultRuns;
    const QStringList arguments = QCoreApplication::arguments();
    if (const auto at = arguments.indexOf(QStringLiteral("--runs")); at >= 0 && at + 1 < arguments.size())
        runs = std::max(1, arguments[at + 1].toInt());

    const QDir here(QCoreApplication::applicationDirPath());
    const QString client = here.filePath(QStringLiteral("startup_probe_client"));
    const QString bare = here.filePath(QStringLiteral("startup_probe_bare"));
    const QString floor = here.filePath(QStringLiteral("startup_probe_floor"));

    Bench bench;
    if (!bench.prepare())
        return 1;
    std::printf("bench_startup: %s, %d runs each after one warm-up\n", qPrintable(bench.platformName), runs);

    // The warm-up fills the page cache and the keyring's files for both.
    if (!bench.launch(bare, "QWidget") || !bench.launch(floor, "QWidget") || !bench.launch(client, "orv::RootWindow"))
        return 1;
    std::vector<double> clientMs, clientMb, bareMs, bareMb, floorMs;
    for (int i = 0; i < runs; ++i) {
        const auto b = bench.launch(bare, "QWidget");
        const auto f = bench.launch(floor, "QWidget");
        const auto c = bench.launch(client, "orv::RootWindow");
        if (!b || !f || !c)
            return 1;
        std::printf("  run %d: client %.0f ms, %.1f MB; bare window %.0f ms, %.1f MB; floor %.0f ms\n", i + 1,
                    c->milliseconds, c->megabytes, b->milliseconds, b->megabytes, f->milliseconds);
        clientMs.push_back(c->milliseconds);
        clientMb.push_back(c->megabytes);
        bareMs.push_back(b->milliseconds);
        bareMb.push_back(b->megabytes);
        floorMs.push_back(f->milliseconds);
    }
    const double cMs = median(clientMs), bMs = median(bareMs), fMs = median(floorMs);
    std::printf("bench_startup: client %.0f ms, %.1f MB; bare window %.0f ms, %.1f MB; ratio %.2f\u00d7 (aim \u2264 2\u00d7), "
                "resident aim \u2264 60 MB\n",
                cMs, median(clientMb), bMs, median(bareMb), cMs / bMs);
    // What no first screen of the client can go below on this machine: the
    // libraries it loads and the token read before its first page.
    std::printf("bench_startup: floor (the bare window with one label, the client's libraries and its keychain read) "
                "%.0f ms, %.2f\u00d7 the bare window\n",
                fMs, fMs / bMs);
    return 0;
}
