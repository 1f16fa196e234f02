#pragma once

#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace linkbar::ui {
class MessageBoxes;
}

namespace linkbar::app {

// One side bar per data folder. The first start takes a lock file and listens on a local socket,
// both in the user's runtime folder and named after the data folder's canonical path (so a data
// folder synced to another computer carries no lock); a later start on the same folder asks the
// running one to show itself and then ends. Copies of the program with different data folders
// run side by side.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Role {
        First,      // this process runs the side bar
        HandedOver, // another process runs it and was asked to show itself
        Busy        // another process holds the folder and does not answer
    };

    explicit SingleInstance(const QString& dataFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock, or hands the start over to the process that holds it: `request` (one line,
    // searchRequest()), or by default the request to show itself. When no lock can be taken at
    // all this process runs its side bar without one.
    Role start(const QByteArray& request = QByteArray());

    // After start() answered Busy: says in a box what holds the folder. Only when the holder is
    // shown to be gone (no process holds the lock file any more) does the box offer to start
    // anyway; Yes then takes the lock over. Answers First when this process is to run the side
    // bar, else Busy.
    Role askWhenBusy(ui::MessageBoxes& boxes);

    // Takes the lock only, for work without a window: no later start is listened for or handed
    // over. False when another process holds the folder or no lock can be taken there.
    bool holdLock();

    // For a command that changes the book without a window: takes the lock without listening
    // (First: the command works on the files and lets go when this object goes), or hands
    // `request`, one line, to the side bar that holds the folder and puts its one-line answer in
    // `reply` (HandedOver).
    Role startCommand(const QByteArray& request, QByteArray& reply);

    // Sends the one-line answer back to the start that asked; does nothing once that start has
    // gone. Called once.
    using Answer = std::function<void(const QByteArray& line)>;
    // From now on a later start may ask the side bar to import the bookmarks of a browser
    // profile or a bookmark file (given by its absolute path). `importer` is called after the
    // request has been taken, never inside the socket's handler, and calls the answer when the
    // import is done (before it shows anything).
    void importOnRequest(std::function<void(const QString& path, Answer answer)> importer);

    // A request is one line, no longer than this.
    static constexpr qint64 kLongestRequest = 8192;
    // Starts that have not yet sent a whole request are held at most this long, and at most
    // this many at a time: the oldest makes room for a new one.
    static constexpr int kRequestMs = 3000;
    static constexpr int kMostWaiting = 8;

    // The request that asks the running side bar to import `path`.
    static QByteArray importRequest(const QString& path);
    // The request that asks the running side bar to show itself with its filter holding `text`.
    static QByteArray searchRequest(const QString& text);

    // The local socket's path for a data folder in `runtimeFolder`: the same folder gives the
    // same name.
    static QString serverName(const QString& dataFolder, const QString& runtimeFolder);
    // The lock file's path for a data folder in `runtimeFolder`, named the same way.
    static QString lockName(const QString& dataFolder, const QString& runtimeFolder);

signals:
    // A later start asked for the side bar.
    void showRequested();
    // A later start asked for the side bar with its filter holding `text`.
    void searchRequested(const QString& text);

private:
    bool handOver(const QByteArray& request);
    bool exchange(const QByteArray& request, QByteArray& reply, int answerMs);
    void listen();
    void acceptRequests();
    void readRequest(QLocalSocket* socket);
    void dropWaiting(QLocalSocket* socket);

    // What stands in the way when the lock cannot be had.
    struct Holder
    {
        bool known = false; // the lock file says who holds it
        qint64 pid = 0;
        QString host; // empty for this computer
        bool gone = false;
    };
    void judgeHolder();
    bool takeLock();

    QString m_dataFolder;
    QString m_runtimeFolder;
    QLockFile m_lock;
    Holder m_holder;
    QLocalServer* m_server = nullptr;
    std::vector<QPointer<QLocalSocket>> m_waiting; // connected, no whole request yet; oldest first
    std::function<void(const QString&, Answer)> m_importer;
};

} // namespace linkbar::app
