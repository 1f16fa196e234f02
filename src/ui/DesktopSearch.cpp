/*
 * Answers the desktops' search calls on the session bus from the side bar's own ranked search.
 * Answering can begin once serve() has handed over the book, the opener and the model, and the
 * stored setting decides whether it does. A search gives its results ids; describing, narrowing
 * and opening work from those ids through two maps, which are emptied when the model reports a
 * change. The bus object and names are taken and released together as the setting changes.
 */
#include "ui/DesktopSearch.h"

#include "model/AddressBook.h"
#include "model/Node.h"
#include "platform/AddressOpener.h"
#include "platform/TextCodec.h"
#include "storage/DataFiles.h"
#include "ui/ImageLists.h"
#include "ui/KRunnerAdaptor.h"
#include "ui/SearchProviderAdaptor.h"
#include "ui/TreeModel.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QSettings>

namespace linkbar::ui {

const char DesktopSearch::kObjectPath[] = "/org/example/linkbar/Search";
const char DesktopSearch::kInstalledName[] = "org.example.linkbar";
const char DesktopSearch::kRunnerPrefix[] = "org.example.linkbar.KRunner.";
const char DesktopSearch::kKey[] = "Desktop/Search";

namespace {

// The pictures as the desktops show them beside a result.
constexpr int kPictureSize = 32;

// A bus name's last element for the data folder: the same folder, however it is spelt, gives
// the same name.
QString folderTag(const QString& dataFolder)
{
    // The canonical path resolves symbolic links, but it is empty for a folder that does not
    // exist; the cleaned absolute path then stands in.
    QString folder = QFileInfo(dataFolder).canonicalFilePath();
    if (folder.isEmpty())
        folder = QDir::cleanPath(QDir(dataFolder).absolutePath());
    const QByteArray hash = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256);
    // The leading letter is needed because an element of a bus name may not begin with a digit,
    // which a hex hash can. 24 hex digits keep 96 bits of the hash.
    return QStringLiteral("d") + QString::fromLatin1(hash.toHex().left(24));
}

RemoteImage remoteImage(const QIcon& icon)
{
    // RGBA8888 is four 8-bit samples a pixel with alpha, which is what RemoteImage's default
    // fields say; another format here would need those fields set too. Width and height are read
    // back from the image, as an icon may give a size other than the one asked for.
    const QImage image =
        icon.pixmap(kPictureSize, kPictureSize).toImage().convertToFormat(QImage::Format_RGBA8888);
    RemoteImage remote;
    remote.width = image.width();
    remote.height = image.height();
    remote.rowStride = int(image.bytesPerLine());
    // This constructor copies the pixels, so they outlive the local image.
    remote.data = QByteArray(reinterpret_cast<const char*>(image.constBits()),
                             qsizetype(image.sizeInBytes()));
    return remote;
}

} // namespace

// The random token goes into every id, so that an id kept by a desktop from an earlier run is not
// mistaken for one of this run.
DesktopSearch::DesktopSearch(const QString& dataFolder, bool installed, QObject* parent)
    : QObject(parent), m_dataFolder(dataFolder), m_installed(installed),
      m_token(QString::number(QRandomGenerator::global()->generate(), 36))
{
    registerDesktopSearchTypes();
    // The interfaces, published with this object.
    new KRunnerAdaptor(this);
    new SearchProviderAdaptor(this);
}

DesktopSearch::~DesktopSearch()
{
    // Releases the names and the object path while the members they depend on still exist.
    stopAnswering();
}

void DesktopSearch::serve(const AddressBook& book, const TreeModel& model,
                          platform::AddressOpener* opener)
{
    m_book = &book;
    m_opener = opener;
    m_search = std::make_unique<search::RankedSearch>(book);
    connect(&model, &TreeModel::bookChanged, this, &DesktopSearch::bookChanged);
    for (const QIcon& icon : ImageLists::treeImages())
        m_pictures << remoteImage(icon);
    // Last, because a call may arrive as soon as the names are held, and the answers read
    // everything set above.
    if (isOn())
        startAnswering();
}

bool DesktopSearch::isOn() const
{
    const QSettings settings(storage::settingsFilePath(m_dataFolder), QSettings::IniFormat);
    return settings.value(QLatin1String(kKey), true).toBool();
}

Status DesktopSearch::setOn(bool on)
{
    const QString path = storage::settingsFilePath(m_dataFolder);
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue(QLatin1String(kKey), on);
    // Writes the file now, so that status() tells of a failed write. On failure the answering
    // stays as it was.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return Status::failure(
            QStringLiteral("Cannot create file %1").arg(QDir::toNativeSeparators(path)));
    // Trouble with the bus or a taken name is only warned about; the status returned covers the
    // stored setting. Before serve() there is no book, so starting does nothing, and serve() reads
    // the setting later.
    if (on)
        startAnswering();
    else
        stopAnswering();
    return Status::success();
}

QStringList DesktopSearch::busNames() const
{
    QStringList names{QLatin1String(kRunnerPrefix) + folderTag(m_dataFolder)};
    if (m_installed)
        names << QLatin1String(kInstalledName);
    return names;
}

