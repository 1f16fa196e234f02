#pragma once

// Helpers for the tests that run the real program in an X server of their own: other programs
// run and waited for, xdotool, the window as the X server has it, and small files.

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>

namespace xsession {

// How a helper program ended. `finished`: it ended on its own in time and did not crash.
struct Run
{
    bool finished = false;
    int exitCode = -1;
    QString out; // standard output, trimmed
    QString err;

    bool ok() const { return finished && exitCode == 0; }
};

// An empty env leaves the program this process's environment.
inline Run run(const QString& program, const QStringList& args, const QProcessEnvironment& env = {},
               int timeoutMs = 15000)
{
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.start(program, args);
    Run r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.finished = p.exitStatus() == QProcess::NormalExit;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

inline Run xdotool(const QStringList& args)
{
    return run(QStringLiteral("xdotool"), args);
}

// The first visible window whose title matches, waiting up to timeoutMs for it to appear; with
// no time to wait, one look.
inline QString waitForWindow(const QString& titlePattern, int timeoutMs = 30000)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const Run r = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                               QStringLiteral("--name"), titlePattern});
        if (r.ok() && !r.out.isEmpty())
            return r.out.split(QLatin1Char('\n')).first();
        if (clock.elapsed() >= timeoutMs)
            return QString();
        QTest::qWait(200);
    }
}

// The window's outer rectangle on the screen, as xwininfo reads it from the X server.
inline QRect serverGeometry(const QString& window)
{
    const Run r = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    if (!r.ok())
        return QRect();
    auto field = [&](const char* label) {
        const QRegularExpression re(QLatin1String(label) + QStringLiteral(":\\s*(-?\\d+)"));
        return re.match(r.out).captured(1).toInt();
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                 field("Height"));
}

inline QProcessEnvironment environmentWithout(const QStringList& names)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : names)
        env.remove(name);
    return env;
}

// For the program under test: the X server of this test, never a Wayland one, and a home folder
// of the test's own (its Favorites folder is there).
inline QProcessEnvironment programEnvironment(const QString& home)
{
    QProcessEnvironment env = environmentWithout(
        {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "QT_ENABLE_HIGHDPI_SCALING"});
    env.insert(QStringLiteral("HOME"), home);
    return env;
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace xsession
