/*
 * Turns a Chromium-family Bookmarks file into links in a BrowserBookmarks. read() loads the file
 * within a size limit and hands its bytes to parse(). There a BookmarksScanner goes over the JSON
 * once and leaves a flat list of nodes that name their children by index. parse() then walks this
 * list from each root and adds the links with their folder paths. The walk starts only after the
 * whole file has been accepted, so broken JSON adds no links at all.
 */
#include "browsers/ChromiumBookmarks.h"

#include "platform/DiskFiles.h"

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

namespace linkbar::browsers {

namespace {

struct Root
{
    const char* key;
    const char* name;
};
// The links are added in this order, whatever the order in the file. The name becomes the first
// part of each link's folder path. The keys must be the same as those roots() looks for, or the
// root is not found.
const Root kRoots[] = {
    {"bookmark_bar", "书签栏"},
    {"other", "其他书签"},
    {"synced", "移动设备书签"},
};

} // namespace

Status ChromiumBookmarks::read(const QString& bookmarksFile, BrowserBookmarks& out)
{
    const QString shown = QDir::toNativeSeparators(bookmarksFile);
    QFile file(bookmarksFile);
    // A pipe or a device put in the file's place is never waited on.
    if (!platform::DiskFiles::openRegular(file))
        return Status::failure(
            QStringLiteral("cannot read %1: not there, not a regular file or not readable")
                .arg(shown));
    QByteArray json;
    switch (platform::DiskFiles::readWhole(file, kLargestFile, json)) {
    case platform::DiskFiles::WholeRead::Read:
        break;
    case platform::DiskFiles::WholeRead::TooLarge:
        return Status::failure(QStringLiteral("cannot read %1: too large").arg(shown));
    case platform::DiskFiles::WholeRead::Failed:
        return Status::failure(QStringLiteral("cannot read %1: not readable").arg(shown));
    }
    // A cancelled reading ends as a success with nothing added here; only `out` itself tells it
    // from a file without bookmarks.
    if (out.isCancelled())
        return Status::success();
    Status parsed = parse(json, out);
    if (!parsed)
        return Status::failure(QStringLiteral("cannot read %1: %2").arg(shown, parsed.message()));
    return parsed;
}

namespace {

// The file's JSON read in one pass into the little it holds for us: for every bookmark node its
// kind, name, address and children. Chromium writes a folder's children before its name, so the
// nodes are kept until the whole file is read. Every other value is checked and passed over.
class BookmarksScanner
{
public:
    // Children are indexes into the scanner's list and not pointers, because the list moves its
    // elements when it grows. A node with neither flag set has another type or none, and parse()
    // passes over it.
    struct Node
    {
        bool isUrl = false;
        bool isFolder = false;
        QString name;
        QString url;
        std::vector<int> children;
    };

    // Only pointers into `json` are kept, so the array must stay alive and unchanged while scan()
    // runs. The nodes hold their own copies of the text.
    explicit BookmarksScanner(const QByteArray& json)
        : m_at(json.constData()), m_end(json.constData() + json.size())
    {
    }

    // Reads the whole file; false, with the reason, when it is not JSON or not an object.
    bool scan()
    {
        blanks();
        if (m_at == m_end || *m_at != '{')
            return fail("not a bookmarks file");
        const bool read = object(0, [this](QByteArrayView key, int depth) {
            if (key == "roots")
                return roots(depth);
            return skip(depth);
        });
        if (!read)
            return false;
        blanks();
        return m_at == m_end || fail("garbage at the end of the document");
    }

    const QString& error() const { return m_error; }
    const std::vector<Node>& nodes() const { return m_nodes; }
    // The node of a root ("bookmark_bar", "other", "synced"), or -1.
    int root(const char* key) const
    {
        // If the file names a root twice, the first entry wins. An entry may itself hold -1, when
        // its value was not an object, and then looks the same as a missing root.
        for (const auto& [name, index] : m_roots) {
            if (name == key)
                return index;
        }
        return -1;
    }

private:
    // Deeper nesting than Qt's own JSON reader takes is refused; it bounds the recursion.
    static constexpr int kDeepest = 1024;
    // At most this many nodes are kept; a file with more is read on, the rest are no links.
    static constexpr size_t kMostNodes = size_t(kMaxBrowserLinks) * 2;

