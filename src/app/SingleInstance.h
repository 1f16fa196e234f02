#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace linkbar::app {

// One side bar per data folder. The first start takes a lock file in the data folder and
// listens for later starts; a later start on the same folder asks the running one to show
// itself and then ends. Copies of the program with different data folders run side by side.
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

    // Takes the lock, or hands the start over to the process that holds it. When the folder
    // cannot take a lock at all this process runs its side bar without one.
    Role start();

    // The local socket name for a data folder: the same folder gives the same name.
    static QString serverName(const QString& dataFolder);

signals:
    // A later start asked for the side bar.
    void showRequested();

private:
    bool handOver();
    void listen();
    void acceptRequests();
    void answer(QLocalSocket* socket);

    QString m_dataFolder;
    QLockFile m_lock;
    QLocalServer* m_server = nullptr;
};

} // namespace linkbar::app
