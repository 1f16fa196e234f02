#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QtGlobal>

namespace linkbar::app {

namespace {

const char kLockFileName[] = "linkbar.lock";
const QByteArray kShowRequest = QByteArrayLiteral("show\n");
const QByteArray kShownReply = QByteArrayLiteral("ok\n");
// A first start may still be between taking the lock and listening.
constexpr int kHandOverMs = 5000;
constexpr int kAnswerMs = 2000;

} // namespace

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent)
    : QObject(parent), m_dataFolder(dataFolder),
      m_lock(QDir(dataFolder).filePath(QLatin1String(kLockFileName)))
{
    // A lock is only ever stale when its owner has died; a live owner keeps it however long.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName(const QString& dataFolder)
{
    QString folder = QFileInfo(dataFolder).canonicalFilePath();
    if (folder.isEmpty())
        folder = QDir::cleanPath(QDir(dataFolder).absolutePath());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(folder.toUtf8());
    return QStringLiteral("linkbar-") + QString::fromLatin1(hash.result().toHex().left(24));
}

SingleInstance::Role SingleInstance::start()
{
    // The lock needs the folder; the data files themselves are made on the first save.
    if (!QDir().mkpath(m_dataFolder)) {
        qWarning("linkbar: cannot create the data folder %s; another side bar on it is not "
                 "detected",
                 qPrintable(QDir::toNativeSeparators(m_dataFolder)));
        return Role::First;
    }
    if (m_lock.tryLock(0)) {
        listen();
        return Role::First;
    }
    if (m_lock.error() != QLockFile::LockFailedError) {
        qWarning("linkbar: cannot lock %s; another side bar on it is not detected",
                 qPrintable(QDir::toNativeSeparators(m_lock.fileName())));
        return Role::First;
    }
    if (handOver())
        return Role::HandedOver;
    // The owner holds the lock but does not answer (it may hang): running beside it on the same
    // files could lose its changes, so this start gives up.
    qWarning("linkbar: another side bar uses %s but does not answer",
             qPrintable(QDir::toNativeSeparators(m_dataFolder)));
    return Role::Busy;
}

bool SingleInstance::handOver()
{
    const QString name = serverName(m_dataFolder);
    QDeadlineTimer deadline(kHandOverMs);
    do {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(kAnswerMs)) {
            socket.write(kShowRequest);
            if (socket.waitForBytesWritten(kAnswerMs)) {
                while (socket.bytesAvailable() < kShownReply.size() &&
                       socket.waitForReadyRead(kAnswerMs)) {
                }
                if (socket.readAll().startsWith(kShownReply))
                    return true;
            }
        }
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    return false;
}

void SingleInstance::listen()
{
    const QString name = serverName(m_dataFolder);
    // A socket left by a crashed owner is in the way; the lock says no one listens on it.
    QLocalServer::removeServer(name);
    m_server = new QLocalServer(this);
    // Only this user's later starts may ask.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptRequests);
    if (!m_server->listen(name))
        qWarning("linkbar: cannot listen for later starts: %s",
                 qPrintable(m_server->errorString()));
}

void SingleInstance::acceptRequests()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { answer(socket); });
        answer(socket);
    }
}

void SingleInstance::answer(QLocalSocket* socket)
{
    // The only request is to show the side bar; anything else is dropped.
    if (socket->bytesAvailable() < kShowRequest.size())
        return;
    if (socket->read(kShowRequest.size()) == kShowRequest) {
        emit showRequested();
        socket->write(kShownReply);
        socket->flush();
    }
    socket->disconnectFromServer();
}

} // namespace linkbar::app