    // Only the first reason is kept. The result is false so that a check can end with `ok ||
    // fail(...)`.
    bool fail(const char* why)
    {
        if (m_error.isEmpty())
            m_error = QString::fromLatin1(why);
        return false;
    }

    static int hexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // These four are the only blanks JSON allows; std::isspace would also take a vertical tab and
    // a form feed.
    void blanks()
    {
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
            ++m_at;
    }

    // On a mismatch the blanks are used up but the character is not, so the caller can try another
    // one at the same place, as object() does with ',' and then '}'.
    bool take(char c)
    {
        blanks();
        if (m_at == m_end || *m_at != c)
            return false;
        ++m_at;
        return true;
    }

    // A string at m_at. Without escapes it is handed over as the bytes in the file (`raw`);
    // with them, only as text (`text`, and `raw` empty with `escaped` set).
    bool string(QByteArrayView& raw, QString* text, bool& escaped)
    {
        if (!take('"'))
            return fail("a string expected");
        const char* start = m_at;
        while (m_at != m_end && *m_at != '"' && *m_at != '\\') {
            // Without the cast, the bytes of non-ASCII UTF-8 text would be negative where char is
            // signed, and would count as control characters.
            if (static_cast<unsigned char>(*m_at) < 0x20)
                return fail("a control character in a string");
            ++m_at;
        }
        if (m_at == m_end)
            return fail("a string without its end");
        escaped = *m_at == '\\';
        if (!escaped) {
            raw = QByteArrayView(start, m_at - start);
            if (text != nullptr)
                *text = QString::fromUtf8(raw);
            ++m_at;
            return true;
        }
        raw = QByteArrayView();
        // From here on the text is decoded in pieces. They are cut only at a quote or a backslash,
        // bytes that do not occur inside a multi-byte UTF-8 character, so no character is split.
        QString decoded = QString::fromUtf8(QByteArrayView(start, m_at - start));
        while (m_at != m_end && *m_at != '"') {
            if (*m_at != '\\') {
                const char* run = m_at;
                while (m_at != m_end && *m_at != '"' && *m_at != '\\') {
                    if (static_cast<unsigned char>(*m_at) < 0x20)
                        return fail("a control character in a string");
                    ++m_at;
                }
                decoded += QString::fromUtf8(QByteArrayView(run, m_at - run));
                continue;
            }
            // A backslash as the very last byte leaves the loop, and the check after it reports
            // the missing end.
            if (++m_at == m_end)
                break;
            const char c = *m_at++;
            switch (c) {
            case '"':
                decoded += u'"';
                break;
            case '\\':
                decoded += u'\\';
                break;
            case '/':
                decoded += u'/';
                break;
            case 'b':
                decoded += u'\b';
                break;
            case 'f':
                decoded += u'\f';
                break;
            case 'n':
                decoded += u'\n';
                break;
            case 'r':
                decoded += u'\r';
                break;
            case 't':
                decoded += u'\t';
                break;
            case 'u': {
                // Checked first, since the loop reads four characters ahead without looking at
                // m_end.
                if (m_end - m_at < 4)
                    return fail("a short \\u escape");
                char16_t unit = 0;
                for (int i = 0; i < 4; ++i) {
                    const int digit = hexDigit(m_at[i]);
                    if (digit < 0)
                        return fail("a bad \\u escape");
                    unit = char16_t(unit * 16 + digit);
                }
                m_at += 4;
                // One UTF-16 unit is added at a time. A character above U+FFFF is written as two
                // escapes, and its two surrogates meet again in the QString.
                decoded += QChar(unit);
                break;
            }
            default:
                return fail("a bad escape");
            }
        }
        if (m_at == m_end)
            return fail("a string without its end");
        ++m_at;
        // Without `text` the decoded string goes to m_escapedKey, where the next escaped string
        // read that way replaces it.
        if (text != nullptr)
            *text = std::move(decoded);
        else
            m_escapedKey = decoded.toUtf8();
        return true;
    }

