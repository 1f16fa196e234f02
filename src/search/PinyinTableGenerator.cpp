// Builds the pinyin reading table of every Chinese character that GBK can hold, from Unicode's
// Unihan_Readings.txt (kMandarin first, then the other readings of kHanyuPinyin), and writes it
// as C++ arrays for PinyinTable.cpp. Runs at build time; the table is never edited by hand.
//
// Usage: linkbar_pinyin_generator <Unihan_Readings.txt or .txt.bz2> <output .inc>

#include "GbkCodeRange.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSaveFile>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <cstdio>
#include <map>
#include <vector>

namespace {

using namespace linkbar::search;

QByteArray readSource(const QString& path)
{
    if (path.endsWith(QLatin1String(".bz2"))) {
        QProcess bzip2;
        bzip2.start(QStringLiteral("bzip2"), {QStringLiteral("-dc"), path});
        if (!bzip2.waitForFinished(-1) || bzip2.exitStatus() != QProcess::NormalExit ||
            bzip2.exitCode() != 0)
            return {};
        return bzip2.readAllStandardOutput();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// "zhòng" -> "zhong", "lǘ" -> "lü" (kept as U+00FC), "" for anything that is not a syllable.
QString toneless(const QString& reading)
{
    const QString decomposed = reading.normalized(QString::NormalizationForm_D);
    QString out;
    for (const QChar c : decomposed) {
        if (c == QChar(0x0308) && !out.isEmpty() && out.back() == u'u') {
            out.back() = QChar(0x00FC);
            continue;
        }
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        const QChar lower = c.toLower();
        if (lower < u'a' || lower > u'z')
            return {};
        out += lower;
    }
    return out;
}

// The spellings a user types for a syllable: ü as v and as u.
QStringList spellings(const QString& syllable)
{
    if (!syllable.contains(QChar(0x00FC)))
        return {syllable};
    QString v = syllable, u = syllable;
    v.replace(QChar(0x00FC), u'v');
    u.replace(QChar(0x00FC), u'u');
    return {v, u};
}

void addReading(QStringList& readings, const QString& reading)
{
    for (const QString& s : spellings(toneless(reading))) {
        if (!s.isEmpty() && !readings.contains(s))
            readings.append(s);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s Unihan_Readings.txt output.inc\n", argv[0]);
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QByteArray text = readSource(source);
    if (text.isEmpty()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }

    // Code point -> readings, kMandarin first.
    QHash<char32_t, QStringList> mandarin, others;
    for (const QByteArray& line : text.split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> fields = line.trimmed().split('\t');
        if (fields.size() != 3 || !fields[0].startsWith("U+"))
            continue;
        bool ok = false;
        const auto code = char32_t(fields[0].mid(2).toUInt(&ok, 16));
        if (!ok)
            continue;
        const QString value = QString::fromUtf8(fields[2]);
        if (fields[1] == "kMandarin") {
            for (const QString& r : value.split(u' ', Qt::SkipEmptyParts))
                addReading(mandarin[code], r);
        } else if (fields[1] == "kHanyuPinyin") {
            // "10407.010:píng,pián 10408.020:bìng"
            for (const QString& entry : value.split(u' ', Qt::SkipEmptyParts)) {
                const qsizetype colon = entry.indexOf(u':');
                if (colon < 0)
                    continue;
                for (const QString& r : entry.mid(colon + 1).split(u',', Qt::SkipEmptyParts))
                    addReading(others[code], r);
            }
        }
    }

    std::map<QString, int> syllableIds;
    std::vector<QString> syllables;
    std::map<std::vector<int>, int> setIds;
    std::vector<std::vector<int>> sets{{}}; // set 0: no reading
    std::vector<int> setOfCode(size_t((kLeadLast - kLeadFirst + 1) * kTrails), 0);
    int characters = 0;

    // Syllable ids in alphabetical order, so that the table reads the same on every build.
    QStringList all;
    for (auto it = mandarin.cbegin(); it != mandarin.cend(); ++it)
        all += it.value();
    for (auto it = others.cbegin(); it != others.cend(); ++it)
        all += it.value();
    all.removeDuplicates();
    all.sort();
    for (const QString& s : all) {
        syllableIds.emplace(s, int(syllables.size()));
        syllables.push_back(s);
    }

    QStringDecoder gbk("GBK");
    if (!gbk.isValid()) {
        std::fprintf(stderr, "Qt has no GBK decoder\n");
        return 1;
    }
    for (int lead = kLeadFirst; lead <= kLeadLast; ++lead) {
        for (int trail = kTrailFirst; trail <= kTrailLast; ++trail) {
            if (trail == 0x7F)
                continue;
            const char bytes[2] = {char(lead), char(trail)};
            gbk.resetState();
            const QString decoded = gbk.decode(QByteArrayView(bytes, 2));
            if (decoded.size() != 1 || decoded[0] == QChar::ReplacementCharacter)
                continue;
            const char32_t code = decoded[0].unicode();
            QStringList readings = mandarin.value(code);
            for (const QString& r : others.value(code)) {
                if (!readings.contains(r))
                    readings.append(r);
            }
            if (readings.isEmpty())
                continue;
            std::vector<int> set;
            for (const QString& r : readings)
                set.push_back(syllableIds.at(r));
            auto found = setIds.find(set);
            if (found == setIds.end()) {
                found = setIds.emplace(set, int(sets.size())).first;
                sets.push_back(set);
            }
            setOfCode[size_t((lead - kLeadFirst) * kTrails + trail - kTrailFirst)] = found->second;
            ++characters;
        }
    }
    if (characters < 20000 || sets.size() > 65535 || syllables.size() > 65535) {
        std::fprintf(stderr, "unexpected reading data: %d characters, %zu sets, %zu syllables\n",
                     characters, sets.size(), syllables.size());
        return 1;
    }

    QByteArray out;
    out += "// Generated at build time from Unicode's Unihan_Readings.txt: do not edit.\n";
    out += "// " + QByteArray::number(characters) + " characters, " +
           QByteArray::number(qulonglong(sets.size())) + " reading sets, " +
           QByteArray::number(qulonglong(syllables.size())) + " syllables.\n";
    out += "constexpr char kSyllableText[] =\n    \"";
    std::vector<int> starts;
    int offset = 0;
    int column = 0;
    for (const QString& s : syllables) {
        starts.push_back(offset);
        out += s.toLatin1();
        offset += int(s.size());
        column += int(s.size());
        if (column > 80) {
            out += "\"\n    \"";
            column = 0;
        }
    }
    starts.push_back(offset);
    out += "\";\n";

    auto writeArray = [&out](const char* type, const char* name, const std::vector<int>& values) {
        out += "constexpr ";
        out += type;
        out += ' ';
        out += name;
        out += "[] = {";
        for (size_t i = 0; i < values.size(); ++i) {
            out += (i % 16 == 0) ? "\n    " : " ";
            out += QByteArray::number(values[i]) + ',';
        }
        out += "\n};\n";
    };
    writeArray("std::uint16_t", "kSyllableStart", starts);

    std::vector<int> setStart, setSyllables, setLetters;
    for (const std::vector<int>& set : sets) {
        setStart.push_back(int(setSyllables.size()));
        quint32 letters = 0;
        for (int id : set) {
            setSyllables.push_back(id);
            for (const QChar c : syllables[size_t(id)])
                letters |= 1u << (c.unicode() - u'a');
        }
        setLetters.push_back(int(letters));
    }
    setStart.push_back(int(setSyllables.size()));
    writeArray("std::uint32_t", "kSetStart", setStart);
    writeArray("std::uint16_t", "kSetSyllables", setSyllables);
    writeArray("std::uint32_t", "kSetLetters", setLetters);
    writeArray("std::uint16_t", "kSetOfCode", setOfCode);

    QSaveFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
