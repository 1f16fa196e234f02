#include "app/SingleInstance.h"

#include "platform/DataFolder.h"
#include "platform/RuntimeFolder.h"
#include "ui/MessageBoxes.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <QtGlobal>
#include <algorithm>

namespace linkbar::app {

namespace {

const QByteArray kShowRequest = QByteArrayLiteral("show\n");
const QByteArray kShownReply = QByteArrayLiteral("ok\n");
const QByteArray kImportRequest = QByteArrayLiteral("import ");
const QByteArray kSearchRequest = QByteArrayLiteral("search ");
// An import of many links takes a while.
constexpr int kImportAnswerMs = 60000;
// A first start may still be between taking the lock and listening.
constexpr int kHandOverMs = 5000;
constexpr int kAnswerMs = 2000;

// The name both the lock and the socket of a data folder start with: the same folder, however
// it is spelt, gives the same name.
QString instanceName(const QString& dataFolder)
{
    return platform::dataFolderKey(dataFolder);
}

} // namespace

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent)
    : QObject(parent), m_dataFolder(dataFolder), m_runtimeFolder(platform::runtimeFolder()),
      m_lock(lockName(dataFolder, m_runtimeFolder))
{
    // A lock is only ever stale when its owner has died; a live owner keeps it however long.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName(const QString& dataFolder, const QString& runtimeFolder)
{
    if (runtimeFolder.isEmpty())
        return QString();
    return QDir(runtimeFolder).filePath(instanceName(dataFolder) + QStringLiteral(".socket"));
}

QString SingleInstance::lockName(const QString& dataFolder, const QString& runtimeFolder)
{
    if (runtimeFolder.isEmpty())
        return QString();
    return QDir(runtimeFolder).filePath(instanceName(dataFolder) + QStringLiteral(".lock"));
}

SingleInstance::Role SingleInstance::start(const QByteArray& request)
{
    // The folder is made first, so that its canonical path, which names the lock, stays the
    // same once the data files are in it.
    if (!QDir().mkpath(m_dataFolder)) {
        qWarning("linkbar: cannot create the data folder %s; another side bar on it is not "
                 "detected",
                 qPrintable(QDir::toNativeSeparators(m_dataFolder)));
        return Role::First;
    }
    if (m_runtimeFolder.isEmpty()) {
        qWarning("linkbar: no private folder for the lock (XDG_RUNTIME_DIR is not set and the "
                 "cache folder cannot be used); another side bar on %s is not detected",
                 qPrintable(QDir::toNativeSeparators(m_dataFolder)));
        return Role::First;
    }
    if (takeLock())
        return Role::First;
    if (m_lock.error() != QLockFile::LockFailedError) {
        qWarning("linkbar: cannot lock %s; another side bar on it is not detected",
                 qPrintable(QDir::toNativeSeparators(m_lock.fileName())));
        return Role::First;
    }
    if (handOver(request.isEmpty() ? kShowRequest : request))
        return Role::HandedOver;
    // The owner holds the lock but does not answer (it may hang, or the lock may say nothing
    // this program can judge): running beside it on the same files could lose its changes.
    judgeHolder();
    qWarning("linkbar: another side bar uses %s but does not answer (lock %s)",
             qPrintable(QDir::toNativeSeparators(m_dataFolder)),
             qPrintable(QDir::toNativeSeparators(m_lock.fileName())));
    return Role::Busy;
}

bool SingleInstance::takeLock()
{
    if (!m_lock.tryLock(0))
        return false;
    listen();
    return true;
}

void SingleInstance::judgeHolder()
{
    m_holder = Holder();
    QString host;
    QString application;
    m_holder.known = m_lock.getLockInfo(&m_holder.pid, &host, &application);
    if (m_holder.known && !host.isEmpty() && host != QSysInfo::machineHostName())
        m_holder.host = host;
    // A holder keeps the system's locks on its lock file while it runs; they go with it, however
    // it ends. Another computer's locks cannot be seen from here.
    m_holder.gone = m_holder.host.isEmpty() && platform::lockFileUnheld(m_lock.fileName());
}

SingleInstance::Role SingleInstance::askWhenBusy(ui::MessageBoxes& boxes)
{
    const QString folder = QDir::toNativeSeparators(m_dataFolder);
    const QString lock = QDir::toNativeSeparators(m_lock.fileName());
    QString text;
    if (!m_holder.known)
        text = QStringLiteral("数据文件夹\n%1\n已被锁定,但锁文件\n%2\n的内容无法识别,"
                              "不知道是哪个程序锁定的。")
                   .arg(folder, lock);
    else if (!m_holder.host.isEmpty())
        text = QStringLiteral("数据文件夹\n%1\n已被另一台计算机 %2 上的侧栏(进程 %3)锁定,"
                              "锁文件是\n%4")
                   .arg(folder, m_holder.host, QString::number(m_holder.pid), lock);
    else
        text = QStringLiteral("另一个侧栏(进程 %1)正在使用数据文件夹\n%2\n但它没有响应。")
                   .arg(QString::number(m_holder.pid), folder);

    if (!m_holder.gone) {
        text += m_holder.known && m_holder.host.isEmpty()
                    ? QStringLiteral("\n\n请等它响应,或结束这个进程后再启动。")
                    : QStringLiteral("\n\n确定没有侧栏在使用这个文件夹时,删除这个锁文件后再启动。");
        boxes.showNotice(nullptr, text);
        return Role::Busy;
    }
    text += QStringLiteral("\n\n锁定它的程序已不在运行。仍然启动吗?");
    if (boxes.askYesNo(nullptr, text) != ui::MessageBoxes::Answer::Yes)
        return Role::Busy;
    // Taken over only while no process holds it; a start that came first meanwhile keeps it.
    if (m_lock.removeStaleLockFile() && takeLock())
        return Role::First;
    qWarning("linkbar: cannot take over the lock %s", qPrintable(lock));
    return Role::Busy;
}

bool SingleInstance::holdLock()
{
    return m_lock.tryLock(0);
}

bool SingleInstance::handOver(const QByteArray& request)
{
    QByteArray reply;
    return exchange(request, reply, kAnswerMs) && reply.startsWith(kShownReply);
}

bool SingleInstance::exchange(const QByteArray& request, QByteArray& reply, int answerMs)
{
    const QString name = serverName(m_dataFolder, m_runtimeFolder);
    QDeadlineTimer deadline(kHandOverMs);
    do {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(kAnswerMs)) {
            socket.write(request);
            if (socket.waitForBytesWritten(kAnswerMs)) {
                while (!socket.canReadLine() && socket.waitForReadyRead(answerMs)) {
                }
                reply = socket.readLine(kLongestRequest);
                if (!reply.isEmpty())
                    return true;
            }
        }
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    return false;
}

SingleInstance::Role SingleInstance::startCommand(const QByteArray& request, QByteArray& reply)
{
    if (!QDir().mkpath(m_dataFolder) || !m_lock.tryLock(0)) {
        if (m_lock.error() == QLockFile::LockFailedError)
            return exchange(request, reply, kImportAnswerMs) ? Role::HandedOver : Role::Busy;
        qWarning("linkbar: cannot lock %s; another side bar on it is not detected",
                 qPrintable(QDir::toNativeSeparators(m_lock.fileName())));
    }
    return Role::First;
}

QByteArray SingleInstance::importRequest(const QString& path)
{
    return kImportRequest + path.toUtf8().toBase64() + '\n';
}

QByteArray SingleInstance::searchRequest(const QString& text)
{
    return kSearchRequest + text.toUtf8().toBase64() + '\n';
}

void SingleInstance::importOnRequest(std::function<void(const QString&, Answer)> importer)
{
    m_importer = std::move(importer);
}

void SingleInstance::listen()
{
    const QString name = serverName(m_dataFolder, m_runtimeFolder);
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

// Whatever connects is answered in a bounded time and memory: no more than one request's bytes
// are read in, a start that does not send a whole request in time is dropped, and so is the
// oldest waiting one when too many wait, so that those that never send anything cannot keep the
// side bar from the next start. The handlers only take a request and answer it; the work it asks
// for runs after they have returned.
void SingleInstance::acceptRequests()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        socket->setReadBufferSize(kLongestRequest);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        QTimer::singleShot(kRequestMs, socket, [this, socket] { dropWaiting(socket); });
        m_waiting.erase(std::remove(m_waiting.begin(), m_waiting.end(), nullptr), m_waiting.end());
        m_waiting.emplace_back(socket);
        if (m_waiting.size() > std::size_t(kMostWaiting))
            dropWaiting(m_waiting.front());
        readRequest(socket);
    }
}