    // An object at m_at, each member's value handed to `member` with the key as UTF-8.
    template <typename Member> bool object(int depth, Member&& member)
    {
        if (depth >= kDeepest)
            return fail("nested too deep");
        if (!take('{'))
            return fail("an object expected");
        if (take('}'))
            return true;
        // A comma must be followed by another member, so {"a":1,} fails in string() at the closing
        // brace.
        do {
            QByteArrayView raw;
            bool escaped = false;
            if (!string(raw, nullptr, escaped))
                return false;
            // Held apart from m_escapedKey, because an escaped key inside the value would
            // overwrite that while `member` still uses this one.
            const QByteArray key = escaped ? m_escapedKey : QByteArray();
            if (!take(':'))
                return fail("a colon expected");
            // `member` must read exactly one value and stop right after it, since a comma or the
            // closing brace is looked for next.
            if (!member(escaped ? QByteArrayView(key) : raw, depth + 1))
                return false;
        } while (take(','));
        return take('}') || fail("a comma or } expected");
    }

    // Works like object() without the keys: `element` must read exactly one value, and is not
    // called for an empty array.
    template <typename Element> bool array(int depth, Element&& element)
    {
        if (depth >= kDeepest)
            return fail("nested too deep");
        if (!take('['))
            return fail("an array expected");
        if (take(']'))
            return true;
        do {
            if (!element(depth + 1))
                return false;
        } while (take(','));
        return take(']') || fail("a comma or ] expected");
    }

    // Any value, checked and passed over.
    bool skip(int depth)
    {
        blanks();
        if (m_at == m_end)
            return fail("a value expected");
        switch (*m_at) {
        case '{':
            return object(depth, [this](QByteArrayView, int inner) { return skip(inner); });
        case '[':
            return array(depth, [this](int inner) { return skip(inner); });
        case '"': {
            QByteArrayView raw;
            bool escaped = false;
            return string(raw, nullptr, escaped);
        }
        default:
            break;
        }
        // The whole run of characters is taken before it is judged, so "truex" is refused and not
        // read as true with something after it. An empty run, as at a stray comma, is no number
        // and fails too.
        const char* start = m_at;
        while (m_at != m_end && (std::isalnum(static_cast<unsigned char>(*m_at)) || *m_at == '-' ||
                                 *m_at == '+' || *m_at == '.'))
            ++m_at;
        const QByteArrayView word(start, m_at - start);
        if (word == "true" || word == "false" || word == "null")
            return true;
        bool number = false;
        static_cast<void>(word.toDouble(&number));
        return number || fail("a value expected");
    }

    // When the value is not an object it is passed over and no root is recorded; parse() then
    // succeeds without links.
    bool roots(int depth)
    {
        blanks();
        if (m_at == m_end || *m_at != '{')
            return skip(depth);
        return object(depth, [this](QByteArrayView key, int inner) {
            for (const char* name : {"bookmark_bar", "other", "synced"}) {
                if (key == name) {
                    const int index = node(inner);
                    if (index == kFailed)
                        return false;
                    m_roots.emplace_back(QByteArray(name), index);
                    return true;
                }
            }
            return skip(inner);
        });
    }

    // Differs from -1 on purpose: after -1 the value has been passed over and the scan goes on,
    // while this one means the JSON is broken and the scan must stop.
    static constexpr int kFailed = -2;