void DesktopSearch::startAnswering()
{
    if (m_book == nullptr || m_objectRegistered)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qWarning("linkbar: no session bus, so the desktop's search does not find the links (%s)",
                 qPrintable(bus.lastError().message()));
        return;
    }
    // The object goes on the bus before the names, so whoever finds a name finds the object behind
    // it. When the path is taken, no name is asked for.
    if (!bus.registerObject(QLatin1String(kObjectPath), this, QDBusConnection::ExportAdaptors)) {
        qWarning("linkbar: the desktop's search does not find the links: %s is taken", kObjectPath);
        return;
    }
    m_objectRegistered = true;
    QStringList taken;
    for (const QString& name : busNames()) {
        // Not queued for a name another side bar holds: that one answers for its own book.
        const auto reply =
            bus.interface()->registerService(name, QDBusConnectionInterface::DontQueueService,
                                             QDBusConnectionInterface::DontAllowReplacement);
        // A name that fails does not stop the others, and just the names really obtained are kept
        // for release.
        if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered)
            m_registered << name;
        else
            taken << name;
    }
    if (!taken.isEmpty())
        qWarning("linkbar: the desktop's search does not find the links under %s: the name is "
                 "taken",
                 qPrintable(taken.join(QStringLiteral(", "))));
}

// The reverse of startAnswering: names first, then the object. The flag makes a repeated call
// harmless, such as the destructor's after the setting was turned off.
void DesktopSearch::stopAnswering()
{
    if (!m_objectRegistered)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    for (const QString& name : std::as_const(m_registered))
        bus.unregisterService(name);
    m_registered.clear();
    bus.unregisterObject(QLatin1String(kObjectPath));
    m_objectRegistered = false;
}

// Nothing is answered while a dialog, a box or a menu of the side bar is open: what they do
// when they close may depend on what the tree shows.
bool DesktopSearch::mayAnswer() const
{
    return m_book != nullptr && QApplication::activeModalWidget() == nullptr &&
           QApplication::activePopupWidget() == nullptr;
}

QString DesktopSearch::joined(const QStringList& terms) const
{
    // A list of more terms than characters allowed is refused before its lengths are added up.
    if (terms.size() > kLongestText)
        return QString();
    qsizetype length = 0;
    for (const QString& term : terms)
        length += term.size() + 1;
    // The sum counts a space after every term, one more than the joined text has: "ab" and "cd"
    // sum to 6 but join to 5 characters. Hence the + 1 on the limit.
    return length > kLongestText + 1 ? QString() : terms.join(u' ');
}

void DesktopSearch::bookChanged()
{
    // The numbering of ids restarts when the maps are emptied, so the generation keeps new ids
    // apart from old ones: after token-4-0 comes token-5-0. Emptying the maps also drops node
    // pointers that the change may have left dangling.
    ++m_generation;
    m_ids.clear();
    m_nodes.clear();
    if (m_search)
        m_search->invalidateIndex();
}

// A node keeps one id until the book changes; narrow() relies on this when it compares ids from
// two searches. The map's size before the insertion is the running number: 0, 1, 2.
QString DesktopSearch::idOf(const Node* node)
{
    auto it = m_ids.constFind(node);
    if (it != m_ids.constEnd())
        return *it;
    QString id = QStringLiteral("%1-%2-%3")
                     .arg(m_token, QString::number(m_generation), QString::number(m_ids.size()));
    m_ids.insert(node, id);
    m_nodes.insert(id, node);
    return id;
}

const Node* DesktopSearch::nodeOf(const QString& id) const
{
    // An id is looked up as a whole and never parsed, so a made-up one gives nullptr.
    return m_nodes.value(id, nullptr);
}

DesktopSearch::Result DesktopSearch::resultFor(const Node* node, bool wholeName)
{
    Result result;
    result.id = idOf(node);
    result.name = platform::fromAnsi(node->text());
    if (const Node* parent = node->parent())
        result.category = platform::fromAnsi(parent->text());
    result.wholeName = wholeName;
    // An image number outside the list gives an empty picture.
    result.picture = m_pictures.value(node->imageIndex());
    return result;
}

QList<DesktopSearch::Result> DesktopSearch::find(const QStringList& terms)
{
    QList<Result> results;
    const QString text = joined(terms);
    // A text over the limit comes back empty from joined() and ends here too. Once mayAnswer() has
    // seen a book, m_search is set as well, since serve() sets both.
    if (!mayAnswer() || text.trimmed().isEmpty())
        return results;
    for (const search::RankedSearch::Result& found : m_search->find(text, kMostResults))
        results << resultFor(found.node, found.rank == search::RankedSearch::Rank::WholeName);
    return results;
}

QStringList DesktopSearch::narrow(const QStringList& previous, const QStringList& terms)
{
    QStringList ids;
    if (previous.size() > kMostIds)
        return ids;
    // Searches afresh and keeps the order of that search. An entry of the earlier list that is not
    // among the best kMostResults now is left out.
    for (const Result& result : find(terms)) {
        if (previous.contains(result.id))
            ids << result.id;
    }
    return ids;
}

QList<DesktopSearch::Result> DesktopSearch::describe(const QStringList& ids)
{
    QList<Result> results;
    if (!mayAnswer() || ids.size() > kMostIds)
        return results;
    for (const QString& id : ids) {
        // Unknown ids are skipped, so the answer can be shorter than the request; match entries by
        // id, not by position.
        if (const Node* node = nodeOf(id))
            results << resultFor(node, false);
    }
    return results;
}

void DesktopSearch::open(const QString& id)
{
    const Node* entry = nodeOf(id);
    // Categories are turned away before their address is asked for.
    if (!mayAnswer() || entry == nullptr || entry->isCategory() || m_opener == nullptr)
        return;
    const AddressBook::AddressResult address = m_book->GetAddress(entry);
    if (address.status)
        m_opener->open(address.address);
}

void DesktopSearch::launch(const QStringList& terms)
{
    if (mayAnswer())
        emit searchRequested(joined(terms));
}

} // namespace linkbar::ui
