#include "platform/LoginStart.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace linkbar::platform {

namespace {

// The command of the installed desktop entry.
const char kInstalledCommand[] = "linkbar";
// An entry larger than this is not one the program wrote; only its start is read.
constexpr qint64 kLongestEntry = qint64(64) * 1024;

QString autostartFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("autostart"));
}

// A program path as one argument of a desktop entry's Exec key: quoted, with the characters
// the quotes do not protect escaped, and the backslashes of the escapes escaped again as the
// key's value needs.
QString execArgument(const QString& path)
{
    QString quoted;
    for (const QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += QStringLiteral("\\\\");
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    return u'"' + quoted + u'"';
}

} // namespace

QString LoginStart::location() const
{
    return QDir(autostartFolder()).filePath(QStringLiteral(LINKBAR_APP_ID ".desktop"));
}

bool LoginStart::isOn() const
{
    QFile entry(location());
    if (!entry.open(QIODevice::ReadOnly))
        return false;
    // An entry the desktop's settings turned off stays there, hidden.
    const QByteArray text = entry.read(kLongestEntry);
    for (const QByteArray& line : text.split('\n')) {
        if (line.trimmed() == "Hidden=true")
            return false;
    }
    return true;
}

Status LoginStart::setOn(bool on) const
{
    const QString path = location();
    if (!on) {
        if (QFile::exists(path) && !QFile::remove(path))
            return Status::failure(QStringLiteral("Cannot delete file %1").arg(path));
        return Status::success();
    }
    const QString command =
        m_program.isEmpty() ? QString::fromLatin1(kInstalledCommand) : execArgument(m_program);
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Orvane网址邮件收藏\n"
                                        "Name[en]=linkbar\n"
                                        "Exec=%1\n"
                                        "Icon=" LINKBAR_APP_ID "\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(command);
    Status failed = Status::failure(QStringLiteral("Cannot create file %1").arg(path));
    if (!QDir().mkpath(autostartFolder()))
        return failed;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed;
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit())
        return failed;
    return Status::success();
}

} // namespace linkbar::platform