    // A bookmark node: its index among the nodes, -1 when it is not an object or not kept.
    int node(int depth)
    {
        blanks();
        if (m_at == m_end || *m_at != '{' || m_nodes.size() >= kMostNodes)
            return skip(depth) ? -1 : kFailed;
        // The place is taken before the children are read, so a folder comes before its content: a
        // folder with two links gets 0 and the links 1 and 2. The index stays right when the list
        // moves.
        const int index = int(m_nodes.size());
        m_nodes.emplace_back();
        // Filled apart and put in place at the end: reading the children adds nodes, which
        // moves them.
        Node filled;
        const bool read = object(depth, [this, &filled](QByteArrayView key, int inner) {
            if (key == "children")
                return children(inner, filled.children);
            const bool isType = key == "type";
            if (!isType && key != "name" && key != "url")
                return skip(inner);
            blanks();
            // A type, name or address that is not a string is still checked as JSON, but leaves
            // the field as it was.
            if (m_at == m_end || *m_at != '"')
                return skip(inner);
            QByteArrayView raw;
            bool escaped = false;
            if (isType) {
                QString type;
                if (!string(raw, &type, escaped))
                    return false;
                filled.isUrl = type == QLatin1String("url");
                filled.isFolder = type == QLatin1String("folder");
                return true;
            }
            return string(raw, key == "name" ? &filled.name : &filled.url, escaped);
        });
        if (!read)
            return kFailed;
        m_nodes[size_t(index)] = std::move(filled);
        return index;
    }

    // A value that is not an array adds no children. Nodes that were not kept are left out, so
    // each index in `out` can be used without a check.
    bool children(int depth, std::vector<int>& out)
    {
        blanks();
        if (m_at == m_end || *m_at != '[')
            return skip(depth);
        return array(depth, [this, &out](int inner) {
            const int index = node(inner);
            if (index == kFailed)
                return false;
            if (index >= 0)
                out.push_back(index);
            return true;
        });
    }

    // The next byte to read. Each reading method moves it on past what it has accepted, and m_end,
    // one past the last byte, is where it stops.
    const char* m_at;
    const char* m_end;
    QString m_error;
    QByteArray m_escapedKey;
    std::vector<Node> m_nodes;
    std::vector<std::pair<QByteArray, int>> m_roots;
};

} // namespace

// The walk keeps its own stack and goes depth first, so a folder's links come where the folder
// stands among its neighbours. A root that is missing adds nothing.
Status ChromiumBookmarks::parse(const QByteArray& json, BrowserBookmarks& out)
{
    BookmarksScanner scanner(json);
    if (!scanner.scan())
        return Status::failure(scanner.error());
    const std::vector<BookmarksScanner::Node>& nodes = scanner.nodes();
    for (const Root& root : kRoots) {
        const int top = scanner.root(root.key);
        if (top < 0)
            continue;
        struct Level
        {
            // Points into `nodes`, which no longer changes once the scan is over.
            const std::vector<int>* children;
            size_t next;
            QStringList path;
        };
        std::vector<Level> stack;
        stack.push_back(
            Level{&nodes[size_t(top)].children, 0, QStringList{QString::fromUtf8(root.name)}});
        // The stack's size counts the root as one level. At kDeepestBrowserFolder levels no
        // further folder is entered, and what lies in it is left out.
        while (!stack.empty()) {
            Level& level = stack.back();
            if (level.next == level.children->size()) {
                stack.pop_back();
                continue;
            }
            // `next` moves on before a folder is pushed, so that the walk resumes after that
            // folder once its level is popped.
            const BookmarksScanner::Node& node = nodes[size_t((*level.children)[level.next++])];
            if (node.isUrl) {
                // When add() takes no more, the whole walk ends, later roots included, and the
                // links added so far stand.
                if (!out.add(level.path, node.name, node.url))
                    return Status::success();
            } else if (node.isFolder && int(stack.size()) < kDeepestBrowserFolder) {
                // A copy, because the items after this folder still need the path without its
                // name.
                QStringList path = level.path;
                path << BrowserBookmarks::folderName(node.name);
                // `level` may move when the stack grows.
                stack.push_back(Level{&node.children, 0, std::move(path)});
            }
        }
    }
    return Status::success();
}

} // namespace linkbar::browsers