void SingleInstance::dropWaiting(QLocalSocket* socket)
{
    const auto waiting = std::find(m_waiting.begin(), m_waiting.end(), socket);
    if (waiting == m_waiting.end())
        return; // its request was taken
    m_waiting.erase(waiting);
    socket->abort();
    socket->deleteLater();
}

void SingleInstance::readRequest(QLocalSocket* socket)
{
    // Once its request is taken, nothing more a start sends is read.
    const auto waiting = std::find(m_waiting.begin(), m_waiting.end(), socket);
    if (waiting == m_waiting.end())
        return;
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() >= kLongestRequest)
            dropWaiting(socket);
        return;
    }
    m_waiting.erase(waiting);
    // Requests: to show the side bar, to search in it, and to import; anything else is dropped.
    const QByteArray request = socket->readLine(kLongestRequest);
    if (request == kShowRequest) {
        socket->write(kShownReply);
        socket->flush();
        socket->disconnectFromServer();
        QMetaObject::invokeMethod(
            this, [this] { emit showRequested(); }, Qt::QueuedConnection);
    } else if (request.startsWith(kSearchRequest) && request.endsWith('\n')) {
        const QString text = QString::fromUtf8(
            QByteArray::fromBase64(request.mid(kSearchRequest.size()).chopped(1)));
        socket->write(kShownReply);
        socket->flush();
        socket->disconnectFromServer();
        QMetaObject::invokeMethod(
            this, [this, text] { emit searchRequested(text); }, Qt::QueuedConnection);
    } else if (request.startsWith(kImportRequest) && request.endsWith('\n') && m_importer) {
        const QString path = QString::fromUtf8(
            QByteArray::fromBase64(request.mid(kImportRequest.size()).chopped(1)));
        // The start that asked may go while the import runs (it gives up after a while, or is
        // ended): its socket then goes too, and the answer is dropped.
        Answer answer = [asking = QPointer<QLocalSocket>(socket)](const QByteArray& line) {
            if (asking.isNull() || asking->state() != QLocalSocket::ConnectedState)
                return;
            QByteArray reply = line;
            reply.replace('\n', ' ');
            asking->write(reply + '\n');
            asking->flush();
            asking->disconnectFromServer();
        };
        QMetaObject::invokeMethod(
            this, [this, path, answer = std::move(answer)] { m_importer(path, answer); },
            Qt::QueuedConnection);
    } else {
        socket->abort();
        socket->deleteLater();
    }
}

} // namespace linkbar::app
